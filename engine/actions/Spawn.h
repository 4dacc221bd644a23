// Spawn: runs finite actions at the same time on the same target; its duration is that of
// the longest member. All members start (read the target's state) when the spawn starts;
// each ends with its own duration. It does not run endless actions.
#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Ref.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    // Members are retained; null entries are programmer errors (asserted, then skipped).
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);  // autoreleased
    template <typename... Actions>
    static Spawn* create(FiniteTimeAction* first, Actions*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    friend class Factory;
    Spawn(std::vector<Ref<FiniteTimeAction>> actions, float seconds);
    struct Member {
        Ref<FiniteTimeAction> action;
        bool running = false;  // started and not yet finished
    };
    std::vector<Member> members;
};

}  // namespace engine
