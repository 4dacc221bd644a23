// Texture2D: pixel size, CPU pixels until upload (or for good), and the backend's handle.
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/ContentScale.h"

namespace engine {

namespace {
// Keeps a texture's size and format, its pixels on the CPU and the handle of its GPU copy. A
// texture starts from an image, from compressed data or, as a render target, from a size alone.
// dropImage frees the CPU pixels and reloadImage brings them back from their source, accepting
// only data that matches the recorded size and format. Constructor and destructor keep the set of
// live textures that forEachLive walks, and the destructor passes a set handle to the release
// hook, which is shared by all textures.
Texture2D::ReleaseHook releaseHook = nullptr;

// Never destroyed: textures released during static destruction still leave it.
std::unordered_set<const Texture2D*>& liveTextures() {
    static auto* live = new std::unordered_set<const Texture2D*>();
    return *live;
}
}  // namespace

Texture2D::Texture2D() { liveTextures().insert(this); }

Texture2D* Texture2D::createWithImage(Image image, std::string path) {
    if (image.empty()) {
        return nullptr;
    }
    assert(image.pixels.size() == image.byteSize());
    return Factory::make<Texture2D>([&](Texture2D& texture) {
        // Size and format are copied before the image is moved from below; later they are what
        // reloadImage compares with.
        texture.width = image.width;
        texture.height = image.height;
        texture.format = image.format;
        texture.path = std::move(path);
        texture.image = std::move(image);
        return true;
    });
}

Texture2D* Texture2D::createWithCompressed(CompressedImage image, std::string path, std::string compressedFile) {
    if (image.empty() || image.width <= 0 || image.height <= 0) return nullptr;
    return Factory::make<Texture2D>([&](Texture2D& texture) {
        texture.width = image.width;
        texture.height = image.height;
        texture.compressed = true;
        // Two files matter here: `path` is the PNG that fallBackToImage decodes, `compressedFile`
        // the one reloadImage reads.
        texture.path = std::move(path);
        texture.compressedFile = std::move(compressedFile);
        texture.compressedImage = std::move(image);
        return true;
    });
}

// Turns a compressed texture into a plain one by decoding the PNG at `path`. Everything that can
// fail comes first, so on false the texture is still the compressed one it was.
bool Texture2D::fallBackToImage() {
    if (!compressed || path.empty()) return false;
    const FileRead read = FileUtils::getInstance().readFullPath(path, FileUtils::kMaxDataBytes);
    if (!read.ok()) return false;
    Image decoded = Image::decodePng(reinterpret_cast<const uint8_t*>(read.contents.data()), read.contents.size(), path);
    // The size must agree, as frames hold their rectangles in this texture's pixels.
    if (decoded.empty() || decoded.width != width || decoded.height != height) return false;
    // From here on reloadImage takes its branch for plain images.
    compressed = false;
    compressedImage = {};
    compressedFile.clear();
    format = decoded.format;
    image = std::move(decoded);
    return true;
}

std::size_t Texture2D::getCpuBytes() const {
    // Capacity rather than size, because reserved memory is occupied too.
    std::size_t bytes = image.pixels.capacity() + compressedImage.alphaBlocks.capacity();
    for (const std::vector<uint8_t>& level : compressedImage.levels) bytes += level.capacity();
    return bytes;
}

// Has neither pixels nor a path, so its contents live only on the GPU side.
Texture2D* Texture2D::createRenderTarget(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        return nullptr;
    }
    return Factory::make<Texture2D>([&](Texture2D& texture) {
        texture.width = pixelsWide;
        texture.height = pixelsHigh;
        return true;
    });
}

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    // Handle 0 means that there is no backend texture, so nothing is to be released.
    if (backendHandle != 0 && releaseHook != nullptr) {
        releaseHook(backendHandle);
    }
}

Size Texture2D::getContentSize() const {
    const float scale = getContentScaleFactor();
    return {float(width) / scale, float(height) / scale};
}

void Texture2D::dropImage() {
    // Assigning an empty image frees the pixel memory (clear() would keep the capacity).
    image = Image();
    // Only the data goes. The format in `compressedImage` must stay, since reloadImage compares
    // the file it reads with it; resetting the whole struct would lose it.
    compressedImage.levels = {};
    compressedImage.alphaBlocks = {};
}

// True means that CPU pixels are present, be it because they were never dropped or because they
// were read again. New data is stored only after its checks, so a failure leaves the texture
// without pixels but otherwise as it was.
bool Texture2D::reloadImage() {
    if (compressed) {
        if (!compressedImage.empty()) return true;
        if (!reloadableFromFile || compressedFile.empty()) return false;
        const FileRead read = FileUtils::getInstance().readFullPath(compressedFile, FileUtils::kMaxDataBytes);
        if (!read.ok()) {
            androidLog(LogPriority::Warn, "engine", "texture: '" + compressedFile + "' " + read.problem);
            return false;
        }
        CompressedImage loaded;
        std::string problem;
        if (!readKtx(reinterpret_cast<const uint8_t*>(read.contents.data()), read.contents.size(), loaded, &problem)) {
            androidLog(LogPriority::Warn, "engine", "texture: '" + compressedFile + "' " + problem);
            return false;
        }
        if (loaded.width != width || loaded.height != height || loaded.format != compressedImage.format) return false;
        compressedImage = std::move(loaded);
        return true;
    }
    if (!image.empty()) return true;
    // A source function takes precedence over the file: if what it makes does not match, the
    // reload fails and `path` is not tried.
    if (imageSource) {
        Image made = imageSource();
        if (made.empty() || made.width != width || made.height != height || made.format != format) return false;
        image = std::move(made);
        return true;
    }
    if (!reloadableFromFile || path.empty()) return false;
    // Through FileUtils: the file may lie in the resource archive.
    const FileRead read = FileUtils::getInstance().readFullPath(path, FileUtils::kMaxDataBytes);
    if (!read.ok()) {
        androidLog(LogPriority::Warn, "engine", "texture: '" + path + "' " + read.problem);
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.contents.data());
    Image decoded = Image::decodePng(bytes, read.contents.size(), path);
    // The file may have changed since: only the same picture size fits this texture.
    if (decoded.empty() || decoded.width != width || decoded.height != height || decoded.format != format) {
        return false;
    }
    image = std::move(decoded);
    return true;
}

void Texture2D::setBackendHandle(uint64_t handle) {
    // Another handle means another GPU texture, so the byte count and the mipmap mark of the
    // former one no longer hold. Setting the same handle again keeps both.
    if (handle != backendHandle) {
        gpuBytes = 0;
        mipmapsBuilt = false;
    }
    backendHandle = handle;
}

void Texture2D::markRowsChanged(int firstRow, int rowCount) {
    // Rows outside the texture are cut off: with height 100, first row -5 and count 20 give 0 to
    // 15, the end being exclusive. The lower bound `begin` in the next clamp makes a negative
    // count an empty range.
    const int begin = std::clamp(firstRow, 0, height);
    const int end = std::clamp(firstRow + rowCount, begin, height);
    if (begin == end) return;
    if (!hasChangedRows()) {
        changedBegin = begin;
        changedEnd = end;
        return;
    }
    // One range covers all changes, including untouched rows between them: 0 to 15 followed by 90
    // to 100 becomes 0 to 100.
    changedBegin = std::min(changedBegin, begin);
    changedEnd = std::max(changedEnd, end);
}

// `visit` must not create or destroy textures: both change the set being walked and can invalidate
// the loop's iterator.
void Texture2D::forEachLive(const std::function<void(const Texture2D&)>& visit) {
    for (const Texture2D* texture : liveTextures()) visit(*texture);
}

// Replaces the hook for all textures, also those already alive; with null, destructors release no
// handles.
void Texture2D::setReleaseHook(ReleaseHook hook) { releaseHook = hook; }

Texture2D::ReleaseHook Texture2D::getReleaseHook() { return releaseHook; }

}  // namespace engine
