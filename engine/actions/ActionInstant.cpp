/*
 * A step ignores dt and applies progress 1 at once; for CallFunc that runs the stored function, if
 * any.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/core/Factory.h"

namespace engine {

void ActionInstant::step(float) { update(1.0f); }

CallFunc* CallFunc::create(std::function<void()> function) {
    return Factory::makeConstructed<CallFunc>(std::move(function));
}

void CallFunc::update(float) {
    if (function) function();
}

}  // namespace engine
