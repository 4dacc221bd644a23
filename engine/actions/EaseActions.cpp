/*
 * Runs an inner interval action on a reshaped clock: the wrapper keeps the time, and each progress
 * value it receives passes through ease() on its way to the inner action's update().
 */
#include "engine/actions/EaseActions.h"

#include <cassert>
#include <cmath>

#include "engine/core/Factory.h"

namespace engine {

ActionEase::ActionEase(ActionInterval* action)
    : ActionInterval(action ? action->getDuration() : 0.0f), inner(action) {
    assert(action && "an ease needs an action");
}

void ActionEase::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    if (inner) inner->startWithTarget(newTarget);
}

void ActionEase::stop() {
    if (inner) inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (inner) inner->update(ease(t));
}

EaseIn::EaseIn(ActionInterval* action, float r) : ActionEase(action), rate(r > 0.0f ? r : 1.0f) {
    assert(r > 0.0f && "an ease-in rate must be positive");
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return Factory::makeConstructed<EaseIn>(action, rate);
}

float EaseIn::ease(float t) const {
    // Returning the ends directly keeps them exact and keeps negative input away from pow; with
    // rate 2, t = 0.5 gives 0.25.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return std::pow(t, rate);
}

}  // namespace engine
