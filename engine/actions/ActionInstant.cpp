/*
 * Applies an instant action with a single update at t = 1, whatever dt is; CallFunc answers that
 * update by calling its function.
 */
#include "engine/actions/ActionInstant.h"

namespace engine {

void ActionInstant::step(float) { update(1.0f); }

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc(std::move(function));
    action->autorelease();
    return action;
}

void CallFunc::update(float) {
    if (function) function();
}

}  // namespace engine
