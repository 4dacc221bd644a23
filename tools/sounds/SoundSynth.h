// Synthesis of a recipe into 16-bit mono samples, normalised to the recipe's peak. A
// loop's notes that ring past its end wrap round to its start, so that the loop plays
// on without a seam.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sounds/SoundRecipe.h"

namespace sounds {

std::vector<int16_t> synthesise(const Recipe& recipe);

}  // namespace sounds
