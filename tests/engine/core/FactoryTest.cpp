#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Factory.h"
#include "engine/core/RefCounted.h"

namespace engine {
namespace {

// A counted object as the factories see one: a constructor only the factory may call,
// constructor arguments, and an initialisation that can fail.
class Made : public RefCounted {
public:
    ~Made() override { ++*destructions; }
    bool init(bool succeed) {
        initialised = true;
        return succeed;
    }
    int value() const { return constructedWith; }
    bool wasInitialised() const { return initialised; }

private:
    friend class engine::Factory;
    Made(int* destructionCounter, int v) : destructions(destructionCounter), constructedWith(v) {}
    int* destructions;
    int constructedWith;
    bool initialised = false;
};

// Every factory's contract: an object that initialises is handed back autoreleased and
// lives to the end of the frame; one that does not is destroyed at once and the caller
// gets null. The constructor arguments reach the object before its initialisation runs.
TEST(FactoryTest, HandsBackAnAutoreleasedObjectOrNullWithNothingLeftAlive) {
    struct Case {
        const char* what;
        bool initSucceeds;
    };
    for (const Case& c : {Case{"initialisation succeeds", true}, Case{"initialisation fails", false}}) {
        SCOPED_TRACE(c.what);
        AutoreleasePool::getInstance().drain();
        const int64_t baseline = RefCounted::liveCount();
        int destructions = 0;
        int seenDuringInit = 0;

        Made* made = Factory::make<Made>(
            [&](Made& m) {
                seenDuringInit = m.value();
                return m.init(c.initSucceeds);
            },
            &destructions, 42);

        EXPECT_EQ(seenDuringInit, 42);
        if (c.initSucceeds) {
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(made->wasInitialised());
            EXPECT_EQ(made->getReferenceCount(), 1u) << "the pool's reference only";
            EXPECT_TRUE(AutoreleasePool::getInstance().contains(made));
            EXPECT_EQ(destructions, 0) << "alive until the frame ends";
        } else {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(destructions, 1) << "destroyed at once, not left to the pool";
            EXPECT_EQ(RefCounted::liveCount(), baseline);
        }
        AutoreleasePool::getInstance().drain();
        EXPECT_EQ(destructions, 1);
        EXPECT_EQ(RefCounted::liveCount(), baseline);
    }
}

TEST(FactoryTest, AnObjectMadeByItsConstructorAloneIsAutoreleased) {
    AutoreleasePool::getInstance().drain();
    int destructions = 0;
    Made* made = Factory::makeConstructed<Made>(&destructions, 7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value(), 7);
    EXPECT_FALSE(made->wasInitialised());
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(made));
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(destructions, 1);
}

}  // namespace
}  // namespace engine
