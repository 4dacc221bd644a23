/*
 * Plays its members in order by turning overall progress into seconds and comparing that with each
 * member's start and end. Members are started lazily in update(), and each is stopped before the
 * next one starts, so a member sees the state its predecessor left.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Factory.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<Ref<FiniteTimeAction>> kept;
    kept.reserve(actions.size());
    double seconds = 0.0;
    for (FiniteTimeAction* action : actions) {
        assert(action && "a sequence member is null");
        if (!action) continue;
        kept.emplace_back(action);
        seconds += action->getDuration();
    }
    return Factory::makeConstructed<Sequence>(std::move(kept), static_cast<float>(seconds));
}

Sequence::Sequence(std::vector<Ref<FiniteTimeAction>> actions, float seconds)
    : ActionInterval(seconds), members(std::move(actions)) {
    starts.reserve(members.size());
    double at = 0.0;
    for (const auto& member : members) {
        // Durations 0.5, 0 and 1 give starts 0, 0.5 and 0.5.
        starts.push_back(at);
        at += member->getDuration();
    }
}

void Sequence::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    // No member starts here; the first update() does that.
    current = 0;
    currentStarted = false;
}

void Sequence::stop() {
    if (current < members.size() && currentStarted) members[current]->stop();
    currentStarted = false;
    // Moving past the last member leaves nothing for a later update() to run until the sequence is
    // started again.
    current = members.size();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const double now = static_cast<double>(t) * getDuration();
    while (target && current < members.size()) {
        FiniteTimeAction* member = members[current].get();
        if (!currentStarted) {
            member->startWithTarget(target);
            currentStarted = true;
        }
        const double seconds = member->getDuration();
        const double end = starts[current] + seconds;
        // At t = 1 this is false for every member left, so all of them finish despite rounding.
        // Otherwise one update can pass several: with members of 0.5 s and 1 s, a first update at
        // 0.75 s finishes the first and gives the second progress 0.25.
        if (t < 1.0f && now < end - kTimeEpsilon && seconds > 0.0) {
            member->update(static_cast<float>(std::clamp((now - starts[current]) / seconds, 0.0, 1.0)));
            return;
        }
        member->update(1.0f);
        // The member may have been a callback that stopped this sequence: then stop()
        // has already ended the member and there is nothing more to run.
        if (!target) return;
        member->stop();
        ++current;
        currentStarted = false;
    }
}

}  // namespace engine
