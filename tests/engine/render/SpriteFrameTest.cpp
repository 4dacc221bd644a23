// SpriteFrame: pixel values, their conversion to points, and the texture coordinates of
// plain and rotated frames.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/render/ContentScale.h"
#include "engine/render/SpriteFrame.h"
#include "TextureTestSupport.h"

namespace engine {
namespace {

Ref<Texture2D> makeTexture(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels = texturetests::solidPixels(width, height, {255, 255, 255, 255});
    Ref<Texture2D> texture(Texture2D::createWithImage(std::move(image)));
    AutoreleasePool::getInstance().drain();
    return texture;
}

void expectPoint(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

TEST(SpriteFrame, PointValuesArePixelsDividedByTheContentScale) {
    Ref<Texture2D> texture = makeTexture(128, 64);
    Ref<SpriteFrame> frame(SpriteFrame::create(texture.get(), Rect(3, 6, 30, 12), false,
                                               Vec2(-1.5f, 3), Size(36, 18)));
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(frame->getTexture(), texture.get());
    EXPECT_EQ(frame->getRectInPixels(), Rect(3, 6, 30, 12));
    EXPECT_EQ(frame->getRect(), Rect(3, 6, 30, 12));

    setContentScaleFactor(1.0f / 3.0f);
    const Rect rect = frame->getRect();
    expectPoint(rect.origin, {9, 18});
    expectPoint({rect.size.width, rect.size.height}, {90, 36});
    expectPoint(frame->getOffset(), {-4.5f, 9});
    expectPoint({frame->getOriginalSize().width, frame->getOriginalSize().height}, {108, 54});
    // Pixel values stay as the sheet gave them.
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(-1.5f, 3));
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(36, 18));
    setContentScaleFactor(1.0f);
}

TEST(SpriteFrame, UntrimmedFrameTakesItsRectangleAsOriginalSize) {
    Ref<Texture2D> texture = makeTexture(16, 16);
    SpriteFrame* frame = SpriteFrame::create(texture.get(), Rect(0, 0, 5, 7));
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(5, 7));
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2());
    EXPECT_FALSE(frame->isRotated());
    AutoreleasePool::getInstance().drain();
}

TEST(SpriteFrame, TexCoordsFollowTheImageCornersInTheTexture) {
    Ref<Texture2D> texture = makeTexture(100, 50);
    // Order of the corners: top-left, bottom-left, top-right, bottom-right of the image.
    SpriteFrame* plain = SpriteFrame::create(texture.get(), Rect(10, 5, 20, 40));
    const auto p = plain->getTexCoords();
    expectPoint(p[0], {0.1f, 0.1f});
    expectPoint(p[1], {0.1f, 0.9f});
    expectPoint(p[2], {0.3f, 0.1f});
    expectPoint(p[3], {0.3f, 0.9f});

    // A 20x40 image turned clockwise occupies 40x20 pixels from (10, 5): its top-left
    // corner is at the region's top-right.
    SpriteFrame* rotated = SpriteFrame::create(texture.get(), Rect(10, 5, 20, 40), true);
    EXPECT_EQ(rotated->getRegionInPixels(), Rect(10, 5, 40, 20));
    const auto r = rotated->getTexCoords();
    expectPoint(r[0], {0.5f, 0.1f});
    expectPoint(r[1], {0.1f, 0.1f});
    expectPoint(r[2], {0.5f, 0.5f});
    expectPoint(r[3], {0.1f, 0.5f});
    AutoreleasePool::getInstance().drain();
}

// The pixel of the texture just inside the region at a corner's texture coordinate.
Color4B texelAtCorner(const Texture2D& texture, const Rect& region, Vec2 uv) {
    int x = int(uv.x * float(texture.getPixelsWide()) + 0.5f);
    int y = int(uv.y * float(texture.getPixelsHigh()) + 0.5f);
    if (x == int(region.getMaxX())) --x;
    if (y == int(region.getMaxY())) --y;
    const std::size_t i = (std::size_t(y) * std::size_t(texture.getPixelsWide()) + std::size_t(x)) * 4;
    const std::vector<uint8_t>& p = texture.getImage().pixels;
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

// A 2x3 image with four distinct corners, stored turned clockwise in a 3x2 texture as a
// sheet packer writes it: the corners must come back where the image has them.
TEST(SpriteFrame, RotatedFrameShowsTheImageCornersWhereTheyBelong) {
    const int w = 2;
    const int h = 3;
    auto original = [](int x, int y) { return Color4B(uint8_t(10 + x), uint8_t(20 + y), 0, 255); };
    Image stored;
    stored.width = h;
    stored.height = w;
    for (int y = 0; y < stored.height; ++y) {
        for (int x = 0; x < stored.width; ++x) {
            // Turning clockwise moves the image's pixel (y, h - 1 - x) to (x, y).
            const Color4B c = original(y, h - 1 - x);
            stored.pixels.insert(stored.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    Ref<Texture2D> texture(Texture2D::createWithImage(std::move(stored)));
    Ref<SpriteFrame> frame(SpriteFrame::create(texture.get(), Rect(0, 0, float(w), float(h)), true));
    AutoreleasePool::getInstance().drain();

    const auto uv = frame->getTexCoords();
    const Rect region = frame->getRegionInPixels();
    EXPECT_EQ(texelAtCorner(*texture, region, uv[0]), original(0, 0));          // top-left
    EXPECT_EQ(texelAtCorner(*texture, region, uv[1]), original(0, h - 1));      // bottom-left
    EXPECT_EQ(texelAtCorner(*texture, region, uv[2]), original(w - 1, 0));      // top-right
    EXPECT_EQ(texelAtCorner(*texture, region, uv[3]), original(w - 1, h - 1));  // bottom-right
}

}  // namespace
}  // namespace engine
