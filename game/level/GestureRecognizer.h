// The swipe recogniser: classifies a finished touch from where it began, where it ended
// and how long it took. Quick and long enough strokes are swipes along their dominant
// axis; everything else is none. Movement in between is not looked at.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace moonquill::gestureRecognizer {

enum class Swipe : int32_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

// A swipe lasts less than 300 ms, covers more than 60 units, and its dominant component
// is at least 60 units long. Positions have y growing upwards; ties go horizontal.
Swipe touchSwipe(engine::Vec2 start, engine::Vec2 end, int64_t durationMs);

}  // namespace moonquill::gestureRecognizer
