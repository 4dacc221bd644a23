// Repeat and RepeatForever: run an action again and again. Repeat runs a finite action a
// given number of times (its duration is the total) and can sit inside a sequence.
// RepeatForever restarts an interval action every time it ends, carrying the time that ran
// over into the next round, and is never done: it runs until stopped. Each round restarts
// the inner action from the target's state at that moment.
#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Ref.h"

namespace engine {

class Repeat : public ActionInterval {
public:
    // `action` is retained; zero times gives an action that does nothing.
    static Repeat* create(FiniteTimeAction* action, uint32_t times);  // autoreleased

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    uint32_t getTimes() const { return times; }

private:
    friend class Factory;
    Repeat(FiniteTimeAction* action, uint32_t count);
    Ref<FiniteTimeAction> inner;
    uint32_t times;
    uint32_t completed = 0;  // rounds finished since the start
    bool innerRunning = false;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);  // autoreleased; `action` retained

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return inner.get(); }

private:
    friend class Factory;
    explicit RepeatForever(ActionInterval* action) : inner(action) {}
    Ref<ActionInterval> inner;
};

}  // namespace engine
