/*
 * Fades a node's opacity by capturing it at start and interpolating from that value in update; the
 * variants with a fixed end inherit both steps and only choose the end.
 */
#include "engine/actions/FadeActions.h"

#include "engine/actions/PropertyLerp.h"
#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    auto* action = new FadeTo(seconds, opacity);
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getOpacity();
}

void FadeTo::update(float t) {
    if (!target) return;
    // From 200 to 0 at t = 0.25, 200 - 50 gives 150.
    target->setOpacity(lerp::channel(start, end, t));
}

FadeIn* FadeIn::create(float seconds) {
    auto* action = new FadeIn(seconds);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::create(float seconds) {
    auto* action = new FadeOut(seconds);
    action->autorelease();
    return action;
}

}  // namespace engine
