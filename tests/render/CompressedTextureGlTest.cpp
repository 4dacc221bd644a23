// Block-compressed textures on the GPU: an ASTC texture draws its colour through the
// standard sprite program at every level of its chain, and --stats counts its bytes as
// they lie on the GPU.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Ref.h"
#include "engine/render/KtxImage.h"
#include "engine/scene/Sprite.h"
#include "render/SceneGl.h"

namespace engine::test {
namespace {

// An ASTC 4x4 block of one colour (a void-extent block: 16-bit channels).
std::vector<uint8_t> solidBlocks(int width, int height, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t c : {r, g, b, a}) {
        block.push_back(uint8_t(c & 0xFF));
        block.push_back(uint8_t(c >> 8));
    }
    std::vector<uint8_t> level;
    for (std::size_t i = 0; i < compressedLevelBytes(width, height) / 16; ++i) level.insert(level.end(), block.begin(), block.end());
    return level;
}

using CompressedTextureGlTest = SceneGlTest;

TEST_F(CompressedTextureGlTest, AnAstcTextureDrawsItsColourFromEveryLevel) {
    const auto& formats = supportedCompressedFormats();
    if (std::find(formats.begin(), formats.end(), CompressedFormat::Astc4x4) == formats.end()) {
        GTEST_SKIP() << "this GL does not sample ASTC";
    }
    CompressedImage image;
    image.width = 32;
    image.height = 32;
    // Level 0 red, the smaller levels green: drawn small, the sprite shows green.
    image.levels.push_back(solidBlocks(32, 32, 0xFFFF, 0, 0, 0xFFFF));
    for (int side = 16; side >= 1; side /= 2) image.levels.push_back(solidBlocks(side, side, 0, 0xFFFF, 0, 0xFFFF));
    Ref<Texture2D> texture(Texture2D::createWithCompressed(std::move(image), "solid.png", "solid.astc.ktx"));
    ASSERT_TRUE(texture);
    texture->setSampler(SamplerSettings::trilinear());

    Ref<Sprite> large(Sprite::createWithTexture(texture.get()));
    large->setAnchorPoint(Vec2(0, 0));
    Ref<Sprite> small(Sprite::createWithTexture(texture.get()));
    small->setAnchorPoint(Vec2(0, 0));
    small->setPosition(64, 0);
    small->setScale(0.125f);  // 4 pixels for 32 texels
    Ref<Node> both(Node::create());
    both->addChild(large.get());
    both->addChild(small.get());
    drawFrame(both.get());

    EXPECT_TRUE(colourNear(pixel(10, 50), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(colourNear(pixel(65, 62), Color4B(0, 255, 0, 255)));
    EXPECT_EQ(texture->getGpuBytes(), std::size_t(64 + 16 + 4 + 1 + 1 + 1) * 16);
    // Nothing can give the levels again: the CPU copy stays.
    EXPECT_FALSE(texture->getCompressedImage().empty());
}

}  // namespace
}  // namespace engine::test
