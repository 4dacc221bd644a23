// The look shared by the menu buttons: the slanted slate plate, its label, and how much a
// pressed button shrinks and darkens (PressedLook applies it).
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

// Pressed look: the content's scale and the plate's brightness while a finger is on it.
inline constexpr float kPressedScale = 0.94f;
inline constexpr float kPressedShade = 0.75f;

// The plate sprite of `frameName`, bottom-left anchored, slate and skewed; null when the
// frame is missing.
engine::Sprite* create(std::string_view frameName);

// The colour a plate of `color` shows while pressed.
engine::Color3B pressedColor(engine::Color3B color);

}  // namespace button_plate
