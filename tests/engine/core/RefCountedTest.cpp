/*
 * Checks manual reference counting, the autorelease pool and the `Ref` smart pointer that builds
 * on it. A new object starts with one reference that belongs to its creator, and it is destroyed
 * when the last one is released. Autoreleasing hands one reference to the pool, which drops it at
 * the next drain. Test objects set a flag when they die, and the fixture compares the count of
 * live objects before and after each test to find leaks.
 */
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"

namespace engine {
namespace {

// Records its own destruction so that tests see exactly when it happens.
class Probe : public RefCounted {
public:
    // The flag is optional and belongs to the test, so it has to outlive the object.
    explicit Probe(bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) {}
    ~Probe() override {
        if (destroyed) *destroyed = true;
    }

private:
    bool* destroyed;
};

class Derived : public Probe {};

// Autoreleases a fresh Probe from its destructor, as a node that drops its children does.
class Chain : public RefCounted {
public:
    explicit Chain(bool* childDestroyed) : flag(childDestroyed) {}
    // The child's one reference goes straight to the pool, so it dies at a drain and not with this
    // object.
    ~Chain() override { (new Probe(flag))->autorelease(); }

private:
    bool* flag;
};

class RefCountedTest : public testing::Test {
protected:
    void SetUp() override {
        // Objects left in the pool by earlier code would die during the test and make the count
        // fall below the baseline, so they go first.
        AutoreleasePool::getInstance().drain();
        baseline = RefCounted::liveCount();
    }
    void TearDown() override {
        // Objects still waiting in the pool count as live, so they are drained before the
        // comparison.
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(RefCounted::liveCount(), baseline) << "objects leaked";
    }
    int64_t baseline = 0;
};

TEST_F(RefCountedTest, NewObjectHoldsOneReferenceAndCountsAsLive) {
    Probe* p = new Probe;
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_EQ(RefCounted::liveCount(), baseline + 1);
    p->release();
    EXPECT_EQ(RefCounted::liveCount(), baseline);
}

TEST_F(RefCountedTest, AutoreleasedObjectNeverRetainedDiesAtDrain) {
    bool destroyed = false;
    Probe* p = new Probe(&destroyed);
    // `autorelease` returns the object itself, so it can be used in the same expression that
    // creates it.
    EXPECT_EQ(p->autorelease(), p);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(p));
    EXPECT_FALSE(destroyed) << "alive until the frame ends";
    AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

// The count goes from 1 to 2 with the retain, back to 1 when the drain drops the pool's reference,
// and to 0 with the last release.
TEST_F(RefCountedTest, RetainedObjectSurvivesDrainUntilReleased) {
    bool destroyed = false;
    Probe* p = new Probe(&destroyed);
    p->autorelease();
    p->retain();
    AutoreleasePool::getInstance().drain();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_FALSE(AutoreleasePool::getInstance().contains(p));
    p->release();
    EXPECT_TRUE(destroyed);
}

// The pool may hold the same object more than once. Here the count is 2 and there are two entries,
// so one drain brings it to 0.
TEST_F(RefCountedTest, EachAutoreleaseDropsOneReference) {
    bool destroyed = false;
    Probe* p = new Probe(&destroyed);
    p->retain();
    p->autorelease();
    p->autorelease();
    AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(destroyed);
}

// The drain destroys the chain object, whose destructor adds a new entry to the pool while the
// pool is being worked through. That entry must not wait for the next drain or upset the walk.
TEST_F(RefCountedTest, ObjectsAutoreleasedDuringDrainAreDrainedInTheSameCall) {
    bool childDestroyed = false;
    (new Chain(&childDestroyed))->autorelease();
    AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(childDestroyed);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(RefCountedTest, RefTakesItsOwnReferenceAndDropsItOnDestruction) {
    bool destroyed = false;
    Probe* p = new Probe(&destroyed);
    {
        Ref<Probe> ref(p);
        EXPECT_EQ(p->getReferenceCount(), 2u);
        p->release();  // the creator's reference; the Ref keeps it alive
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(ref.get(), p);
        EXPECT_TRUE(static_cast<bool>(ref));
    }
    EXPECT_TRUE(destroyed);
}

// The count is 2 after `a` takes its reference and 1 once the creator lets go. The copy to `b`
// makes it 2, the move to `c` leaves it there and empties `a`, and clearing `b` brings it back to
// 1.
TEST_F(RefCountedTest, RefCopyRetainsMoveTransfers) {
    Probe* p = new Probe;
    Ref<Probe> a(p);
    p->release();
    Ref<Probe> b = a;
    EXPECT_EQ(p->getReferenceCount(), 2u);
    Ref<Probe> c = std::move(a);
    EXPECT_EQ(p->getReferenceCount(), 2u);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b == c);
    b = nullptr;
    EXPECT_EQ(p->getReferenceCount(), 1u);
    // `c` holds the last reference here, so an assignment that released the old object before
    // retaining the new one would destroy it.
    Ref<Probe>& alias = c;
    c = alias;  // self-assignment keeps the object
    EXPECT_EQ(p->getReferenceCount(), 1u);
    Ref<Probe> d;
    d = c;
    c.reset();
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_TRUE(d == p);
}

// `reset` takes a reference to the new object and drops the old one, which was its last, so the
// first probe dies at once. The second then has 1, and the two further pointers make it 3, one of
// them converted to the base type.
TEST_F(RefCountedTest, RefResetSwitchesObjectsAndConvertsToBase) {
    bool firstDestroyed = false;
    Derived* second = new Derived;
    Ref<Probe> ref(new Probe(&firstDestroyed));
    ref->release();  // leave the Ref as sole owner
    ref.reset(second);
    second->release();
    EXPECT_TRUE(firstDestroyed);
    EXPECT_EQ(second->getReferenceCount(), 1u);

    Ref<Derived> derived(second);
    Ref<Probe> base(derived);
    EXPECT_EQ(second->getReferenceCount(), 3u);
}

}  // namespace
}  // namespace engine
