/*
 * Scales a node from the factors captured at start, either to given values or by multiplying the
 * captured ones. The create overloads decide whether z takes part, and update obeys that flag.
 * Starting the same action again captures the scale anew, so a multiplying action compounds from
 * one run to the next.
 */
#include "engine/actions/ScaleActions.h"

#include "engine/actions/PropertyLerp.h"
#include "engine/scene/Node.h"

namespace engine {

ScaleTo::ScaleTo(float seconds, float x, float y, float z, bool withZ)
    : ActionInterval(seconds), endX(x), endY(y), endZ(z), scalesZ(withZ) {}

ScaleTo* ScaleTo::create(float seconds, float scale) {
    auto* action = new ScaleTo(seconds, scale, scale, scale, true);
    action->autorelease();
    return action;
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    // The z value is only a filler here: with the flag false, update does not read it.
    auto* action = new ScaleTo(seconds, scaleX, scaleY, 1.0f, false);
    action->autorelease();
    return action;
}

void ScaleTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    startX = newTarget->getScaleX();
    startY = newTarget->getScaleY();
    startZ = newTarget->getScaleZ();
}

void ScaleTo::update(float t) {
    if (!target) return;
    target->setScaleX(lerp::value(startX, endX, t));
    target->setScaleY(lerp::value(startY, endY, t));
    // Skipping the call, rather than writing startZ back, leaves z free for other code to change
    // while the action runs.
    if (scalesZ) target->setScaleZ(lerp::value(startZ, endZ, t));
}

ScaleBy::ScaleBy(float seconds, float x, float y, float z, bool withZ)
    : ActionInterval(seconds), factorX(x), factorY(y), factorZ(z), scalesZ(withZ) {}

ScaleBy* ScaleBy::create(float seconds, float factor) {
    auto* action = new ScaleBy(seconds, factor, factor, factor, true);
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::create(float seconds, float factorX, float factorY) {
    auto* action = new ScaleBy(seconds, factorX, factorY, 1.0f, false);
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    startX = newTarget->getScaleX();
    startY = newTarget->getScaleY();
    startZ = newTarget->getScaleZ();
}

void ScaleBy::update(float t) {
    if (!target) return;
    // The factor applies to the captured scale, not the current one: from 2 with factor 3 the end
    // is 6, and t = 0.5 gives 4.
    target->setScaleX(lerp::value(startX, startX * factorX, t));
    target->setScaleY(lerp::value(startY, startY * factorY, t));
    if (scalesZ) target->setScaleZ(lerp::value(startZ, startZ * factorZ, t));
}

}  // namespace engine
