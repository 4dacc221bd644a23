// Sequence: runs finite actions one after another on the same target. Its duration is the
// sum of its members'. A member starts (reads the target's state) when its turn comes, and
// members that take no time, such as callbacks, run in order at that moment; so a
// callback after a 0.5 s fade runs in the frame in which the fade ends. It does not run
// endless actions (RepeatForever cannot be a member).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Ref.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    // Members are retained; null entries are programmer errors (asserted, then skipped).
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);  // autoreleased
    template <typename... Actions>
    static Sequence* create(FiniteTimeAction* first, Actions*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    std::size_t size() const { return members.size(); }

private:
    friend class Factory;
    Sequence(std::vector<Ref<FiniteTimeAction>> actions, float seconds);
    std::vector<Ref<FiniteTimeAction>> members;
    std::vector<double> starts;  // start of each member, seconds from the sequence's start
    std::size_t current = 0;     // member now running (or next to start)
    bool currentStarted = false;
};

}  // namespace engine
