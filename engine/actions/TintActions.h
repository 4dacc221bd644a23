// TintTo and TintBy: change a node's colour over a duration, from the colour it has when
// the action starts. TintBy adds a signed amount to each channel; results are clamped to
// 0..255 rather than wrapping. Channels in between are rounded to the nearest step.
#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Math.h"

namespace engine {

class TintTo : public ActionInterval {
public:
    static TintTo* create(float seconds, const Color3B& color);               // autoreleased
    static TintTo* create(float seconds, uint8_t r, uint8_t g, uint8_t b);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    TintTo(float seconds, const Color3B& color) : ActionInterval(seconds), end(color) {}
    Color3B start;
    Color3B end;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float seconds, int16_t deltaR, int16_t deltaG, int16_t deltaB);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    friend class Factory;
    TintBy(float seconds, int16_t r, int16_t g, int16_t b)
        : ActionInterval(seconds), deltaR(r), deltaG(g), deltaB(b) {}
    Color3B start;
    int16_t deltaR, deltaG, deltaB;
};

}  // namespace engine
