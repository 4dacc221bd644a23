// The marker of a value that a block record does not give: the largest finite 32-bit
// float. Fields that carry it leave what they would control unchanged; comparisons with
// it are exact.
#pragma once

#include <limits>

inline constexpr float noValue = std::numeric_limits<float>::max();
