// WebInput: the page's mouse, touch and keyboard as touches, queued through HostInput
// like the desktop's window input. Mouse and touch positions (CSS pixels on the canvas)
// are scaled to canvas pixels; the mouse is touch 0, fingers take the lowest free id
// from 1. The arrow keys (and W/S) swipe from the middle of the view the way an input
// script does, so the game can be played without a pointer; Escape is the back key;
// Enter and Space reach the game (they press the screen's button). It keeps no gesture state
// beyond that; the game reads the gestures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/host/ScriptPlayer.h"

namespace engine::host {

class WebInput final : public ScriptTarget {
public:
    // Listens on the canvas matching `canvasSelector` (pointer) and on the page (keys).
    explicit WebInput(std::string canvasSelector);
    ~WebInput() override;
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Moves the keyboard's swipes on by one frame of `dt` seconds.
    void beforeFrame(float dt);

    // ScriptTarget, for the keyboard's swipes
    void touch(TouchPhase phase, int id, Vec2 designPoint) override;
    void key(KeyCode code, bool pressed) override;
    void enterBackground() override {}
    void enterForeground() override {}
    Vec2 swipeOrigin() override;

    // Called by the page's event callbacks.
    void mouse(TouchPhase phase, double cssX, double cssY, bool leftButton);
    void finger(TouchPhase phase, long identifier, double cssX, double cssY);
    bool key(const char* code, bool pressed, bool repeat);

private:
    struct KeySwipe {
        ScriptPlayer player;
        uint64_t frame = 0;
        int touchBase = 0;  // added to the player's touch ids
    };

    Vec2 cssToCanvas(double cssX, double cssY) const;
    int fingerId(long identifier, bool allocate);

    std::string selector;
    bool mouseDown = false;
    std::map<long, int> fingers;  // browser touch identifier → touch id (1, 2, ...)
    std::vector<KeySwipe> keySwipes;
    int keySwipesStarted = 0;
    int playingTouchBase = 0;
};

}  // namespace engine::host
