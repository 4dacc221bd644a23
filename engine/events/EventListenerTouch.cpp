/*
 * Creates both kinds of touch listener, tests whether their callbacks suffice for registration,
 * and keeps the one-by-one listener's list of claimed touches.
 */
#include "engine/events/EventListenerTouch.h"

#include <algorithm>

#include "engine/core/Factory.h"

namespace engine {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return Factory::makeConstructed<EventListenerTouchAllAtOnce>();
}

bool EventListenerTouchAllAtOnce::checkAvailable() const {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return Factory::makeConstructed<EventListenerTouchOneByOne>();
}

bool EventListenerTouchOneByOne::checkAvailable() const { return static_cast<bool>(onTouchBegan); }

// Compares the object, not the finger id, because ids are reused after a touch ends.
bool EventListenerTouchOneByOne::claims(const Touch* touch) const {
    return std::any_of(claimedTouches.begin(), claimedTouches.end(),
                       [touch](const Ref<Touch>& claimed) { return claimed.get() == touch; });
}

// Also releases this listener's reference; a touch it never claimed changes nothing.
void EventListenerTouchOneByOne::forget(const Touch* touch) {
    std::erase_if(claimedTouches, [touch](const Ref<Touch>& claimed) { return claimed.get() == touch; });
}

}  // namespace engine
