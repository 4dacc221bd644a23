// WindowInput: turns a window's input events into the engine's input, as a phone's
// platform would deliver it. The left mouse button is a finger (touch 0): pressing,
// dragging and releasing it is a swipe or a tap. Touch-screen fingers are touches 1, 2,
// ...; their positions are fractions of the window. Keys become key events (Escape is
// the phone's back key); the up and down arrows also swipe up or down from the window's
// centre, as a quick finger drag (touches 100, 101, ...), so that the game sees a swipe
// and needs nothing of its own for keyboards. Mouse positions are in screen units and
// scaled to frame pixels (a HiDPI window has more pixels than units). It does not
// convert to design units or queue anything itself; its target does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/events/KeyCode.h"
#include "engine/host/SyntheticGestures.h"

namespace engine::host {

class WindowInputTarget : public virtual TouchTarget {
public:
    // A touch at a frame pixel (origin top-left, y down).
    virtual void windowTouch(TouchPhase phase, int id, Vec2 framePixel) = 0;
    virtual void key(KeyCode key, bool pressed) = 0;
    // Where the arrow keys' swipes start: the window centre in design units.
    virtual Vec2 swipeOrigin() = 0;
};

class WindowInput {
public:
    static constexpr int kMouseId = 0;
    static constexpr int kFirstKeySwipeId = 100;
    static constexpr float kKeySwipeLength = 200.0f;  // design units, as a script's swipe
    static constexpr double kKeySwipeMs = 100.0;

    // The window's size in screen units and its frame (drawable) in pixels.
    void setGeometry(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

    // Handles one event that is input; false for any other event (left to the caller).
    bool handle(const SDL_Event& event, uint64_t frame, WindowInputTarget& target);
    // Moves the arrow keys' swipes on before frame `frame` (call it before handle()).
    void advance(uint64_t frame, float dt, WindowInputTarget& target);

    // The engine key of a keyboard key; nothing for keys the game never hears.
    static std::optional<KeyCode> keyCodeOf(SDL_Keycode key);

private:
    Vec2 mouseToPixels(int x, int y) const;
    int fingerId(SDL_FingerID finger, bool allocate);
    void keySwipe(uint64_t frame, float towardsY, WindowInputTarget& target);

    int windowWidth = 0;
    int windowHeight = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    bool mouseDown = false;
    std::unordered_map<SDL_FingerID, int> fingers;  // SDL finger → touch id (1, 2, ...)
    SyntheticGestures keySwipes;
};

}  // namespace engine::host
