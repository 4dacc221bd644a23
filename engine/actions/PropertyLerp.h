// Interpolation shared by the property actions: a value between `from` and `to` at
// progress t, exact at both ends so that an action always lands on its target value,
// and channel rounding for 8-bit colours and opacities.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::lerp {

inline float value(float from, float to, float t) {
    if (t >= 1.0f) return to;
    return from + (to - from) * t;
}

// Nearest 8-bit value, clamped to [0, 255].
inline uint8_t channel(float from, float to, float t) {
    const float v = value(from, to, t);
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace engine::lerp
