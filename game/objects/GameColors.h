// Colour conversions of the data files. A colour in an object definition or a level file
// is a list of exactly three integers r, g, b; anything else gives the caller's fallback.
// Texts never name a colour: every text is white. Layout files read colours their own way.
#pragma once

#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace GameColors {

// Three elements, each read as an integer and narrowed to its lowest 8 bits (300 gives
// 44, -1 gives 255), as red, green, blue; a list of any other length gives `fallback`.
engine::Color3B arrayToColor3B(const engine::ValueVector& list, engine::Color3B fallback);

// White for every text.
engine::Color3B stringToColor3B(std::string_view text);

}  // namespace GameColors
