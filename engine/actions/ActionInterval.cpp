/*
 * Turns frame times into progress: startWithTarget clears the clock, each step adds dt and passes
 * the result to update, and isDone compares the same clock with the duration.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Factory.h"

namespace engine {

ActionInterval::ActionInterval(float seconds) {
    assert(seconds >= 0.0f && "an action cannot run for a negative time");
    setDuration(std::max(seconds, 0.0f));
}

void ActionInterval::startWithTarget(Node* newTarget) {
    FiniteTimeAction::startWithTarget(newTarget);
    elapsed = 0.0;
    stepped = false;
}

bool ActionInterval::isDone() const {
    // Requiring a step gives a zero-duration action its update(1) before it counts as done.
    return stepped && elapsed >= static_cast<double>(getDuration()) - kTimeEpsilon;
}

void ActionInterval::step(float dt) {
    assert(dt >= 0.0f && "frame time runs forwards");
    stepped = true;
    elapsed += std::max(dt, 0.0f);
    const double seconds = getDuration();
    // Zero durations end here too, so the division below never sees 0.
    if (elapsed >= seconds - kTimeEpsilon) {
        update(1.0f);
    } else {
        update(static_cast<float>(elapsed / seconds));
    }
}

DelayTime* DelayTime::create(float seconds) {
    return Factory::makeConstructed<DelayTime>(seconds);
}

}  // namespace engine
