// TextureCache: one Texture2D per image path, so that every sprite of an image shares it.
// A path that cannot be found or decoded gives null (and one log line per path); the
// failure is remembered, so asking again costs no file access until removeAllTextures.
// Only PNG files are read.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // The texture of an image file resolved through FileUtils; null when missing or broken.
    // `path` is a relative name (an absolute one or one that climbs with ".." is refused).
    Texture2D* addImage(std::string_view path);
    // The texture of a file already resolved by FileUtils (a full path it returned, for
    // example from fullPathBesideFile); never pass a path taken from data unchecked.
    Texture2D* addImageAtResolvedPath(const std::string& fullPath);
    Texture2D* getTextureForKey(std::string_view path) const;
    // Drops textures that only the cache still holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t size() const { return textures.size(); }

private:
    std::unordered_map<std::string, Ref<Texture2D>> textures;  // by resolved full path
    std::unordered_map<std::string, bool> reportedMissing;  // names as asked; always true
    std::unordered_set<std::string> brokenFiles;  // resolved paths that could not be decoded
};

}  // namespace engine
