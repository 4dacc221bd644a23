// The SDL window surface, opened on SDL's offscreen video driver so that it runs
// without a display: refused by default (a window nobody sees), drawable when allowed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/host/gl/SdlWindowSurface.h"
#include "render/HeadlessGl.h"

namespace engine::test {
namespace {

class SdlWindowSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL terminates its EGL display when its video quits, and Mesa then unloads its
        // driver, whose own start-up allocations LeakSanitizer reports as leaks. A
        // headless surface keeps the driver loaded for the process (its display is never
        // terminated).
        HeadlessEglSurface::create(1, 1, GLContextAttrs{}, nullptr);
    }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

TEST_F(SdlWindowSurfaceTest, AWindowNobodyCanSeeIsRefused) {
    std::string reason;
    EXPECT_EQ(SdlWindowSurface::create(WindowOptions{}, &reason), nullptr);
    EXPECT_NE(reason.find("only its offscreen video driver"), std::string::npos) << reason;
}

TEST_F(SdlWindowSurfaceTest, DrawsIntoTheDefaultFramebufferOfItsDrawableSize) {
    WindowOptions options;
    options.width = 48;
    options.height = 32;
    options.vsync = false;
    options.allowHeadlessDriver = true;
    std::string reason;
    auto window = SdlWindowSurface::create(options, &reason);
    if (!window) PEBBLE_NO_GL("SDL GLES 3 window", reason);
    EXPECT_EQ(window->getFrameFramebuffer(), 0u);
    auto backend = Gles3Backend::create(std::move(window), &reason);
    ASSERT_NE(backend, nullptr) << reason;

    // The renderer's size request does not resize a window.
    backend->beginFrame(100, 100);
    EXPECT_EQ(backend->getFrameWidth(), 48);
    EXPECT_EQ(backend->getFrameHeight(), 32);
    backend->clear({0, 0, 1, 1}, true, true);
    QuadMesh mesh;
    mesh.add({0, 16, 48, 32, {255, 0, 0, 255}});
    backend->draw(mesh.batch(pixelProjection(48, 32)));
    Color4B top;
    Color4B bottom;
    backend->setBeforePresent([&] {
        uint8_t rgba[8];
        ASSERT_TRUE(backend->readPixels(10, 0, 1, 1, rgba));
        ASSERT_TRUE(backend->readPixels(10, 31, 1, 1, rgba + 4));
        top = {rgba[0], rgba[1], rgba[2], rgba[3]};
        bottom = {rgba[4], rgba[5], rgba[6], rgba[7]};
    });
    backend->endFrame();
    EXPECT_TRUE(colourNear(top, {255, 0, 0, 255}));
    EXPECT_TRUE(colourNear(bottom, {0, 0, 255, 255}));
}

}  // namespace
}  // namespace engine::test
