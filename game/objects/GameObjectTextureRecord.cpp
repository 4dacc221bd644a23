// The texture record of GameObjectTexture, read from a definition file's texture entry.
#include "engine/core/Format.h"
#include "game/objects/GameColors.h"
#include "game/objects/GameObjectTexture.h"

using engine::ValueMap;

// Builds texture records from parsed definition data: the constructor reads one entry, and
// getTexturesData turns a "textures" list into records appended to the caller's vector. Each key
// is optional, and a missing one leaves its field at the default, except that scale and texture
// are assigned in every case. Nothing is kept from the map, since values are converted as they are
// read.
GameObjectTexture::Texture::Texture(const ValueMap& map, std::string_view texturePattern) {
    const auto find = [&](std::string_view key) -> const engine::Value* {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    float uniformScale = 1.0f;
    if (const engine::Value* v = find("scale")) {
        uniformScale = v->asFloat();
    }
    std::string textureValue;
    if (const engine::Value* v = find("texture")) {
        textureValue = v->asString();
    }
    // Runs even without a "texture" key; the pattern is then filled with an empty string.
    texture = engine::formatString(texturePattern, textureValue);
    if (const engine::Value* v = find("group")) {
        group = v->asInt();
    }
    if (const engine::Value* v = find("defaultColor")) {
        defaultColor = GameColors::stringToColor3B(v->asString());
    }
    if (const engine::Value* v = find("offsetX")) {
        offset.x = v->asFloat();
    }
    if (const engine::Value* v = find("offsetY")) {
        offset.y = v->asFloat();
    }
    if (const engine::Value* v = find("anchorX")) {
        anchor.x = v->asFloat();
    }
    if (const engine::Value* v = find("anchorY")) {
        anchor.y = v->asFloat();
    }
    if (const engine::Value* v = find("angle")) {
        angle = v->asFloat();
    }
    // An axis key beats the uniform "scale": scale 2 with scaleX 0.5 gives (0.5, 2), and scaleX
    // 0.5 alone gives (0.5, 1).
    const engine::Value* scaleX = find("scaleX");
    const engine::Value* scaleY = find("scaleY");
    scale.x = scaleX ? scaleX->asFloat() : uniformScale;
    scale.y = scaleY ? scaleY->asFloat() : uniformScale;
    if (const engine::Value* v = find("name")) {
        name = v->asString();
    }
    if (const engine::Value* v = find("zIndex")) {
        zIndex = v->asInt();
    }
    if (const engine::Value* v = find("rotation")) {
        rotation = v->asFloat();
    }
}

void GameObjectTexture::Texture::getTexturesData(std::vector<Texture>& textures,
                                                 const ValueMap& map,
                                                 std::string_view texturePattern) {
    const auto it = map.find("textures");
    if (it == map.end()) {
        return;
    }
    const engine::ValueVector& list = it->second.asValueVector();
    // Counts the records already there, because the new ones are appended behind them.
    textures.reserve(textures.size() + list.size());
    // Walks the list backwards, so file entries A, B, C are appended as C, B, A.
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        textures.emplace_back(entry->asValueMap(), texturePattern);
    }
}
