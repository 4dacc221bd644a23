// ActionInterval: the base of actions that run over a duration. Each step adds the frame's
// dt to the elapsed time and applies progress t = elapsed / duration; the step that reaches
// the duration (within kTimeEpsilon, so that float frame times do not cost an extra frame)
// applies t = 1 exactly and the action is done. DelayTime is the interval that changes
// nothing. Easing, composition and property changes live in their own files.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

// Slack when comparing accumulated frame times with durations, in seconds. 0.5 s stepped
// at dt = 0.016666668 is done on frame 30 whatever the rounding of the sum.
inline constexpr double kTimeEpsilon = 1e-5;

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;

    // Seconds run since the start.
    float getElapsed() const { return static_cast<float>(elapsed); }

protected:
    explicit ActionInterval(float seconds);

private:
    double elapsed = 0.0;  // seconds; double so that long runs of float dt do not drift
    bool stepped = false;
};

// Waits for its duration and changes nothing (a pause inside a sequence).
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);  // autoreleased

private:
    friend class Factory;
    explicit DelayTime(float seconds) : ActionInterval(seconds) {}
};

}  // namespace engine
