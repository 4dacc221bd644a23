/*
 * Sets up the global engine state around each test and clears it again. The fixture owns the
 * clock, view and renderer and lends out raw pointers, so teardown must detach them before they
 * die. Tests then drive time by hand through stepFrames.
 */
#include "support/EngineFixture.h"

#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullBackend.h"

namespace testing_support {

void EngineFixture::SetUp() {
    engine::Director::getInstance().reset();
    // The root is empty when the temporary directory could not be made; the test body is then
    // skipped, though TearDown still runs.
    ASSERT_FALSE(resourceRoot.empty());
    std::filesystem::create_directories(resourceRoot / "writable");
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resourceRoot.string());
    files.setSearchPaths({});
    files.setWritablePath((resourceRoot / "writable").string() + "/");
    engine::setClock(&clock);

    view.reset(engine::GLView::create("test"));
    view->setFrameSize(1920, 1080);
    view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
    engine::Director::getInstance().setOpenGLView(view.get());
    renderer = std::make_unique<engine::Renderer>(std::make_unique<engine::NullBackend>());
    engine::Director::getInstance().setRenderer(renderer.get());
}

void EngineFixture::TearDown() {
    // The director goes first, while the renderer and view it was given still exist.
    engine::Director::getInstance().reset();
    engine::SpriteFrameCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::getInstance().drain();
    renderer.reset();
    view = nullptr;
    engine::setClock(nullptr);
}

void EngineFixture::stepFrames(int count, float dt) {
    for (int i = 0; i < count; ++i) {
        // Time moves before the frame, so code reading the clock sees this frame's time.
        clock.advanceSeconds(dt);
        engine::Director::getInstance().stepFrame(dt);
    }
}

void EngineFixture::writeResource(const std::string& relativePath, const std::string& contents) {
    resourceDir.write(relativePath, contents);
}

void EngineFixture::writePng(const std::string& relativePath, int width, int height) {
    // Four equal bytes a pixel: 2 by 3 gives 24.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
    const std::vector<uint8_t> png = engine::Image::encodePng(width, height, pixels.data());
    writeResource(relativePath, std::string(png.begin(), png.end()));
}

}  // namespace testing_support
