/*
 * Creates keyboard listeners through the shared factory and accepts one once either key callback
 * is set.
 */
#include "engine/events/EventListenerKeyboard.h"

#include "engine/core/Factory.h"

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    return Factory::makeConstructed<EventListenerKeyboard>();
}

bool EventListenerKeyboard::checkAvailable() const { return onKeyPressed || onKeyReleased; }

}  // namespace engine
