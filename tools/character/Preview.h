// Preview: a contact sheet of the character as the build wrote it, read back from its
// GLB files and PNG skin: one column per moment of an animation, one row per view — as
// the runner shows it (turned 100° about the vertical axis) and as the start page shows
// it (turned -45°). A line marks the ground and a dotted one the height of a track tile
// at the runner's scale. For looking at the art; the game never runs it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/character/Recipe.h"
#include "tools/pack/PixelImage.h"

namespace character {

struct PreviewRequest {
    std::filesystem::path input;  // the folder the build wrote (…/Resources/3d/human)
    std::string animation;        // an animation's name; empty: the bind pose
    std::string skin;             // a skin's name; empty: the first
    int frames = 6;               // moments, spread over the animation, its end included
    int zoom = 1;                 // pixels per point at the runner's scale (1: a tile is 160 px)
};

std::optional<pack::PixelImage> renderPreview(const Recipe& recipe, const PreviewRequest& request, std::string& error);

}  // namespace character
