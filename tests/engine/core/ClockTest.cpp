/*
 * Checks that a hand-driven clock carries fractions of a millisecond forward, and that a clock
 * installed with setClock() is the one clock() returns until it is removed.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"

namespace engine {
namespace {

TEST(ClockTest, ManualClockKeepsSubMillisecondRemainders) {
    ManualClock c(100);
    EXPECT_EQ(c.milliseconds(), 100);
    // Each step is 16.67 ms. Dropping the fraction every time would add only 60 * 16 = 960.
    for (int i = 0; i < 60; ++i) c.advanceSeconds(1.0 / 60.0);
    EXPECT_EQ(c.milliseconds(), 1100) << "sixty frames of 1/60 s make one second";
    // Five steps of 0.4 ms add 2 ms, though none reaches a millisecond alone.
    for (int i = 0; i < 5; ++i) c.advanceSeconds(0.0004);
    EXPECT_EQ(c.milliseconds(), 1102);
    c.advance(8);
    EXPECT_EQ(c.milliseconds(), 1110);
    c.set(5);
    EXPECT_EQ(c.milliseconds(), 5);
}

TEST(ClockTest, InstalledClockIsUsedUntilRemoved) {
    ManualClock manual(42);
    setClock(&manual);
    EXPECT_EQ(clock().milliseconds(), 42);
    manual.advance(10);
    EXPECT_EQ(clock().milliseconds(), 52);
    // The installed clock is a local variable, so it must be removed before the test returns.
    setClock(nullptr);
    EXPECT_NE(&clock(), static_cast<Clock*>(&manual));
    const int64_t a = clock().milliseconds();
    // Time may pass between the two readings, so they need not be equal.
    EXPECT_GE(clock().milliseconds(), a);
}

}  // namespace
}  // namespace engine
