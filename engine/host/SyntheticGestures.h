// SyntheticGestures: taps and swipes made of touches, as a finger would make them, for
// input that is not a finger (script commands, the arrow keys of a window). A tap goes
// down in its frame and lifts in the next; a swipe goes down in its frame, moves along
// its way as frame time passes and lifts once its time has run. It only produces touch
// calls on a target; it knows nothing of windows or the engine's dispatcher.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/host/InputScript.h"

namespace engine::host {

// Receives touches at points in design units.
class TouchTarget {
public:
    virtual ~TouchTarget() = default;
    virtual void touch(TouchPhase phase, int id, Vec2 designPoint) = 0;
};

class SyntheticGestures {
public:
    // Each sends its touch-down at once.
    void tap(uint64_t frame, int id, Vec2 at, TouchTarget& target);
    // `durationMs` above 0.
    void swipe(uint64_t frame, int id, Vec2 from, Vec2 to, double durationMs, TouchTarget& target);

    // Moves and lifts the gestures that began before `frame`, `dt` seconds having passed.
    void advance(uint64_t frame, float dt, TouchTarget& target);

    bool holds(int id) const;
    bool empty() const { return gestures.empty(); }

private:
    struct Gesture {
        int id = 0;
        Vec2 from;
        Vec2 to;
        double durationMs = 0.0;  // 0: a tap
        double elapsedMs = 0.0;
        uint64_t beganAt = 0;
    };
    std::vector<Gesture> gestures;
};

}  // namespace engine::host
