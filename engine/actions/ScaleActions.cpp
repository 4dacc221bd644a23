/*
 * Scales a node from the scale read at the start, either towards given end values or by factors of
 * that start. Uniform and x/y forms share one constructor and differ in a flag that decides
 * whether z is written.
 */
#include "engine/actions/ScaleActions.h"

#include "engine/actions/PropertyLerp.h"
#include "engine/core/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

ScaleTo::ScaleTo(float seconds, float x, float y, float z, bool withZ)
    : ActionInterval(seconds), endX(x), endY(y), endZ(z), scalesZ(withZ) {}

ScaleTo* ScaleTo::create(float seconds, float scale) {
    return Factory::makeConstructed<ScaleTo>(seconds, scale, scale, scale, true);
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    // The 1.0 for z is only a filler: with the flag false, update() does not use it.
    return Factory::makeConstructed<ScaleTo>(seconds, scaleX, scaleY, 1.0f, false);
}

void ScaleTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    startX = newTarget->getScaleX();
    startY = newTarget->getScaleY();
    // Read for both forms, but used only when scalesZ is set.
    startZ = newTarget->getScaleZ();
}

void ScaleTo::update(float t) {
    if (!target) return;
    target->setScaleX(lerp::value(startX, endX, t));
    target->setScaleY(lerp::value(startY, endY, t));
    if (scalesZ) target->setScaleZ(lerp::value(startZ, endZ, t));
}

ScaleBy::ScaleBy(float seconds, float x, float y, float z, bool withZ)
    : ActionInterval(seconds), factorX(x), factorY(y), factorZ(z), scalesZ(withZ) {}

ScaleBy* ScaleBy::create(float seconds, float factor) {
    return Factory::makeConstructed<ScaleBy>(seconds, factor, factor, factor, true);
}

ScaleBy* ScaleBy::create(float seconds, float factorX, float factorY) {
    // As in ScaleTo, the z factor is unused here because the flag is false.
    return Factory::makeConstructed<ScaleBy>(seconds, factorX, factorY, 1.0f, false);
}

void ScaleBy::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    startX = newTarget->getScaleX();
    startY = newTarget->getScaleY();
    startZ = newTarget->getScaleZ();
}

void ScaleBy::update(float t) {
    if (!target) return;
    // The factor applies to the scale at the start, not to the current one: start 2 and factor 3
    // head for 6, and t = 0.5 gives 4. Running the action again multiplies once more.
    target->setScaleX(lerp::value(startX, startX * factorX, t));
    target->setScaleY(lerp::value(startY, startY * factorY, t));
    if (scalesZ) target->setScaleZ(lerp::value(startZ, startZ * factorZ, t));
}

}  // namespace engine
