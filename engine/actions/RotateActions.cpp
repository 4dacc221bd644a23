/*
 * Turns a node by storing its rotation at the start and writing an angle computed from it on each
 * update.
 */
#include "engine/actions/RotateActions.h"

#include "engine/actions/PropertyLerp.h"
#include "engine/core/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

RotateTo* RotateTo::create(float seconds, float degrees) {
    return Factory::makeConstructed<RotateTo>(seconds, degrees);
}

void RotateTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getRotation();
}

void RotateTo::update(float t) {
    if (!target) return;
    // Plain interpolation of the numbers: from 350 to 10, t = 0.5 gives 180.
    target->setRotation(lerp::value(start, end, t));
}

RotateBy* RotateBy::create(float seconds, float deltaDegrees) {
    return Factory::makeConstructed<RotateBy>(seconds, deltaDegrees);
}

void RotateBy::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getRotation();
}

void RotateBy::update(float t) {
    if (!target) return;
    // The sum is passed on without wrapping, so start 350 and delta 20 end at 370.
    target->setRotation(start + delta * t);
}

}  // namespace engine
