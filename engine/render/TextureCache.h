// TextureCache: one Texture2D per image path, so that every sprite of an image shares it.
// A path that cannot be found or decoded gives null (and one log line per path).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // The texture of an image file resolved through FileUtils; null when missing or broken.
    Texture2D* addImage(std::string_view path);
    Texture2D* getTextureForKey(std::string_view path) const;
    // Drops textures that only the cache still holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t size() const { return textures.size(); }

private:
    std::unordered_map<std::string, Ref<Texture2D>> textures;  // by resolved full path
    std::unordered_map<std::string, bool> reportedMissing;
};

}  // namespace engine
