/*
 * Runs an inner action in rounds, each a full start, update and stop on the same target. The
 * finite form derives the current round from its own progress, while the endless form steps the
 * inner action by frame time and restarts it when it is done. A callback in a round may stop the
 * outer action, so both check the target again after running the inner one.
 */
#include "engine/actions/RepeatActions.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Factory.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, uint32_t times) {
    assert(action && "repeat needs an action");
    // A null action gets zero rounds, so innerRunning stays false and the null inner is not used.
    return Factory::makeConstructed<Repeat>(action, action ? times : 0);
}

Repeat::Repeat(FiniteTimeAction* action, uint32_t count)
    : ActionInterval(action ? action->getDuration() * static_cast<float>(count) : 0.0f),
      inner(action),
      times(count) {}

void Repeat::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    completed = 0;
    innerRunning = times > 0;
    if (innerRunning) inner->startWithTarget(newTarget);
}

void Repeat::stop() {
    if (innerRunning) inner->stop();
    innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double now = static_cast<double>(t) * getDuration();
    const double round = inner ? inner->getDuration() : 0.0;
    // One long frame can finish several rounds. With three rounds of 0.5 s, a first update at 1.2
    // s completes two and gives the third progress 0.4.
    while (target && innerRunning) {
        const double roundEnd = (completed + 1) * round;
        // At t = 1 the remaining rounds are all finished, whatever rounding did to the times.
        if (t < 1.0f && now < roundEnd - kTimeEpsilon && round > 0.0) {
            inner->update(static_cast<float>(std::clamp((now - completed * round) / round, 0.0, 1.0)));
            return;
        }
        inner->update(1.0f);
        if (!target) return;  // a callback in the round stopped the repeat
        inner->stop();
        ++completed;
        innerRunning = completed < times;
        if (innerRunning) inner->startWithTarget(target);
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    assert(action && "repeat-forever needs an action");
    return Factory::makeConstructed<RepeatForever>(action);
}

void RepeatForever::startWithTarget(Node* newTarget) {
    Action::startWithTarget(newTarget);
    if (inner) inner->startWithTarget(newTarget);
}

void RepeatForever::stop() {
    if (inner && target) inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!inner || !target) return;
    inner->step(dt);
    if (!target || !inner->isDone()) return;
    // The next round starts where this one ended; the time past the end belongs to it.
    // At most one restart per frame, so an inner action of no duration runs once a frame.
    const float round = inner->getDuration();
    float over = std::max(inner->getElapsed() - round, 0.0f);
    // Drops whole rounds that were missed: a 0.5 s round with 1.7 s elapsed is over by 1.2 s and
    // continues at 0.2 s.
    if (round > 0.0f) over = std::fmod(over, round);
    inner->stop();
    inner->startWithTarget(target);
    if (round > 0.0f) inner->step(over);
}

}  // namespace engine
