// A window's input as the game gets it: the mouse as finger 0 (scaled from screen units
// to frame pixels), touch-screen fingers, keys with Escape as the back key and no
// repeats, and the up and down arrows as quick swipes from the window centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/WindowInput.h"

namespace {

using engine::KeyCode;
using engine::Vec2;
using engine::host::TouchPhase;
using engine::host::WindowInput;

// One step of advance(). At this rate a 100 ms swipe takes six steps.
constexpr float kDt = 1.0f / 60.0f;

struct Heard {
    std::string what;  // "window began 0", "design moved 100", "key down back"
    Vec2 point;
};

// Records the calls of both touch routes. Mouse and fingers arrive through windowTouch in frame
// pixels, arrow swipes through touch in design units, and the prefix in `what` shows which route
// was taken.
class Target : public engine::host::WindowInputTarget {
public:
    void touch(TouchPhase phase, int id, Vec2 designPoint) override {
        heard.push_back({"design " + phaseName(phase) + " " + std::to_string(id), designPoint});
    }
    void windowTouch(TouchPhase phase, int id, Vec2 framePixel) override {
        heard.push_back({"window " + phaseName(phase) + " " + std::to_string(id), framePixel});
    }
    void key(KeyCode key, bool pressed) override {
        heard.push_back({std::string(pressed ? "key down " : "key up ") + std::string(engine::keyCodeName(key)), {}});
    }
    Vec2 swipeOrigin() override { return {960, 540}; }

    std::vector<Heard> heard;

private:
    static std::string phaseName(TouchPhase phase) {
        // Indexed by the enum's value, so the order must match that of TouchPhase.
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        return names[static_cast<int>(phase)];
    }
};

// The event starts zeroed and gets just the fields set here. By default it is a left button on
// mouse 0; tests pass another button or `which` to get a press that must be ignored.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = which;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Sets the key symbol and leaves the scancode zero, so these tests rely on keys being recognised
// by symbol. A nonzero `repeat` marks an event that the system sends while the key is held.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

// SDL gives finger positions as fractions of the window, 0 to 1, unlike the mouse, which comes in
// screen units.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

TEST(WindowInput, AMouseDragIsFingerZeroInFramePixels) {
    WindowInput input;
    // Window size in screen units first, then frame size in pixels. Mouse points are scaled by the
    // ratio, here 1280 / 640 = 2, so (100, 50) becomes (200, 100).
    input.setGeometry(640, 360, 1280, 720);  // a HiDPI window: two pixels a unit
    Target target;
    // True although the target hears nothing: the result tells that this kind of event belongs to
    // the input, not that a call was made.
    EXPECT_TRUE(input.handle(mouseMotion(5, 5), 1, target));  // no button down: nothing
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_RIGHT), 1, target);
    // SDL_TOUCH_MOUSEID marks mouse events that SDL makes up from touches. The finger events
    // arrive as well, so taking these too would count one finger twice.
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), 1, target);
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), 1, target);
    input.handle(mouseMotion(100, 20), 2, target);
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 10), 3, target);
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 10), 3, target);  // not down any more
    // Seven events went in and three calls came out: the idle motion, the right button, the
    // made-up press and the second release are dropped.
    ASSERT_EQ(target.heard.size(), 3u);
    EXPECT_EQ(target.heard[0].what, "window began 0");
    EXPECT_EQ(target.heard[0].point, Vec2(200, 100));
    EXPECT_EQ(target.heard[1].what, "window moved 0");
    EXPECT_EQ(target.heard[1].point, Vec2(200, 40));
    EXPECT_EQ(target.heard[2].what, "window ended 0");
    EXPECT_EQ(target.heard[2].point, Vec2(200, 20));

    // A resized window maps by its new size.
    target.heard.clear();
    input.setGeometry(1000, 500, 1000, 500);
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 300, 400), 4, target);
    ASSERT_EQ(target.heard.size(), 1u);
    EXPECT_EQ(target.heard[0].point, Vec2(300, 400));
}

TEST(WindowInput, FingersTakeTheLowestFreeIdFromOne) {
    WindowInput input;
    // Fractions are multiplied by the frame size, 200 x 100, so finger 78 at (0.25, 1.0) lands on
    // (50, 100).
    input.setGeometry(100, 100, 200, 100);
    Target target;
    input.handle(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), 1, target);
    input.handle(finger(SDL_FINGERDOWN, 78, 0.25f, 1.0f), 1, target);
    // Frees id 1 while finger 78 keeps id 2. Finger 79 then gets 1 again, the lowest free one; ids
    // start at 1 because 0 is the mouse.
    input.handle(finger(SDL_FINGERUP, 77, 0.5f, 0.5f), 2, target);
    input.handle(finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f), 2, target);  // lifted: dropped
    input.handle(finger(SDL_FINGERDOWN, 79, 0.0f, 0.0f), 3, target);
    std::vector<std::string> what;
    for (const Heard& h : target.heard) what.push_back(h.what);
    EXPECT_EQ(what, (std::vector<std::string>{"window began 1", "window began 2", "window ended 1", "window began 1"}));
    EXPECT_EQ(target.heard[1].point, Vec2(50, 100));
}

TEST(WindowInput, KeysGoDownOnceAndEscapeIsTheBackKey) {
    WindowInput input;
    // No geometry is set, as keys have no position to scale.
    Target target;
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), 1, target);
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 1), 2, target);  // held: a repeat
    input.handle(keyEvent(SDL_KEYUP, SDLK_ESCAPE), 3, target);
    // A key without a match makes no call, so F7 leaves no entry in the list below.
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_F7), 3, target);  // no such key on a phone
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_q), 3, target);
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RETURN), 3, target);
    std::vector<std::string> what;
    for (const Heard& h : target.heard) what.push_back(h.what);
    EXPECT_EQ(what, (std::vector<std::string>{"key down back", "key up back", "key down q", "key down enter"}));

    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    // False tells the caller that the event was not for this input, so it can deal with window
    // events itself.
    EXPECT_FALSE(input.handle(other, 3, target));
}

TEST(WindowInput, ArrowsUpAndDownSwipeAsAQuickFingerDrag) {
    WindowInput input;
    Target target;
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_UP), 1, target);
    // Releasing the key does not end its swipe, which runs on by time alone through advance().
    input.handle(keyEvent(SDL_KEYUP, SDLK_UP), 1, target);
    // The first swipe still holds 100, so this one gets 101. Ids from 100 up keep swipes apart
    // from the mouse at 0 and the fingers from 1.
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_DOWN), 1, target);  // a second swipe at once: its own finger
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_LEFT), 1, target);  // a key only
    // Both swipes began in frame 1 and need six steps, so they end in frame 7; the remaining
    // frames must add nothing.
    for (uint64_t frame = 2; frame <= 10; ++frame) input.advance(frame, kDt, target);

    std::vector<std::string> begins;
    // These point into target.heard, so they are valid until that vector changes. They have to be
    // read before the clear() further down.
    const Heard* upEnd = nullptr;
    const Heard* downEnd = nullptr;
    int moves = 0;
    for (const Heard& h : target.heard) {
        // Key calls and begins share one list to show their order: the key is reported first, then
        // its swipe begins.
        if (h.what.find("began") != std::string::npos || h.what.starts_with("key")) begins.push_back(h.what);
        if (h.what == "design moved 100") ++moves;
        if (h.what == "design ended 100") upEnd = &h;
        if (h.what == "design ended 101") downEnd = &h;
    }
    EXPECT_EQ(begins, (std::vector<std::string>{"key down arrow-up", "design began 100", "key up arrow-up",
                                                "key down arrow-down", "design began 101", "key down arrow-left"}));
    ASSERT_NE(upEnd, nullptr);
    ASSERT_NE(downEnd, nullptr);
    // Design y grows upwards: up ends at 540 + 200 = 740, down at 540 - 200 = 340.
    EXPECT_EQ(upEnd->point, Vec2(960, 740));
    EXPECT_EQ(downEnd->point, Vec2(960, 340));
    // 100 ms at 60 frames a second: moves in six frames, then the lift.
    EXPECT_EQ(moves, 6);

    // Ids are free again once their swipes ended.
    target.heard.clear();
    // The down arrow was never released after its first press, yet this press counts, since its
    // repeat is 0. The key call and the begin come at once, without an advance().
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_DOWN), 11, target);
    ASSERT_EQ(target.heard.size(), 2u);
    EXPECT_EQ(target.heard[1].what, "design began 100");
}

}  // namespace
