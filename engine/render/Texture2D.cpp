// Texture2D: pixel size, CPU pixels until upload, and the backend's handle.
#include "engine/render/Texture2D.h"

#include <cassert>
#include <utility>

#include "engine/render/ContentScale.h"

namespace engine {

namespace {
Texture2D::ReleaseHook releaseHook = nullptr;
}

Texture2D* Texture2D::createWithImage(Image image, std::string path) {
    if (image.empty()) {
        return nullptr;
    }
    assert(image.pixels.size() == std::size_t(image.width) * std::size_t(image.height) * 4);
    auto* texture = new Texture2D();
    texture->width = image.width;
    texture->height = image.height;
    texture->path = std::move(path);
    texture->image = std::move(image);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createRenderTarget(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        return nullptr;
    }
    auto* texture = new Texture2D();
    texture->width = pixelsWide;
    texture->height = pixelsHigh;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() {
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
}

void Texture2D::setReleaseHook(ReleaseHook hook) { releaseHook = hook; }

Texture2D::ReleaseHook Texture2D::getReleaseHook() { return releaseHook; }

}  // namespace engine
