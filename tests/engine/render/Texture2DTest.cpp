// Texture2D: sizes in pixels and points, CPU pixels until upload, render targets and the
// backend's release hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Texture2D.h"
#include "TextureTestSupport.h"

namespace engine {
namespace {

// Follows a Texture2D from creation to destruction: its sizes, the CPU copy of its pixels, and the
// hook that is told when an uploaded texture dies. The tests take textures from the factory
// functions, which leave them to the autorelease pool, so a texture without a Ref lives until the
// next drain. The content scale and the release hook are global, and a test that changes one puts
// it back.
Image solidImage(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = texturetests::solidPixels(width, height, {9, 8, 7, 255});
    return image;
}

TEST(Texture2D, KeepsPixelsUntilTheBackendDropsThem) {
    Ref<Texture2D> texture(Texture2D::createWithImage(solidImage(3, 2), "a.png"));
    AutoreleasePool::getInstance().drain();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_EQ(texture->getPath(), "a.png");
    // Four bytes per pixel: 3 x 2 x 4 = 24.
    EXPECT_EQ(texture->getImage().pixels.size(), 3u * 2u * 4u);
    EXPECT_EQ(texture->getImage().pixels[0], 9);

    texture->dropImage();
    EXPECT_TRUE(texture->getImage().empty());
    EXPECT_TRUE(texture->getImage().pixels.empty());
    // The size is kept apart from the pixels, so layout still works after the CPU copy is gone.
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getContentSize(), Size(3.0f, 2.0f));
}

TEST(Texture2D, EmptyImageGivesNoTexture) {
    EXPECT_EQ(Texture2D::createWithImage(Image{}), nullptr);
    Image noRows;
    noRows.width = 4;
    EXPECT_EQ(Texture2D::createWithImage(noRows), nullptr);
}

TEST(Texture2D, ContentSizeIsPixelsDividedByTheContentScale) {
    Ref<Texture2D> texture(Texture2D::createWithImage(solidImage(30, 60)));
    AutoreleasePool::getInstance().drain();
    struct Case {
        float scale;
        Size expected;
    };
    // Scales below 1 enlarge the size in points: 30 pixels at 2/3 give 45.
    for (const Case& c : {Case{1.0f, {30.0f, 60.0f}}, Case{1.0f / 3.0f, {90.0f, 180.0f}},
                          Case{2.0f / 3.0f, {45.0f, 90.0f}}}) {
        setContentScaleFactor(c.scale);
        EXPECT_FLOAT_EQ(texture->getContentSize().width, c.expected.width) << c.scale;
        EXPECT_FLOAT_EQ(texture->getContentSize().height, c.expected.height) << c.scale;
    }
    setContentScaleFactor(1.0f);
}

TEST(Texture2D, RenderTargetHasASizeButNoPixels) {
    Texture2D* target = Texture2D::createRenderTarget(64, 32);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getPixelsWide(), 64);
    EXPECT_EQ(target->getPixelsHigh(), 32);
    EXPECT_TRUE(target->getImage().empty());
    // A zero or negative side gives null instead of a texture.
    EXPECT_EQ(Texture2D::createRenderTarget(0, 32), nullptr);
    EXPECT_EQ(Texture2D::createRenderTarget(64, -1), nullptr);
    AutoreleasePool::getInstance().drain();
}

std::vector<uint64_t> releasedHandles;
void recordRelease(uint64_t handle) { releasedHandles.push_back(handle); }

TEST(Texture2D, DestroyingAnUploadedTextureCallsTheReleaseHook) {
    const Texture2D::ReleaseHook previous = Texture2D::getReleaseHook();
    Texture2D::setReleaseHook(recordRelease);
    releasedHandles.clear();

    // The pool still owns the new texture, so using the returned pointer is valid until the drain.
    Texture2D::createWithImage(solidImage(1, 1))->setBackendHandle(42);
    Texture2D::createRenderTarget(8, 8)->setBackendHandle(7);
    Texture2D::createWithImage(solidImage(1, 1));  // never uploaded
    // Destroys all three textures, and has to happen while recordRelease is still installed.
    AutoreleasePool::getInstance().drain();

    Texture2D::setReleaseHook(previous);
    // Sorting keeps the check independent of the order of destruction.
    std::sort(releasedHandles.begin(), releasedHandles.end());
    EXPECT_EQ(releasedHandles, (std::vector<uint64_t>{7, 42}));
}

}  // namespace
}  // namespace engine
