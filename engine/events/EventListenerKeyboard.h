// EventListenerKeyboard: hears keys going down and coming up (a phone's back button, a
// desktop keyboard). Every registered keyboard listener that can hear receives every key
// event, in the dispatcher's order (top-most node first); nothing swallows a key.
#pragma once

#include <functional>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    using Callback = std::function<void(KeyCode, EventKeyboard*)>;

    static EventListenerKeyboard* create();  // autoreleased

    // Needs at least one of the callbacks.
    bool checkAvailable() const override;

    Callback onKeyPressed;
    Callback onKeyReleased;

private:
    friend class Factory;
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
