// SkinAtlas: where each material's faces lie in the skin texture, and the painting of that
// texture for one skin. Every (material, face) pair that some box wears gets its own
// square cell; both skins share the layout, so one set of UVs fits every skin texture.
// It does not build meshes (BoxMesh asks it for UV rectangles) or write files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include "tools/character/Recipe.h"
#include "tools/pack/PixelImage.h"

namespace character {

// A rectangle in texture coordinates (0..1, v downwards as glTF has it).
struct UvRect {
    glm::vec2 origin{0.0f};  // top-left
    glm::vec2 size{0.0f};
};

class SkinAtlas {
public:
    // Lays out the cells of every (material, face) pair the recipe's boxes wear. Fails, with
    // `error` set, when they do not fit the recipe's atlas size.
    static std::optional<SkinAtlas> layout(const Recipe& recipe, std::string& error);

    // The face's rectangle; the pair must have been laid out (asserted).
    UvRect uvRect(const std::string& material, Face face) const;

    // The texture for `skin`, palette keys filled from it.
    pack::PixelImage paint(const Recipe& recipe, const Skin& skin) const;

    int size() const { return atlasSize; }

private:
    struct Cell {
        int x = 0, y = 0, size = 0;  // pixels
    };
    int atlasSize = 0;
    std::map<std::pair<std::string, Face>, Cell> cells;
};

// The material a box wears on `face`.
const std::string& materialOf(const Box& box, Face face);

// How light each face is in the texture: faces are shaded once here, as if lit from above
// and the front, so that the boxes read as solid even where nothing lights them.
float faceTone(Face face);

}  // namespace character
