// GameObjectTexture: one textured part of a game object, a sprite cut from the shared
// sprite sheets with its own anchor, scale, initial angle, tint, name, group tag and,
// optionally, a constant spin. It also holds the part's record, GameObjectTexture::Texture,
// as the definition files give it, and the reader of a definition's texture list. The
// part is never scheduled: its game object calls its update, and only when it spins. It
// does not place itself (a part stays at its container's origin) or load sheets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/scene/Sprite.h"

class GameObjectTexture : public engine::Sprite {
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

    // The part drawn from the sprite frame that `record.texture` names (autoreleased), or null
    // when the sprite-frame cache has no such frame or the sprite cannot be initialised.
    static GameObjectTexture* createGameObjectTexture(Texture record);
    ~GameObjectTexture() override;

    // Applies the record: tag from `group` (0 unless above 0), anchor, initial angle,
    // scale, colour and name where they differ from a plain sprite's, and the spin.
    void setup(Texture record);

    // Turns the part by rotationSpeed × dt degrees (clockwise); nothing when it does not spin.
    void update(float dt) override;

    bool isRotating() const { return rotating; }
    float getRotationSpeed() const { return rotationSpeed; }  // degrees per second

    std::string_view getTypeName() const override { return "GameObjectTexture"; }

protected:
    friend class engine::Factory;
    GameObjectTexture() = default;

private:
    bool rotating = false;
    float rotationSpeed = 0.0f;  // degrees per second, clockwise positive
};
