// TextureCache: resolves image names, decodes them once and shares the textures.
#include "engine/render/TextureCache.h"

#include <algorithm>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/KtxImage.h"
#include "engine/render/TextureAtlas.h"

namespace engine {

// Keeps textures by key, the full path for those read from files, so that asking again decodes
// nothing, and remembers failures so that they are not tried again until removeAllTextures.
// addImage resolves a name and passes it to addImageAtResolvedPath, which looks in the map, then
// among the broken files, then for a compressed file beside the image, and decodes the image last.
// reportedMissing holds names as they were asked for, while brokenFiles holds full paths, those of
// compressed files included.
TextureCache& TextureCache::getInstance() {
    static TextureCache instance;
    return instance;
}

Texture2D* TextureCache::addImage(std::string_view path) {
    const std::string key(path);
    // Asked before the name is resolved, so a repeated request for a bad name costs one lookup and
    // logs nothing.
    if (reportedMissing.count(key) != 0) {
        return nullptr;
    }
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    if (fullPath.empty()) {
        reportedMissing[key] = true;
        const char* why = FileUtils::isSafeRelativeName(path) ? "' not found" : "' refused";
        androidLog(LogPriority::Warn, "engine", "texture: image '" + key + why);
        return nullptr;
    }
    Texture2D* texture = addImageAtResolvedPath(fullPath);
    if (texture == nullptr) {
        // Marks the name as well as the path: the reason was already logged further down, and the
        // next request stops at the check above.
        reportedMissing[key] = true;
    }
    return texture;
}

Texture2D* TextureCache::addImageAtResolvedPath(const std::string& fullPath) {
    if (const auto it = textures.find(fullPath); it != textures.end()) {
        return it->second.get();
    }
    if (brokenFiles.count(fullPath) != 0) {
        return nullptr;
    }
    // Filed under the path of the image and not of the compressed file, so later requests for the
    // image find it whichever file was used.
    if (Texture2D* texture = addCompressedBeside(fullPath)) {
        textures.emplace(fullPath, Ref<Texture2D>(texture));
        return texture;
    }
    // Through FileUtils, which reads the file from disk or from the resource archive.
    const FileRead read = FileUtils::getInstance().readFullPath(fullPath, FileUtils::kMaxDataBytes);
    if (!read.ok()) {
        brokenFiles.insert(fullPath);
        androidLog(LogPriority::Warn, "engine", "texture: '" + fullPath + "' " + read.problem);
        return nullptr;
    }
    const std::string& bytes = read.contents;
    // The decoder logs its own line for a broken file.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // A failed decode gives an empty image, for which createWithImage returns null; the check
    // below covers both.
    Texture2D* texture = Texture2D::createWithImage(Image::decodePng(data, bytes.size(), fullPath), fullPath);
    if (texture == nullptr) {
        brokenFiles.insert(fullPath);
        return nullptr;
    }
    // Allowed because the texture's path is the full path of a file that was just decoded; it lets
    // the backend drop the CPU copy.
    texture->setReloadableFromFile(true);
    textures.emplace(fullPath, Ref<Texture2D>(texture));
    return texture;
}

// Replaces a texture already under this key; null is ignored. The texture is not marked as
// reloadable, since the key need not be a file.
void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (texture != nullptr) textures.insert_or_assign(key, Ref<Texture2D>(texture));
}

// Tries the formats in the order supportedCompressedFormats gives them; the first file that reads
// well wins. For a.png each candidate is the stem a with the suffix of the format.
Texture2D* TextureCache::addCompressedBeside(const std::string& fullPath) {
    if (!fullPath.ends_with(".png")) return nullptr;
    FileUtils& files = FileUtils::getInstance();
    const std::string stem = fullPath.substr(0, fullPath.size() - 4);
    for (CompressedFormat format : supportedCompressedFormats()) {
        const std::string path = stem + std::string(compressedFileSuffix(format));
        if (brokenFiles.count(path) != 0) continue;
        const FileRead read = files.readFullPath(path, FileUtils::kMaxDataBytes);
        // Having no such file is normal: it is neither logged nor remembered.
        if (read.status == FileRead::Status::Missing) continue;
        CompressedImage image;
        // Starts with the read error, and readKtx may put its own in. It stays empty when the file
        // is sound but holds another format, and the message below then says so.
        std::string problem = read.problem;
        if (read.ok() &&
            readKtx(reinterpret_cast<const uint8_t*>(read.contents.data()), read.contents.size(), image, &problem) &&
            image.format == format) {
            Texture2D* texture = Texture2D::createWithCompressed(std::move(image), fullPath, path);
            if (texture != nullptr) {
                texture->setReloadableFromFile(true);
                return texture;
            }
        }
        // The image itself still serves.
        brokenFiles.insert(path);
        androidLog(LogPriority::Warn, "engine",
                   "texture: '" + path + "' " + (problem.empty() ? "is not " + std::string(compressedFileSuffix(format)) : problem) +
                       "; the PNG is used");
    }
    return nullptr;
}

// Only looks and never loads. The text is tried as a key first, which finds textures from
// addTexture and full paths, then as a name to resolve.
Texture2D* TextureCache::getTextureForKey(std::string_view path) const {
    if (const auto it = textures.find(std::string(path)); it != textures.end()) {
        return it->second.get();
    }
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    const auto it = textures.find(fullPath);
    return it == textures.end() ? nullptr : it->second.get();
}

// Covers every live texture, including those this cache does not hold, such as packed atlases and
// render targets.
TextureMemory TextureCache::getMemoryUsage(std::size_t largestCount) {
    TextureMemory memory;
    Texture2D::forEachLive([&memory, largestCount](const Texture2D& texture) {
        ++memory.textureCount;
        memory.cpuBytes += texture.getCpuBytes();
        memory.gpuBytes += texture.getGpuBytes();
        if (largestCount == 0) return;
        // A compressed texture by the file whose levels the GPU holds.
        const std::string& path = texture.isCompressed() ? texture.getCompressedFile() : texture.getPath();
        TextureMemory::Entry entry{path, texture.getPixelsWide(), texture.getPixelsHigh(),
                                   texture.getCpuBytes() + texture.getGpuBytes()};
        auto& largest = memory.largest;
        // The list runs from largest to smallest, and an equal size goes after those already
        // there. With 900 and 500 listed and room for two, another 500 would land at index 2 and
        // is left out.
        const auto at = std::upper_bound(largest.begin(), largest.end(), entry.bytes,
                                         [](std::size_t bytes, const TextureMemory::Entry& e) { return bytes > e.bytes; });
        if (static_cast<std::size_t>(at - largest.begin()) >= largestCount) return;
        largest.insert(at, std::move(entry));
        if (largest.size() > largestCount) largest.pop_back();
    });
    return memory;
}

void TextureCache::removeUnusedTextures() {
    // Atlases go first: a prebuilt one and its frames hold references to a texture of this cache,
    // which would otherwise count as used in the loop below.
    TextureAtlas::removeUnused();
    for (auto it = textures.begin(); it != textures.end();) {
        // The cache's own Ref is the one reference left: nothing else uses the texture.
        if (it->second->getReferenceCount() == 1) {
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Clearing both failure records gives missing and broken files another chance. Textures referenced
// elsewhere stay alive, but a new request decodes the file anew.
void TextureCache::removeAllTextures() {
    TextureAtlas::removeAll();
    textures.clear();
    reportedMissing.clear();
    brokenFiles.clear();
}

}  // namespace engine
