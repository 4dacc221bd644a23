/*
 * Turns the page's mouse, touch and key events into queued touches and keys for the game. The
 * browser callbacks find their WebInput through the user pointer and call mouse, finger or key;
 * pointer positions are scaled to canvas pixels and queued at once. An arrow press queues its key
 * and also starts a KeySwipe, whose player calls back into touch while beforeFrame runs. The host
 * therefore has to call beforeFrame every frame, or keyboard swipes neither move nor end.
 */
#include "engine/host/web/WebInput.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/host/HostInput.h"

namespace engine::host {

namespace {

// Keyboard swipes use touch ids far above the fingers', each swipe its own.
constexpr int kKeyTouchBase = 1000;
// Each swipe owns ten ids, so a player's own ids must stay within 0 to 9 to keep clear of the next
// swipe's.
constexpr int kKeyTouchSpan = 10;
constexpr int kKeyTouchSlots = 100;

// The pointer is the `this` registered by the constructor, so the object must stay at one address
// while it listens.
WebInput& from(void* user) { return *static_cast<WebInput*>(user); }

// The page's key codes (KeyboardEvent.code) the game hears: Escape is the phone's back
// key, the arrows (and W A S D) swipe, Enter and Space press the screen's button, M mutes.
std::optional<KeyCode> keyCodeOf(const char* code) {
    // These codes name physical key positions, not letters, so the W A S D cluster keeps its shape
    // on other keyboard layouts.
    static constexpr struct {
        const char* code;
        KeyCode key;
    } kKeys[] = {
        {"Escape", KeyCode::Back},       {"ArrowUp", KeyCode::ArrowUp},       {"KeyW", KeyCode::ArrowUp},
        {"ArrowDown", KeyCode::ArrowDown}, {"KeyS", KeyCode::ArrowDown},     {"ArrowLeft", KeyCode::ArrowLeft},
        {"KeyA", KeyCode::ArrowLeft},    {"ArrowRight", KeyCode::ArrowRight}, {"KeyD", KeyCode::ArrowRight},
        {"Enter", KeyCode::Enter},       {"NumpadEnter", KeyCode::Enter},     {"Space", KeyCode::Space},
        {"KeyM", KeyCode::M},
    };
    for (const auto& entry : kKeys) {
        if (!std::strcmp(code, entry.code)) return entry.key;
    }
    return std::nullopt;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    const TouchPhase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? TouchPhase::Began
                             : type == EMSCRIPTEN_EVENT_MOUSEUP ? TouchPhase::Ended
                                                                : TouchPhase::Moved;
    // Button 0 is the left one. It matters for presses and releases only; mouse ignores the flag
    // on moves.
    from(user).mouse(phase, e->targetX, e->targetY, e->button == 0);
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                             : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                                                                  : TouchPhase::Cancelled;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that did nothing this time. Without this test, lifting one
        // finger would end the touches of those still resting on the screen.
        if (t.isChanged) from(user).finger(phase, t.identifier, t.targetX, t.targetY);
    }
    // Handled here, so the browser neither scrolls nor makes mouse events of it.
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    // The result decides whether the browser's own action is suppressed, so keys the game does not
    // hear keep working in the page.
    return from(user).key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
}

}  // namespace

WebInput::WebInput(std::string canvasSelector) : selector(std::move(canvasSelector)) {
    const char* canvas = selector.c_str();
    emscripten_set_mousedown_callback(canvas, this, true, onMouse);
    // Moves and releases are followed outside the canvas too, so a drag that leaves it ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onMouse);
    emscripten_set_touchstart_callback(canvas, this, true, onTouch);
    emscripten_set_touchmove_callback(canvas, this, true, onTouch);
    emscripten_set_touchend_callback(canvas, this, true, onTouch);
    emscripten_set_touchcancel_callback(canvas, this, true, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, onKey);
}

// Setting a null callback removes the handler for that target and event. Every registration in the
// constructor needs its match here, or a later event would call into a destroyed object.
WebInput::~WebInput() {
    const char* canvas = selector.c_str();
    emscripten_set_mousedown_callback(canvas, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_touchstart_callback(canvas, nullptr, true, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, true, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, true, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, true, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
}

// The canvas may have more pixels than its CSS size: at 1600 pixels across 800 CSS pixels, x 100
// becomes 200. Both sizes are read anew on each call, so a resize needs no notice here.
Vec2 WebInput::cssToCanvas(double cssX, double cssY) const {
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    int width = 0;
    int height = 0;
    emscripten_get_element_css_size(selector.c_str(), &cssWidth, &cssHeight);
    emscripten_get_canvas_element_size(selector.c_str(), &width, &height);
    // A canvas laid out to nothing would divide by zero, so the point passes through unscaled.
    if (cssWidth <= 0.0 || cssHeight <= 0.0) return Vec2(static_cast<float>(cssX), static_cast<float>(cssY));
    return Vec2(static_cast<float>(cssX * width / cssWidth), static_cast<float>(cssY * height / cssHeight));
}

// Only a left press starts the touch, and moves count only while it lasts. Releasing another
// button during a drag is ignored, so the drag goes on until the left button comes up.
void WebInput::mouse(TouchPhase phase, double cssX, double cssY, bool leftButton) {
    if (phase == TouchPhase::Began) {
        if (!leftButton) return;
        mouseDown = true;
    } else if (!mouseDown || (phase == TouchPhase::Ended && !leftButton)) {
        return;
    }
    if (phase == TouchPhase::Ended) mouseDown = false;
    queueWindowTouch(phase, 0, cssToCanvas(cssX, cssY));
}

// Gives the finger's touch id, or -1 for an unknown finger when `allocate` is false. A finger
// already known keeps its id even when asked to allocate.
int WebInput::fingerId(long identifier, bool allocate) {
    if (const auto it = fingers.find(identifier); it != fingers.end()) return it->second;
    if (!allocate) return -1;
    // Takes the lowest id no finger holds: with 1 and 3 in use, the new finger gets 2. Starting at
    // 1 leaves 0 to the mouse.
    int id = 1;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& entry) { return entry.second == id; })) ++id;
    fingers.emplace(identifier, id);
    return id;
}

void WebInput::finger(TouchPhase phase, long identifier, double cssX, double cssY) {
    // Only a Began may add a finger; a move or end whose start was not seen gets -1 and is
    // dropped.
    const int id = fingerId(identifier, phase == TouchPhase::Began);
    if (id < 0) return;
    queueWindowTouch(phase, id, cssToCanvas(cssX, cssY));
    // Forgotten only after the last phase is queued, which frees the id for the next finger.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) fingers.erase(identifier);
}

bool WebInput::key(const char* code, bool pressed, bool repeat) {
    const std::optional<KeyCode> keyCode = keyCodeOf(code);
    if (!keyCode) return false;  // the browser keeps every other key
    // A held key repeats in the browser; a phone's key goes down once.
    if (repeat) return true;
    // This is the other overload, which queues the key for the game. Press and release both go
    // through it, but only a press gets past the next line to start a swipe.
    key(*keyCode, pressed);
    if (!pressed) return true;
    SwipeDirection direction;
    switch (*keyCode) {
        case KeyCode::ArrowUp: direction = SwipeDirection::Up; break;
        case KeyCode::ArrowDown: direction = SwipeDirection::Down; break;
        case KeyCode::ArrowLeft: direction = SwipeDirection::Left; break;
        case KeyCode::ArrowRight: direction = SwipeDirection::Right; break;
        default: return true;
    }
    ScriptCommand swipe;
    swipe.kind = ScriptCommand::Kind::Swipe;
    // The swipe's counter starts at 0 and beforeFrame raises it before use, so the first step
    // after the key press runs as frame 1.
    swipe.frame = 1;
    swipe.direction = direction;
    // Swipe 0 gets base 1000, swipe 7 gets 1070, and swipe 100 wraps round to 1000. Overlapping
    // swipes thus stay separate touches unless one is still playing a hundred starts later.
    const int base = kKeyTouchBase + kKeyTouchSpan * (keySwipesStarted++ % kKeyTouchSlots);
    keySwipes.push_back(KeySwipe{ScriptPlayer({swipe}), 0, base});
    return true;
}

void WebInput::beforeFrame(float dt) {
    for (KeySwipe& swipe : keySwipes) {
        // The player calls touch without saying which swipe it belongs to, so the base must be set
        // before each player runs.
        playingTouchBase = swipe.touchBase;
        swipe.player.beforeFrame(++swipe.frame, dt, *this);
    }
    // Finished swipes go after the loop, since erasing inside it would invalidate its iterators.
    std::erase_if(keySwipes, [](const KeySwipe& swipe) { return swipe.player.finished(); });
}

// Player touch 0 of a swipe with base 1020 is queued as touch 1020. The player works in design
// coordinates, while the queue takes window pixels like those from cssToCanvas.
void WebInput::touch(TouchPhase phase, int id, Vec2 designPoint) {
    queueWindowTouch(phase, playingTouchBase + id, designToWindow(designPoint));
}

void WebInput::key(KeyCode code, bool pressed) { Director::getInstance().getEventDispatcher().queueKey(code, pressed); }

Vec2 WebInput::swipeOrigin() { return windowCentreInDesign(); }

}  // namespace engine::host
