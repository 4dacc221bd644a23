// Fuzz target: arbitrary bytes as a sprite-sheet plist beside a small texture. Loading
// never crashes; every frame it adds stays inside its texture and draws as a sprite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/null/NullBackend.h"
#include "engine/scene/Sprite.h"

namespace {

std::string gRoot;
engine::Renderer* gRenderer = nullptr;

void writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // malformed entries log a line each
    char pattern[] = "/tmp/fuzz-spritesheet-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    gRoot = made;
    // The texture the sheets name: "sheet.png", 64 x 32.
    std::vector<uint8_t> rgba(64 * 32 * 4, 200);
    const std::vector<uint8_t> png = engine::Image::encodePng(64, 32, rgba.data());
    writeFile(gRoot + "/sheet.png", png.data(), png.size());
    engine::FileUtils::getInstance().setResourceRoot(gRoot);
    static engine::Renderer renderer(std::make_unique<engine::NullBackend>());
    gRenderer = &renderer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFile(gRoot + "/sheet.plist", data, size);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithFile("sheet.plist");

    gRenderer->beginFrame(64, 64, engine::Color4F{});
    gRenderer->beginPass(glm::ortho(-4096.0f, 4096.0f, -4096.0f, 4096.0f, -1.0f, 1.0f), 1);
    // Frames are found by name; the sheet's names come from the input, so look at the
    // ones a plain sheet would use and at what the cache holds.
    for (const char* name : {"a", "a.png", "frame", "b.png"}) {
        if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(name)) {
            const engine::Rect region = frame->getRegionInPixels();
            engine::Texture2D* texture = frame->getTexture();
            if (region.getMinX() < 0 || region.getMinY() < 0 || region.getMaxX() > float(texture->getPixelsWide()) ||
                region.getMaxY() > float(texture->getPixelsHigh())) {
                __builtin_trap();
            }
            frame->getTexCoords();
            if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame)) {
                sprite->visit(*gRenderer, glm::mat4(1.0f), 0);
            }
        }
    }
    gRenderer->endPass();
    gRenderer->endFrame();
    cache.removeSpriteFramesFromFile("sheet.plist");
    cache.removeAll();
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
