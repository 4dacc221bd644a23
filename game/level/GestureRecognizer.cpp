/*
 * Sorts a finished touch into a swipe direction by testing its duration, then its straight-line
 * distance, then the length along its dominant axis.
 */
#include "game/level/GestureRecognizer.h"

#include <cmath>

namespace moonquill::gestureRecognizer {

namespace {
constexpr int64_t kLongestSwipeMs = 299;
constexpr float kMinimumDistance = 60.0f;
constexpr float kAxisThreshold = 60.0f;
}  // namespace

Swipe touchSwipe(engine::Vec2 start, engine::Vec2 end, int64_t durationMs) {
    if (durationMs > kLongestSwipeMs) return Swipe::None;
    if (start.distance(end) <= kMinimumDistance) return Swipe::None;
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    // The distance test alone is not enough: a stroke of (50, 50) covers about 70.7 units, yet
    // neither component reaches 60, so it is None.
    if (std::fabs(dy) > std::fabs(dx)) {
        if (dy <= -kAxisThreshold) return Swipe::Down;
        if (dy >= kAxisThreshold) return Swipe::Up;
        return Swipe::None;
    }
    if (dx >= kAxisThreshold) return Swipe::Right;
    if (dx <= -kAxisThreshold) return Swipe::Left;
    return Swipe::None;
}

}  // namespace moonquill::gestureRecognizer
