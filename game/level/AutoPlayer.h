// AutoPlayer: the built-in player behind the host's --autoplay. Every frame it looks at
// the running game's active block and the block that comes next, and when their heights
// do not meet it swipes the active block towards the next one, one row per swipe, by
// queueing touches into the event dispatcher: the same path a finger takes. It plays
// only the track's heights; it knows nothing of menus or buttons.
#pragma once

#include "engine/scene/Node.h"

class Game;
class GameBlock;

class AutoPlayer : public engine::Node {
public:
    // Touch id of the player's finger, apart from real fingers (0 is the mouse).
    static constexpr int kFingerId = 90;
    // Design units a swipe travels, well past the recogniser's 60.
    static constexpr float kSwipeLength = 200.0f;

    static AutoPlayer* create();  // autoreleased; plays once its per-frame update runs

    void update(float dt) override;

    // Rows the active block has to move so that its right end meets the next block's
    // left end; 0 when they meet or there is nothing to meet.
    static int rowsToNextBlock(const Game& game);

    std::string_view getTypeName() const override { return "AutoPlayer"; }

protected:
    AutoPlayer() = default;

private:
    // A swipe is two frames long: the touch goes down in one, lifts in the next.
    bool fingerDown = false;
    float swipeDirection = 0.0f;  // +1 up, -1 down, for the lift
};
