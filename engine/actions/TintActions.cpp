/*
 * Tints a node by storing its colour at the start and blending each channel separately on every
 * update, towards a given colour or by signed offsets.
 */
#include "engine/actions/TintActions.h"

#include "engine/actions/PropertyLerp.h"
#include "engine/core/Factory.h"
#include "engine/scene/Node.h"

namespace engine {

TintTo* TintTo::create(float seconds, const Color3B& color) {
    return Factory::makeConstructed<TintTo>(seconds, color);
}

TintTo* TintTo::create(float seconds, uint8_t r, uint8_t g, uint8_t b) {
    return create(seconds, Color3B(r, g, b));
}

void TintTo::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getColor();
}

void TintTo::update(float t) {
    if (!target) return;
    target->setColor(Color3B(lerp::channel(start.r, end.r, t), lerp::channel(start.g, end.g, t),
                             lerp::channel(start.b, end.b, t)));
}

TintBy* TintBy::create(float seconds, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    return Factory::makeConstructed<TintBy>(seconds, deltaR, deltaG, deltaB);
}

void TintBy::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    start = newTarget->getColor();
}

void TintBy::update(float t) {
    if (!target) return;
    // The end value is left unclamped and only the blended result is limited, so a channel can
    // reach its limit early: start 200 and delta 100 head for 300, t = 0.5 gives 250, and from
    // about t = 0.55 the channel stays at 255.
    const auto channel = [t](uint8_t from, int16_t delta) {
        return lerp::channel(from, static_cast<float>(from) + delta, t);
    };
    target->setColor(Color3B(channel(start.r, deltaR), channel(start.g, deltaG), channel(start.b, deltaB)));
}

}  // namespace engine
