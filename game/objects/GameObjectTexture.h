// GameObjectTexture: one textured part of a game object. For now it holds only the part's
// record, GameObjectTexture::Texture, as the definition files give it, and the reader of
// a definition's texture list; the part's sprite node comes later (no base class yet).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

class GameObjectTexture {
public:
    // One textured part; always read from a map (there is no default record).
    struct Texture {
        std::string texture;     // sprite frame name: the pattern formatted with "texture"
        int32_t zIndex = 0;      // drawing order among the object's parts
        std::string name;        // node name of the part's sprite; empty for none
        engine::Color3B defaultColor = engine::Color3B::WHITE;  // tint; always white
        int32_t group = -1;      // becomes the node tag when above 0
        engine::Vec2 offset;     // stored; nothing applies it
        engine::Vec2 anchor{0.5f, 0.5f};  // anchor point of the part's sprite
        engine::Vec2 scale{1.0f, 1.0f};   // x and y scale of the part's sprite
        float angle = 0.0f;      // initial rotation, degrees, counter-clockwise
        float rotation = 0.0f;   // constant spin, degrees per second, clockwise

        // `texturePattern` is a printf-style pattern with one string conversion; it is
        // checked, so a pattern that does not fit gives the formatter's fallback text.
        Texture(const engine::ValueMap& map, std::string_view texturePattern);
        bool operator==(const Texture&) const = default;

        // Reads the "textures" list of a definition map and appends one part per entry
        // in reverse file order; without a "textures" entry `textures` is unchanged.
        static void getTexturesData(std::vector<Texture>& textures, const engine::ValueMap& map,
                                    std::string_view texturePattern);
    };
};
