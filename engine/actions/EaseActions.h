// Easing: an action that runs another interval action with its progress reshaped. ActionEase
// is the base that starts, stops and forwards to the inner action; EaseIn maps progress t
// to t^rate (rate 1 is linear, above 1 starts slowly). Both ends stay fixed: t = 0 and 1 map
// to themselves.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/core/Ref.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ActionInterval* getInnerAction() const { return inner.get(); }

protected:
    explicit ActionEase(ActionInterval* action);
    // Reshaped progress for t in [0, 1].
    virtual float ease(float t) const = 0;

private:
    Ref<ActionInterval> inner;
};

class EaseIn : public ActionEase {
public:
    // `rate` must be positive (asserted; 1 is used instead otherwise).
    static EaseIn* create(ActionInterval* action, float rate);  // autoreleased

    float getRate() const { return rate; }

protected:
    float ease(float t) const override;

private:
    friend class Factory;
    EaseIn(ActionInterval* action, float r);
    float rate;
};

}  // namespace engine
