// TextureCache: one Texture2D per image path, so that every sprite of an image shares it.
// A path that cannot be found or decoded gives null (and one log line per path); the
// failure is remembered, so asking again costs no file access until removeAllTextures.
// PNG files are read, or, when the build made one beside the PNG in a format the
// device's GL samples (KtxImage), the block-compressed KTX file in its place. Its textures give up their CPU pixels once uploaded and are
// decoded again from their files when a new GL context needs them. It also reports the
// memory of every live texture (its own, glyph atlases, render targets).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Bytes held by the live textures, and the largest of them (by CPU and GPU bytes).
struct TextureMemory {
    struct Entry {
        std::string path;  // "" for textures made in code
        int width = 0;
        int height = 0;
        std::size_t bytes = 0;  // CPU and GPU
    };
    std::size_t textureCount = 0;
    std::size_t cpuBytes = 0;
    std::size_t gpuBytes = 0;
    std::vector<Entry> largest;  // largest first
};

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
    // Keeps a texture made from data (an image embedded in a file) under `key`, a name
    // no file path can take ("<file>#<what>"), so that it is decoded once and shared like
    // a file's texture until unused. getTextureForKey(key) finds it again.
    void addTexture(const std::string& key, Texture2D* texture);
    // Drops textures that only the cache still holds (and the shared texture atlases
    // nothing uses); removeAllTextures drops every atlas too.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t size() const { return textures.size(); }

    // Memory of every live texture, with the `largestCount` largest.
    static TextureMemory getMemoryUsage(std::size_t largestCount = 5);

private:
    // The texture of the compressed file beside a PNG, in the best format the GL takes;
    // null when there is none (a broken one is logged once and the PNG used).
    Texture2D* addCompressedBeside(const std::string& fullPath);

    std::unordered_map<std::string, Ref<Texture2D>> textures;  // by resolved full path
    std::unordered_map<std::string, bool> reportedMissing;  // names as asked; always true
    std::unordered_set<std::string> brokenFiles;  // resolved paths that could not be decoded
};

}  // namespace engine
