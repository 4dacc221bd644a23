/*
 * Fades a node by reading its opacity at the start and writing a rounded blend of that value and
 * the end value on each update.
 */
#include "engine/actions/FadeActions.h"

#include "engine/actions/PropertyLerp.h"
#include "engine/core/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    return Factory::makeConstructed<FadeTo>(seconds, opacity);
}

void FadeTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getOpacity();
}

void FadeTo::update(float t) {
    if (!target) return;
    // From 255 to 0, t = 0.25 gives 191.25, which is stored as 191.
    target->setOpacity(lerp::channel(start, end, t));
}

FadeIn* FadeIn::create(float seconds) {
    return Factory::makeConstructed<FadeIn>(seconds);
}

FadeOut* FadeOut::create(float seconds) {
    return Factory::makeConstructed<FadeOut>(seconds);
}

}  // namespace engine
