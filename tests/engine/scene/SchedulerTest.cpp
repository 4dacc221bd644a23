// Per-frame updates: order of scheduling, and changes made while a pass is running.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Steps the scheduler by hand and checks from a shared log which nodes were updated and in what
// order. The tests schedule Probe nodes, which append their label when updated, and most use a
// hook to change the schedule in the middle of a pass. The rule they pin down is that an addition
// made during a pass waits for the next one, while a removal takes effect at once.
class SchedulerTest : public enginetest::SceneTest {};

// A node whose update logs its label and then runs an optional hook.
class Probe : public Node {
public:
    // The node is autoreleased, so callers keep it in a Ref. The log is only borrowed and must
    // outlive every update of the probe.
    static Probe* create(std::vector<std::string>* log, std::string label) {
        auto* p = new Probe();
        p->log = log;
        p->label = std::move(label);
        p->autorelease();
        return p;
    }
    void update(float dt) override {
        // Logged before the hook runs, so the label is recorded even when the hook unschedules
        // this node or clears the scheduler.
        log->push_back(label);
        lastDt = dt;
        if (hook) hook();
    }
    std::function<void()> hook;
    float lastDt = 0.0f;

private:
    std::vector<std::string>* log = nullptr;
    std::string label;
};

TEST_F(SchedulerTest, UpdatesRunInTheOrderOfScheduling) {
    std::vector<std::string> log;
    Ref<Probe> a(Probe::create(&log, "a"));
    Ref<Probe> b(Probe::create(&log, "b"));
    Ref<Probe> c(Probe::create(&log, "c"));
    c->scheduleUpdate();
    a->scheduleUpdate();
    b->scheduleUpdate();
    a->scheduleUpdate();  // a second call changes nothing
    Scheduler::getInstance().update(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_FLOAT_EQ(a->lastDt, 0.25f);
    // Four calls left three entries, and the repeated one did not move "a" from its second place.
    EXPECT_EQ(Scheduler::getInstance().size(), 3u);
}

TEST_F(SchedulerTest, NodeScheduledDuringAPassFirstRunsInTheNextFrame) {
    std::vector<std::string> log;
    Ref<Probe> a(Probe::create(&log, "a"));
    Ref<Probe> late(Probe::create(&log, "late"));
    a->hook = [&] { late->scheduleUpdate(); };
    a->scheduleUpdate();
    Scheduler::getInstance().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    // The node counts as scheduled at once, although its first update is still to come.
    EXPECT_TRUE(late->isUpdateScheduled());
    log.clear();
    // The hook schedules "late" again in this pass; being a repeat, that neither delays it nor
    // logs it twice.
    Scheduler::getInstance().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
}

TEST_F(SchedulerTest, NodeUnscheduledDuringAPassIsNotCalledLaterInIt) {
    std::vector<std::string> log;
    Ref<Probe> a(Probe::create(&log, "a"));
    Ref<Probe> b(Probe::create(&log, "b"));
    Ref<Probe> c(Probe::create(&log, "c"));
    a->hook = [&] { b->unscheduleUpdate(); };
    a->scheduleUpdate();
    b->scheduleUpdate();
    c->scheduleUpdate();
    Scheduler::getInstance().update(0.1f);
    // "c" must still run: removing the entry just ahead of the running one may not make the pass
    // skip its neighbour.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(b->isUpdateScheduled());
    EXPECT_EQ(Scheduler::getInstance().size(), 2u);
}

TEST_F(SchedulerTest, NodeDestroyedDuringAPassIsNotCalled) {
    std::vector<std::string> log;
    Ref<Probe> a(Probe::create(&log, "a"));
    Ref<Probe> victim(Probe::create(&log, "victim"));
    AutoreleasePool::getInstance().drain();  // only the Refs hold them now
    // With the pool drained this drops the last reference, so the node is destroyed while its turn
    // in the pass is still ahead.
    a->hook = [&] { victim = nullptr; };
    a->scheduleUpdate();
    victim->scheduleUpdate();
    Scheduler::getInstance().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    // Destruction alone removes the entry; nobody called unscheduleUpdate.
    EXPECT_EQ(Scheduler::getInstance().size(), 1u);
}

TEST_F(SchedulerTest, UnscheduledAndRescheduledInOnePassMovesToTheEnd) {
    std::vector<std::string> log;
    Ref<Probe> a(Probe::create(&log, "a"));
    Ref<Probe> b(Probe::create(&log, "b"));
    a->hook = [&] {
        a->hook = nullptr;
        a->unscheduleUpdate();
        a->scheduleUpdate();
    };
    a->scheduleUpdate();
    b->scheduleUpdate();
    Scheduler::getInstance().update(0.1f);
    Scheduler::getInstance().update(0.1f);
    // The first pass logs a, b: the new entry for "a" does not run again in it. The second logs b,
    // a, because "a" lost its old place.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b", "a"}));
}

TEST_F(SchedulerTest, NodeScheduledAndUnscheduledInOnePassNeverRuns) {
    std::vector<std::string> log;
    Ref<Probe> a(Probe::create(&log, "a"));
    Ref<Probe> ghost(Probe::create(&log, "ghost"));
    a->hook = [&] {
        ghost->scheduleUpdate();
        ghost->unscheduleUpdate();
    };
    a->scheduleUpdate();
    Scheduler::getInstance().update(0.1f);
    // A second pass shows that the addition was cancelled and not merely put off to the next
    // frame.
    Scheduler::getInstance().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

TEST_F(SchedulerTest, ClearDuringAPassStopsTheRest) {
    std::vector<std::string> log;
    Ref<Probe> a(Probe::create(&log, "a"));
    Ref<Probe> b(Probe::create(&log, "b"));
    a->hook = [&] { Scheduler::getInstance().clear(); };
    a->scheduleUpdate();
    b->scheduleUpdate();
    Scheduler::getInstance().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    // The entry of "a", which was running when it called clear, is gone as well.
    EXPECT_EQ(Scheduler::getInstance().size(), 0u);
}

}  // namespace
