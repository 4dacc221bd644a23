#include "engine/actions/Action.h"

namespace engine {

void Action::startWithTarget(Node* newTarget) {
    target = newTarget;
    originalTarget = newTarget;
}

void Action::stop() {
    // A stopped action has no target; composites check this after running a member,
    // because a member's callback may have stopped the composite itself.
    target = nullptr;
}

bool Action::isDone() const { return true; }

void Action::step(float) {}

void Action::update(float) {}

}  // namespace engine
