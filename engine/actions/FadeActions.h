// FadeTo, FadeIn and FadeOut: change a node's opacity (0..255) over a duration, from the
// opacity it has when the action starts. FadeIn ends at 255 and FadeOut at 0; neither
// jumps to the other end first. Values in between are rounded to the nearest step.
// Whether children follow is the node's cascade setting, not the action's.
#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, uint8_t opacity);  // autoreleased

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    friend class Factory;
    FadeTo(float seconds, uint8_t opacity) : ActionInterval(seconds), end(opacity) {}

private:
    uint8_t start = 255;
    uint8_t end;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);  // autoreleased

private:
    friend class Factory;
    explicit FadeIn(float seconds) : FadeTo(seconds, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);  // autoreleased

private:
    friend class Factory;
    explicit FadeOut(float seconds) : FadeTo(seconds, 0) {}
};

}  // namespace engine
