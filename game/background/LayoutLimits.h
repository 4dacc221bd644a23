// What one background layout may hold. A layout is data anyone can edit, and every plane
// and element costs work in every frame, so records beyond these counts are left out
// (the background logs it once, naming the file) and numbers are clamped into ranges in
// which the scenery stays on and around the screen. The shipped layouts lie well inside.
#pragma once

#include <cstddef>

namespace layout_limits {

inline constexpr std::size_t kMaxPlanes = 32;
inline constexpr std::size_t kMaxFrameNamesPerPlane = 64;
inline constexpr std::size_t kMaxDecorations = 256;
// Elements standing in one plane's row at once: far more than a screen-wide row of the
// narrowest frame the sheets hold, so only a layout built to stall the frame meets it.
inline constexpr std::size_t kMaxElementsPerPlane = 256;

// A horizon from the screen's bottom up to the sky's top (points).
inline constexpr float kMinHorizonPos = 0.0f;
inline constexpr float kMaxHorizonPos = 1800.0f;
// A plane scrolls at most this many times the track's speed, either way.
inline constexpr float kMaxSpeedFaktor = 100.0f;

}  // namespace layout_limits
