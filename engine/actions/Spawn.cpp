/*
 * Runs its members side by side: all start together, and each update turns the shared elapsed time
 * into every running member's own progress. A member that reaches its end is stopped at once and
 * skipped from then on, while longer ones continue.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Factory.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<Ref<FiniteTimeAction>> kept;
    kept.reserve(actions.size());
    float seconds = 0.0f;
    for (FiniteTimeAction* action : actions) {
        assert(action && "a spawn member is null");
        if (!action) continue;
        kept.emplace_back(action);
        seconds = std::max(seconds, action->getDuration());
    }
    return Factory::makeConstructed<Spawn>(std::move(kept), seconds);
}

Spawn::Spawn(std::vector<Ref<FiniteTimeAction>> actions, float seconds) : ActionInterval(seconds) {
    members.reserve(actions.size());
    for (auto& action : actions) members.push_back(Member{std::move(action), false});
}

void Spawn::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    for (Member& member : members) {
        member.action->startWithTarget(newTarget);
        member.running = true;
    }
}

void Spawn::stop() {
    for (Member& member : members) {
        // Members that finished earlier were already stopped in update(), so the flag prevents a
        // second stop.
        if (member.running) member.action->stop();
        member.running = false;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = static_cast<double>(t) * getDuration();
    for (Member& member : members) {
        if (!target) return;  // a member's callback stopped the spawn
        if (!member.running) continue;
        const double seconds = member.action->getDuration();
        // At t = 1 every member still running is finished, whatever rounding did. A member without
        // duration ends on the first update, which also avoids dividing by zero below.
        if (t >= 1.0f || seconds <= 0.0 || now >= seconds - kTimeEpsilon) {
            member.action->update(1.0f);
            // If the member's callback stopped the spawn, stop() has already ended this member
            // too.
            if (!target) return;
            member.action->stop();
            member.running = false;
        } else {
            // With members of 1 s and 2 s, t = 0.25 is 0.5 s, so they get 0.5 and 0.25.
            member.action->update(static_cast<float>(now / seconds));
        }
    }
}

}  // namespace engine
