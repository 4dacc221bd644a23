// ActionInstant: actions that take no time. The first step applies them (update(1)) and
// they are done at once; inside a sequence they run when their turn comes. CallFunc calls
// a function, for example to go on when an animation has ended. Nothing here is undone
// when the action is stopped.
#pragma once

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return true; }
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);  // autoreleased

    void update(float t) override;

private:
    friend class Factory;
    explicit CallFunc(std::function<void()> f) : function(std::move(f)) {}
    std::function<void()> function;  // may be empty: then the action does nothing
};

}  // namespace engine
