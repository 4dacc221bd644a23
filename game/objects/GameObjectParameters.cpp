// The definition record of GameObject, read from one element of a settings file.
#include "game/objects/GameObject.h"

namespace {

float readFloat(const engine::ValueMap& map, std::string_view key, float fallback) {
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asFloat();
}

}  // namespace

// Member defaults are set before this body runs, so passing a field as its own fallback keeps the
// header's default for a missing key: no "rotationSpring" leaves 0.8.
GameObject::Parameters::Parameters(const engine::ValueMap& map, std::string_view texturePattern) {
    if (const auto it = map.find("id"); it != map.end()) {
        id = it->second.asString();
    }
    if (const auto it = map.find("name"); it != map.end()) {
        name = it->second.asString();
    }
    speed = readFloat(map, "speed", speed);
    rotationSpring = readFloat(map, "rotationSpring", rotationSpring);
    rotationDamping = readFloat(map, "rotationDamping", rotationDamping);
    rotationMaxSpeed = readFloat(map, "rotationMaxSpeed", rotationMaxSpeed);
    spriteAnchor.x = readFloat(map, "spriteAnchorX", 0.0f);
    spriteAnchor.y = readFloat(map, "spriteAnchorY", 0.0f);
    GameObjectTexture::Texture::getTexturesData(textures, map, texturePattern);
    // Fills the shapes and their box in one call, so the two agree; without a "collisions" entry
    // the list stays empty and the box is the origin.
    Collision::getCollisionsData(collisions, bounds, map, "collisions");
}
