// CharacterBuild: everything the build makes from a recipe, written below one folder —
// the body and head GLBs, a skin texture per skin, a GLB per animation. The same recipe
// always gives the same bytes.
#pragma once

#include <filesystem>
#include <string>

#include "tools/character/Recipe.h"

namespace character {

// On failure returns false with `error` naming the file or recipe entry at fault; files
// written before the failure stay.
bool buildCharacter(const Recipe& recipe, const std::filesystem::path& outputDir, std::string& error);

}  // namespace character
