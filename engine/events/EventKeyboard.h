// EventKeyboard: one key going down or coming up, as keyboard listeners receive it. The
// platform sends no repeats while a key is held. It lives only while it is dispatched.
#pragma once

#include "engine/events/KeyCode.h"

namespace engine {

class EventKeyboard {
public:
    EventKeyboard(KeyCode keyCode, bool isPressed) : code(keyCode), pressed(isPressed) {}

    KeyCode getKeyCode() const { return code; }
    // True for the key going down, false for it coming up.
    bool isPressed() const { return pressed; }

private:
    KeyCode code;
    bool pressed;
};

}  // namespace engine
