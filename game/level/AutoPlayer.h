// AutoPlayer: the built-in player behind the host's --autoplay. Every frame it looks at
// the running game's active block, the block that comes next and the objects still ahead
// on the active block, chooses the row the active block should stand in, and swipes one
// row at a time towards it by queueing touches into the event dispatcher: the same path
// a finger takes. The row is the one that meets the next block, unless an obstacle ahead
// stands in it (then the nearest row that clears the obstacle, until it is passed) or a
// coin ahead can be taken in another row with time to come back. It judges obstacles and
// coins with the runner's own collision shapes. Between runs it taps through the menus as
// a person does, a moment after a button can be pressed: "PLAY DEMO" on the start page,
// "GAME OVER" after a run has ended.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

class Game;
class GameBlock;
class GameObject;
namespace engine {
class MenuItem;
}

class AutoPlayer : public engine::Node {
public:
    // Touch id of the player's finger, apart from real fingers (0 is the mouse).
    static constexpr int kFingerId = 90;
    // Design units a swipe travels, well past the recogniser's 60.
    static constexpr float kSwipeLength = 200.0f;
    // Rows above and below the active block's row that the player considers.
    static constexpr int kRowReach = 3;
    // Id of the runner whose shapes the player judges objects with.
    static constexpr const char* kRunnerId = "indi";

    static AutoPlayer* create();  // autoreleased; plays once its per-frame update runs
    ~AutoPlayer() override;

    void update(float dt) override;

    // Rows the active block has to move so that its right end meets the next block's
    // left end; 0 when they meet or there is nothing to meet.
    static int rowsToNextBlock(const Game& game);
    // Rows the active block should move now: towards the meeting row, around obstacles
    // ahead and through coins that can be had (see the header note).
    int rowsToChosenRow(const Game& game) const;
    // Whether the runner, standing `rows` rows above the active block's present row,
    // would touch `object` anywhere along its way past it.
    bool touches(const Game& game, const GameObject& object, int rows) const;

    // Seconds a button has to be on offer before the player taps it: the start page is
    // looked at briefly, a lost run a little longer.
    static constexpr float kStartPageDelay = 0.5f;
    static constexpr float kGameOverDelay = 1.5f;

    struct Offer {
        engine::MenuItem* button = nullptr;  // null: nothing to press
        float delay = 0.0f;                  // seconds to look at it before the tap
    };
    // The button a person would press now: the "GAME OVER" button of a run that has
    // ended, or the start page's play button once the page has come in.
    static Offer buttonToPress();

    std::string_view getTypeName() const override { return "AutoPlayer"; }

protected:
    friend class engine::Factory;
    AutoPlayer() = default;

private:
    // A swipe is two frames long: the touch goes down in one, lifts in the next.
    bool fingerDown = false;
    float swipeDirection = 0.0f;  // +1 up, -1 down, for the lift
    // The runner's shapes, moved along the track to test rows against objects.
    engine::Ref<GameObject> probe;
    float probeReach = 0.0f;  // how far the runner's shapes reach to either side of it

    // Taps on buttons: the finger lifts where it went down.
    bool tapMenuButton(float dt);
    bool tapping = false;
    engine::Vec2 tapLocation;
    const engine::MenuItem* offeredButton = nullptr;  // only compared, never followed
    float offeredFor = 0.0f;  // seconds `offeredButton` has been on offer
};
