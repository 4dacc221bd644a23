// The look shared by the menu buttons: the slanted slate plate and its label. A button
// under a finger looks the same as one without.
#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Sprite.h"

namespace button_plate {

inline constexpr engine::Color3B kColor{70, 80, 100};
inline constexpr float kSkewX = 10.0f;  // degrees
// Label of a new button, until setText replaces it.
inline constexpr float kLabelSize = 60.0f;
inline constexpr const char* kLabelSection = "levels";
inline constexpr const char* kLabelKey = "World 1 : Forest";

// The plate sprite of `frameName`, bottom-left anchored, slate and skewed; null when the
// frame is missing.
engine::Sprite* create(std::string_view frameName);

}  // namespace button_plate
