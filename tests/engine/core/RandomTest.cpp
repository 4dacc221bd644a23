/*
 * Checks a seeded random generator and the ranges of its integer and real draws. All draws advance
 * one state, so two generators with the same seed agree as long as the same calls are made in the
 * same order. The tests fix the raw sequence, then the bounds of each range, including the extreme
 * ones. The last one covers the generator that the whole process shares.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "engine/core/Random.h"

namespace engine {
namespace {

TEST(RandomTest, SameSeedGivesSameSequence) {
    Random a(12345);
    Random b(12345);
    Random c(12346);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        // Each call advances the state, so the number is kept and compared twice instead of being
        // drawn again.
        const uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        // Two seeds may give the same number now and then, so one difference in the hundred draws
        // is enough.
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
    // Setting the seed restarts the sequence and leaves no trace of the hundred draws before.
    a.setSeed(7);
    b.setSeed(7);
    EXPECT_EQ(a.randomInt(0, 1000), b.randomInt(0, 1000));
    EXPECT_EQ(a.randomReal(-1.0f, 1.0f), b.randomReal(-1.0f, 1.0f));
}

// Recorded runs replay only while the generator is bit-for-bit the same; these are the
// first outputs of xoshiro256** seeded by splitmix64 from seed 0, which are fixed by the
// published algorithms.
TEST(RandomTest, SequenceIsFixedForASeed) {
    Random r(0);
    EXPECT_EQ(r.next(), 0x99EC5F36CB75F2B4ull);
    EXPECT_EQ(r.next(), 0xBF6E1F784956452Aull);
    EXPECT_EQ(r.next(), 0x1A5F849D4933E6E0ull);
}

// 60000 draws over six values make about 10000 each, and a deviation of 1000 is allowed. The seed
// is fixed, so the counts are the same on each run.
TEST(RandomTest, RandomIntStaysInItsInclusiveRangeAndHitsEveryValue) {
    Random r(99);
    std::array<int, 6> counts{};
    constexpr int kDraws = 60000;
    for (int i = 0; i < kDraws; ++i) {
        const int v = r.randomInt(1, 6);
        // These must be ASSERTs: they leave the test before a value out of range is used as an
        // index into `counts`.
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++counts[static_cast<std::size_t>(v - 1)];
    }
    for (const int n : counts) EXPECT_NEAR(n, kDraws / 6, kDraws / 60);
}

TEST(RandomTest, RandomIntEdgeRanges) {
    Random r(3);
    EXPECT_EQ(r.randomInt(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        const int v = r.randomInt(10, -10);  // swapped bounds
        EXPECT_GE(v, -10);
        EXPECT_LE(v, 10);
    }
    // The full range spans 2 to the power of 32 values, a count that does not fit 32 bits.
    // Computing it in int arithmetic would overflow, and so would adding one to the upper bound.
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = r.randomInt(kMin, kMax);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
    const int top = r.randomInt(kMax - 1, kMax);
    EXPECT_GE(top, kMax - 1);
    const int bottom = r.randomInt(kMin, kMin + 1);
    EXPECT_LE(bottom, kMin + 1);
}

// The lower bound can be drawn and the upper one cannot. When both are equal there is nothing
// between them, and the bound itself is returned.
TEST(RandomTest, RandomRealIsHalfOpen) {
    Random r(5);
    for (int i = 0; i < 10000; ++i) {
        const float v = r.randomReal(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LT(v, 3.0f);
        const double u = r.random01();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    // One float step wide: rounding must never produce the excluded end.
    const float next = std::nextafter(1.0f, 2.0f);
    // No float lies between 1.0f and `next`, so 1.0f is the one allowed result, however the scaled
    // draw would round.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(r.randomReal(1.0f, next), 1.0f);
    EXPECT_EQ(r.randomReal(4.0f, 4.0f), 4.0f);
    // The width of this range is twice the largest float, which is infinity in float arithmetic,
    // so the result has to be computed without forming it that way.
    const float wide = r.randomReal(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isfinite(wide));
}

// Reseeding through one call must show in the next, which holds if both return the same object.
// The seed set here stays in effect for later users in the same process.
TEST(RandomTest, ProcessGeneratorIsShared) {
    EXPECT_EQ(&random(), &random());
    random().setSeed(11);
    Random local(11);
    EXPECT_EQ(random().next(), local.next());
}

}  // namespace
}  // namespace engine
