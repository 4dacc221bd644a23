/*
 * Translates SDL events into touches and keys on a target, keeping the state that links one event
 * to the next: whether the left button is down, which touch id a finger holds, and the arrow-key
 * swipes in progress. Mouse and finger touches leave through windowTouch in frame pixels, while
 * arrow swipes go through SyntheticGestures to touch in design units. setGeometry has to supply
 * the sizes before positions can be scaled, and advance has to be called frame by frame for arrow
 * swipes to move and lift.
 */
#include "engine/host/WindowInput.h"

namespace engine::host {

void WindowInput::setGeometry(int windowW, int windowH, int frameW, int frameH) {
    windowWidth = windowW;
    windowHeight = windowH;
    frameWidth = frameW;
    frameHeight = frameH;
}

Vec2 WindowInput::mouseToPixels(int x, int y) const {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    // Without a window size there is nothing to divide by, so the point passes unscaled. Otherwise
    // x 100 in an 800-unit window with a 1600-pixel frame becomes 200.
    if (windowWidth <= 0 || windowHeight <= 0) return Vec2(fx, fy);
    return Vec2(fx * static_cast<float>(frameWidth) / static_cast<float>(windowWidth),
                fy * static_cast<float>(frameHeight) / static_cast<float>(windowHeight));
}

// Only a finger going down may allocate an id. A motion or lift of an unknown finger gives -1, and
// handle() drops it.
int WindowInput::fingerId(SDL_FingerID finger, bool allocate) {
    if (const auto it = fingers.find(finger); it != fingers.end()) return it->second;
    if (!allocate) return -1;
    // The mouse is touch 0; fingers take the lowest id that is free.
    int id = 1;
    // The map is unordered, so a taken id restarts the scan with the next one: with 1 and 3 in
    // use, 1 is found taken, then 2 survives a whole scan.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [sdlFinger, used] : fingers) {
            if (used == id) {
                taken = true;
                ++id;
                break;
            }
        }
    }
    fingers.emplace(finger, id);
    return id;
}

std::optional<KeyCode> WindowInput::keyCodeOf(SDL_Keycode key) {
    // Relies on KeyCode keeping A to Z in one run, as SDL does: SDLK_c is 2 past SDLK_a and gives
    // A + 2. The digits below work the same way.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (key - SDLK_0));
    }
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Back;
        case SDLK_MENU:
        case SDLK_APPLICATION: return KeyCode::Menu;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Enter;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_UP: return KeyCode::ArrowUp;
        case SDLK_DOWN: return KeyCode::ArrowDown;
        case SDLK_LEFT: return KeyCode::ArrowLeft;
        case SDLK_RIGHT: return KeyCode::ArrowRight;
        default: return std::nullopt;
    }
}

// `towardsY` is 1 for up and -1 for down, as y grows upwards in design units, unlike in frame
// pixels.
void WindowInput::keySwipe(uint64_t frame, float towardsY, WindowInputTarget& target) {
    int id = kFirstKeySwipeId;
    while (keySwipes.holds(id)) ++id;
    const Vec2 from = target.swipeOrigin();
    keySwipes.swipe(frame, id, from, from + Vec2(0.0f, towardsY * kKeySwipeLength), kKeySwipeMs, target);
}

void WindowInput::advance(uint64_t frame, float dt, WindowInputTarget& target) { keySwipes.advance(frame, dt, target); }

bool WindowInput::handle(const SDL_Event& event, uint64_t frame, WindowInputTarget& target) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A touch screen's own mouse events would count each finger twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return true;
            mouseDown = true;
            target.windowTouch(TouchPhase::Began, kMouseId, mouseToPixels(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEMOTION:
            // Motion with the button up is hovering, which a finger cannot do.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) return true;
            target.windowTouch(TouchPhase::Moved, kMouseId, mouseToPixels(event.motion.x, event.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press that was reported, so the target gets no Ended
            // without its Began.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown) {
                return true;
            }
            mouseDown = false;
            target.windowTouch(TouchPhase::Ended, kMouseId, mouseToPixels(event.button.x, event.button.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = event.type == SDL_FINGERDOWN;
            const int id = fingerId(event.tfinger.fingerId, down);
            if (id < 0) return true;
            // SDL gives finger positions as fractions, so the window size plays no part: 0.5
            // across a 1600-pixel frame is 800.
            const Vec2 pixel(event.tfinger.x * static_cast<float>(frameWidth),
                             event.tfinger.y * static_cast<float>(frameHeight));
            const TouchPhase phase = down ? TouchPhase::Began
                                     : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
            target.windowTouch(phase, id, pixel);
            // Frees the id for the next finger; this comes last because the touch above still uses
            // it.
            if (phase == TouchPhase::Ended) fingers.erase(event.tfinger.fingerId);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key repeats in SDL; a phone's key goes down once.
            if (event.key.repeat != 0) return true;
            const auto code = keyCodeOf(event.key.keysym.sym);
            if (!code) return true;
            const bool pressed = event.type == SDL_KEYDOWN;
            target.key(*code, pressed);
            if (pressed && *code == KeyCode::ArrowUp) keySwipe(frame, 1.0f, target);
            if (pressed && *code == KeyCode::ArrowDown) keySwipe(frame, -1.0f, target);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace engine::host
