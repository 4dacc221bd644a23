/*
 * Keeps a list of gestures in progress: tap and swipe add to it and send the touch-down, and
 * advance plays the rest and removes what has lifted. A tap is a gesture of zero duration.
 */
#include "engine/host/SyntheticGestures.h"

#include <algorithm>

namespace engine::host {

void SyntheticGestures::tap(uint64_t frame, int id, Vec2 at, TouchTarget& target) {
    gestures.push_back(Gesture{id, at, at, 0.0, 0.0, frame});
    target.touch(TouchPhase::Began, id, at);
}

void SyntheticGestures::swipe(uint64_t frame, int id, Vec2 from, Vec2 to, double durationMs, TouchTarget& target) {
    gestures.push_back(Gesture{id, from, to, durationMs, 0.0, frame});
    target.touch(TouchPhase::Began, id, from);
}

bool SyntheticGestures::holds(int id) const {
    return std::any_of(gestures.begin(), gestures.end(), [id](const Gesture& g) { return g.id == id; });
}

void SyntheticGestures::advance(uint64_t frame, float dt, TouchTarget& target) {
    for (auto it = gestures.begin(); it != gestures.end();) {
        Gesture& g = *it;
        // A gesture does not move in the frame it began in: a tap begun at frame 5 lifts in
        // advance(6).
        if (g.beganAt >= frame) {
            ++it;
            continue;
        }
        g.elapsedMs += static_cast<double>(dt) * 1000.0;
        if (g.durationMs > 0.0 && g.elapsedMs < g.durationMs) {
            // A 100 ms swipe with 16 ms frames is at t = 0.16 after one step; the seventh, at 112
            // ms, goes below and lands exactly on `to`.
            const float t = static_cast<float>(g.elapsedMs / g.durationMs);
            target.touch(TouchPhase::Moved, g.id, g.from + (g.to - g.from) * t);
            ++it;
            continue;
        }
        if (g.durationMs > 0.0) target.touch(TouchPhase::Moved, g.id, g.to);
        target.touch(TouchPhase::Ended, g.id, g.to);
        it = gestures.erase(it);
    }
}

}  // namespace engine::host
