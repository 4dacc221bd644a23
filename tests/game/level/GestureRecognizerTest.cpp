// Swipe classification at and around its thresholds.
#include <gtest/gtest.h>

#include "game/level/GestureRecognizer.h"

namespace {

using moonquill::gestureRecognizer::Swipe;
using moonquill::gestureRecognizer::touchSwipe;

// A swipe must take under 300 ms and cover more than 60 pixels. The larger component then picks
// the axis, a tie going to horizontal, and that component must itself be at least 60. So {50, 59}
// is about 77 long but yields None, while {10, 60} is about 60.8 long and yields Up.
TEST(GestureRecognizer, ClassifiesStrokesAtTheThresholds) {
    struct Case {
        const char* what;
        engine::Vec2 delta;
        int64_t ms;
        Swipe expected;
    };
    const Case cases[] = {
        {"quick 61 up", {0, 61}, 299, Swipe::Up},
        {"quick 61 down", {0, -61}, 100, Swipe::Down},
        {"300 ms is too slow", {0, 200}, 300, Swipe::None},
        {"exactly 60 is too short", {0, 60}, 100, Swipe::None},
        {"vertical dominant but dy under 60", {50, 59}, 100, Swipe::None},
        {"diagonal tie goes horizontal", {80, 80}, 100, Swipe::Right},
        {"diagonal tie to the left", {-80, 80}, 100, Swipe::Left},
        {"horizontal right", {120, 10}, 100, Swipe::Right},
        {"horizontal dominant but dx under 60", {59, -50}, 100, Swipe::None},
        {"dy exactly 60 with the distance over 60", {10, 60}, 100, Swipe::Up},
        {"dy exactly -60 with the distance over 60", {-10, -60}, 100, Swipe::Down},
        {"dx exactly 60 with the distance over 60", {60, 10}, 100, Swipe::Right},
        {"dx exactly -60 with the distance over 60", {-60, -10}, 100, Swipe::Left},
        {"tap", {0, 0}, 50, Swipe::None},
        {"zero duration still counts", {0, 200}, 0, Swipe::Up},
    };
    // Small whole numbers are exact in floats, so adding a delta to this start and subtracting it
    // again keeps a 60 at exactly 60.
    const engine::Vec2 start(960, 540);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(touchSwipe(start, start + c.delta, c.ms), c.expected);
    }
}

}  // namespace
