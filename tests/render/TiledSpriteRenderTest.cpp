// A tiled sprite from a texture atlas draws the pixels of a sprite whose lone texture
// repeats (and mirrors) by the GPU's wrap, at full size and minified through mipmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/TiledSprite.h"
#include "render/HeadlessGl.h"
#include "support/TempDir.h"

namespace engine::test {
namespace {

constexpr int kFrame = 96;
// Texel coordinates run 0 to 15, so a channel of coordinate * 16 peaks at 240 and fits a byte.
constexpr int kImage = 16;

class TiledSpriteRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        auto backend = makeHeadlessBackend(kFrame, kFrame, &reason);
        if (!backend) PEBBLE_NO_GL("headless OpenGL ES 3", reason);
        renderer = std::make_unique<Renderer>(std::move(backend));
        FileUtils& files = FileUtils::getInstance();
        // FileUtils is one instance shared by the whole process, so its root and search paths are
        // kept here for TearDown to put back.
        savedRoot = files.getResourceRoot();
        savedSearchPaths = files.getSearchPaths();
        files.setResourceRoot(dir.path().string());
        files.setSearchPaths({});
        // Every texel its own colour, so that a wrong texel anywhere shows.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kImage; ++y) {
            for (int x = 0; x < kImage; ++x) {
                // Red carries the column and green the row, which makes each pair unique; texel
                // (3, 2) becomes 48, 32 and (21 + 26) % 16 * 16 = 240.
                pixels.insert(pixels.end(), {uint8_t(x * 16), uint8_t(y * 16), uint8_t((x * 7 + y * 13) % 16 * 16), 255});
            }
        }
        const std::vector<uint8_t> png = Image::encodePng(kImage, kImage, pixels.data());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the test loads it.
        std::ofstream(dir.path() / "pattern.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                         std::streamsize(png.size()));
    }
    void TearDown() override {
        // The test's own Refs are gone by now; the references of the cache and the pool must go
        // too while the renderer still exists.
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().drain();
        renderer.reset();
        FileUtils::getInstance().setResourceRoot(savedRoot);
        FileUtils::getInstance().setSearchPaths(savedSearchPaths);
    }

    // Draws the node alone in a frame of its own and returns its RGBA bytes, 96 * 96 * 4 = 36864
    // of them, so two calls can be compared index by index.
    std::vector<uint8_t> drawn(Node* node) {
        renderer->beginFrame(kFrame, kFrame, {0, 0, 0, 1});
        renderer->beginPass(pixelProjection(kFrame, kFrame), 1);
        node->visit(*renderer, glm::mat4(1.0f), 0);
        renderer->endPass();
        renderer->endFrame();
        std::vector<uint8_t> pixels(std::size_t(kFrame) * kFrame * 4);
        EXPECT_TRUE(renderer->getBackend().readPixels(0, 0, kFrame, kFrame, pixels.data()));
        return pixels;
    }

    std::unique_ptr<Renderer> renderer;
    TempDir dir;
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(TiledSpriteRenderTest, MatchesTheLoneTexturesRepeatAtFullSizeAndMinified) {
    Texture2D* lone = TextureCache::getInstance().addImage("pattern.png");
    ASSERT_NE(lone, nullptr);
    // The same wrap pair goes to the atlas entry below; if the two differed, the images would too.
    lone->setSampler(SamplerSettings::trilinear(TextureWrap::Repeat, TextureWrap::MirroredRepeat));
    Ref<TextureAtlas> atlas(
        TextureAtlas::create("test", {{"pattern.png", TextureWrap::Repeat, TextureWrap::MirroredRepeat}}));
    ASSERT_TRUE(atlas);

    // A quarter tile in, several tiles across, at a fraction of a pixel.
    const Rect rect(4.0f, 6.0f, 5.5f * kImage, 5.25f * kImage);
    // The rect spans texels 4 to 92 across and 6 to 90 down, crossing the tile borders at 16, 32,
    // 48, 64 and 80 on both axes.
    Ref<Sprite> reference(Sprite::createWithTexture(lone, rect));
    Ref<TiledSprite> tiled(TiledSprite::createWithCell(atlas->getCells().front()));
    tiled->setTextureRect(rect);
    // The cast gives both list elements one type, which the braced list needs.
    for (Sprite* s : {reference.get(), static_cast<Sprite*>(tiled.get())}) {
        s->setAnchorPoint(Vec2(0, 0));
        // At full size the far edges land at 90.3 and 87.6, inside the 96 pixel frame, so nothing
        // is cut off.
        s->setPosition(2.3f, 3.6f);
    }
    // Scale 0.5 puts 2 texels on a pixel, which is mip level 1; 0.3 puts about 3.3, which blends
    // levels 1 and 2.
    for (const float scale : {1.0f, 0.5f, 0.3f}) {
        SCOPED_TRACE(scale);
        reference->setScale(scale);
        tiled->setScale(scale);
        const std::vector<uint8_t> want = drawn(reference.get());
        const std::vector<uint8_t> got = drawn(tiled.get());
        // The stats belong to the tiled sprite's frame because it was drawn last: all its repeats
        // must fit in one draw call.
        EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);
        int worst = 0;
        std::size_t off = 0;  // channels more than 2 apart
        for (std::size_t i = 0; i < want.size(); ++i) {
            const int d = std::abs(int(want[i]) - int(got[i]));
            worst = std::max(worst, d);
            if (d > 2) ++off;
        }
        EXPECT_LE(worst, 8);
        // Of 36864 channels at most 73 may be more than 2 apart, and by the check above none by
        // more than 8.
        EXPECT_LE(off, want.size() / 500);
    }
}

}  // namespace
}  // namespace engine::test
