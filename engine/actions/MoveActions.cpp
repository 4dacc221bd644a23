/*
 * Moves a node by remembering its position at the start and computing each new position from that,
 * to a fixed point or by an offset.
 */
#include "engine/actions/MoveActions.h"

#include "engine/actions/PropertyLerp.h"
#include "engine/core/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float seconds, Vec2 position) {
    return Factory::makeConstructed<MoveTo>(seconds, position);
}

void MoveTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getPosition();
}

void MoveTo::update(float t) {
    if (!target) return;
    target->setPosition(Vec2(lerp::value(start.x, end.x, t), lerp::value(start.y, end.y, t)));
}

MoveBy* MoveBy::create(float seconds, Vec2 delta) {
    return Factory::makeConstructed<MoveBy>(seconds, delta);
}

void MoveBy::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getPosition();
}

void MoveBy::update(float t) {
    if (!target) return;
    // Built from the stored start, not from the current position, so rounding errors do not add up
    // over frames: start 10, delta 20, t = 0.25 gives 15.
    target->setPosition(start + delta * t);
}

}  // namespace engine
