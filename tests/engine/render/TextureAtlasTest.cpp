// TextureAtlas: cells on the alignment grid, gutters filled by each image's wraps,
// missing images left out with one log line, sharing, dropping and packing again.
#include <gtest/gtest.h>

#include "engine/core/Plist.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/TextureAtlas.h"
#include "TextureTestSupport.h"

namespace engine {
namespace {

using TextureAtlasTest = texturetests::TempResourceRoot;

// Opaque texel (x, y) of the test images: every texel its own colour.
Color4B texel(int x, int y, int image) { return {uint8_t(10 + 40 * x), uint8_t(10 + 60 * y), uint8_t(100 * image), 255}; }

Color4B atlasTexel(const Image& atlas, int x, int y) {
    const uint8_t* p = atlas.pixels.data() + (std::size_t(y) * std::size_t(atlas.width) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class TextureAtlasFiles : public TextureAtlasTest {
protected:
    // A 3x2 image whose texels are texel(x, y, image).
    void writePattern(const std::string& name, int image) const {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const Color4B c = texel(x, y, image);
                pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
            }
        }
        const std::vector<uint8_t> png = Image::encodePng(3, 2, pixels.data());
        writeFile(name, std::string(png.begin(), png.end()));
    }
    void TearDown() override {
        TextureAtlas::removeAll();
        TextureAtlasTest::TearDown();
    }
};

TEST_F(TextureAtlasFiles, GuttersSampleAsEachImagesWrapAndCellsSitOnTheGrid) {
    writePattern("a.png", 0);
    writePattern("b.png", 1);
    Ref<TextureAtlas> atlas(TextureAtlas::create(
        "test", {{"a.png", TextureWrap::Repeat, TextureWrap::MirroredRepeat}, {"b.png", TextureWrap::Clamp, TextureWrap::Repeat}}));
    ASSERT_TRUE(atlas);
    const Image& pixels = atlas->getTexture()->getImage();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.width % TextureAtlas::kAlignment, 0);
    EXPECT_EQ(pixels.height % TextureAtlas::kAlignment, 0);
    EXPECT_EQ(atlas->getTexture()->getSampler(), SamplerSettings::trilinear());

    // Per image: where a texel outside it (cell coordinates) must come from.
    struct Case {
        const char* image;
        int index;
        int x, y;          // outside (or inside) the 3x2 image
        int fromX, fromY;  // the texel the wraps give
    };
    const int g = TextureAtlas::kGutter;
    const std::vector<Case> cases = {
        // a: repeat across, mirrored down.
        {"a.png", 0, -1, 0, 2, 0},
        {"a.png", 0, 3, 1, 0, 1},
        {"a.png", 0, -g, 0, 1, 0},       // -32 wraps to 1
        {"a.png", 0, 0, -1, 0, 0},       // mirrored: the edge row first
        {"a.png", 0, 0, -2, 0, 1},
        {"a.png", 0, 1, 2, 1, 1},
        {"a.png", 0, 1, 3, 1, 0},
        {"a.png", 0, -1, -1, 2, 0},      // a corner takes both axes' wraps
        {"a.png", 0, 2 + g, 1 + g, 1, 1},
        // b: clamp across (mirrored fill: the edge texel first), repeat down.
        {"b.png", 1, -1, 0, 0, 0},
        {"b.png", 1, -2, 1, 1, 1},
        {"b.png", 1, 3, 0, 2, 0},
        {"b.png", 1, 0, 2, 0, 0},
        {"b.png", 1, 0, -1, 0, 1},
        {"b.png", 1, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const TextureAtlas::Cell* cell = atlas->findCell(c.image);
        ASSERT_NE(cell, nullptr);
        const Rect r = cell->frame->getRectInPixels();
        EXPECT_EQ(int(r.origin.x) % TextureAtlas::kAlignment, 0);
        EXPECT_EQ(int(r.origin.y) % TextureAtlas::kAlignment, 0);
        EXPECT_EQ(r.size, Size(3, 2));
        const Color4B got = atlasTexel(pixels, int(r.origin.x) + c.x, int(r.origin.y) + c.y);
        const Color4B want = texel(c.fromX, c.fromY, c.index);
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
    }
    // The cells and their gutters do not overlap.
    const Rect a = atlas->findCell("a.png")->frame->getRectInPixels();
    const Rect b = atlas->findCell("b.png")->frame->getRectInPixels();
    const auto padded = [g](Rect r) { return Rect(r.origin.x - g, r.origin.y - g, r.size.width + 2 * g, r.size.height + 2 * g); };
    EXPECT_FALSE(padded(a).intersectsRect(padded(b)));
}

TEST_F(TextureAtlasFiles, AMissingOrBrokenImageIsLoggedByNameAndLeftOut) {
    writePattern("a.png", 0);
    writeFile("broken.png", "\x89PNG\r\n\x1a\nnot a png body");
    LogCapture log;
    Ref<TextureAtlas> atlas(TextureAtlas::create("test", {{"missing.png"}, {"a.png"}, {"broken.png"}}));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getCells().size(), 1u);
    EXPECT_NE(atlas->findCell("a.png"), nullptr);
    EXPECT_EQ(atlas->findCell("missing.png"), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("missing.png"), 1);
    EXPECT_EQ(log.count("broken.png"), 1);

    LogCapture none;
    EXPECT_EQ(TextureAtlas::create("test", {{"missing.png"}}), nullptr);
    EXPECT_EQ(none.count("missing.png"), 1);
}

TEST_F(TextureAtlasFiles, OneSharedAtlasPerImageSetUntilNothingUsesIt) {
    writePattern("a.png", 0);
    const std::vector<TextureAtlas::Entry> entries = {{"a.png", TextureWrap::Repeat, TextureWrap::Repeat}};
    TextureAtlas* atlas = TextureAtlas::getShared("test", entries);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(TextureAtlas::getShared("test", entries), atlas);
    {
        LogCapture log;  // a set that failed is not tried (nor logged) again
        EXPECT_EQ(TextureAtlas::getShared("test", {{"missing.png"}}), nullptr);
        EXPECT_EQ(TextureAtlas::getShared("test", {{"missing.png"}}), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    AutoreleasePool::getInstance().drain();

    Ref<SpriteFrame> held(atlas->findCell("a.png")->frame);
    TextureCache::getInstance().removeUnusedTextures();
    EXPECT_EQ(TextureAtlas::getShared("test", entries), atlas) << "a frame in use keeps it";
    held = nullptr;
    TextureCache::getInstance().removeUnusedTextures();
    EXPECT_EQ(TextureAtlas::sharedCount(), 1u) << "only the failed set is remembered";
    TextureCache::getInstance().removeAllTextures();
    EXPECT_EQ(TextureAtlas::sharedCount(), 0u);
}

// A cell of a wholly opaque image hides what lies under it; one texel short of opaque and
// it hides nothing.
TEST_F(TextureAtlasFiles, OnlyCellsOfWhollyOpaqueImagesAreOpaque) {
    writePattern("solid.png", 0);
    std::vector<uint8_t> pixels(3 * 2 * 4, 255);
    pixels[4 * 4 + 3] = 254;
    const std::vector<uint8_t> png = Image::encodePng(3, 2, pixels.data());
    writeFile("almost.png", std::string(png.begin(), png.end()));
    Ref<TextureAtlas> atlas(TextureAtlas::create("test", {{"solid.png"}, {"almost.png"}}));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->findCell("solid.png")->frame->getOpaqueRect(), Rect(0, 0, 3, 2));
    EXPECT_EQ(atlas->findCell("almost.png")->frame->getOpaqueRect(), Rect());
}

TEST_F(TextureAtlasFiles, ADroppedCopyIsPackedAgainFromTheFiles) {
    writePattern("a.png", 0);
    writePattern("b.png", 1);
    Ref<TextureAtlas> atlas(TextureAtlas::create("test", {{"a.png"}, {"b.png", TextureWrap::Repeat, TextureWrap::Repeat}}));
    ASSERT_TRUE(atlas);
    Texture2D* texture = atlas->getTexture();
    const std::vector<uint8_t> packed = texture->getImage().pixels;
    EXPECT_TRUE(texture->canReloadImage());
    texture->dropImage();
    EXPECT_EQ(texture->getCpuBytes(), 0u);
    ASSERT_TRUE(texture->reloadImage());
    EXPECT_EQ(texture->getImage().pixels, packed);

    // A file of another size no longer fits the layout: no pixels rather than wrong ones.
    texture->dropImage();
    writePng("a.png", 5, 5);
    EXPECT_FALSE(texture->reloadImage());
}

// The build packs an atlas ahead: the game takes it for the same images and wraps (its
// texture through the cache, so compressed where the GL can), with the cells where
// packing puts them, and packs the images itself for any other set.
TEST_F(TextureAtlasFiles, APrebuiltAtlasStandsInForTheSameImagesAndWraps) {
    writePattern("tiles/a.png", 0);
    writePattern("tiles/b.png", 1);
    const std::vector<TextureAtlas::Entry> entries = {{"tiles/a.png"}, {"tiles/b.png", TextureWrap::Repeat, TextureWrap::Repeat}};
    Ref<TextureAtlas> packed(TextureAtlas::create("tiles", entries));
    ASSERT_TRUE(packed);
    const std::vector<uint8_t> png = Image::encodePng(packed->getTexture()->getPixelsWide(),
                                                      packed->getTexture()->getPixelsHigh(),
                                                      packed->getTexture()->getImage().pixels.data());
    writeFile("tiles.atlas.png", std::string(png.begin(), png.end()));  // opaque: straight is premultiplied
    writeFile(TextureAtlas::prebuiltFileName("tiles"), plist::write(Value(packed->describe("tiles.atlas.png"))));

    TextureAtlas* shared = TextureAtlas::getShared("tiles", entries);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->getTexture()->getPath().ends_with("tiles.atlas.png"));
    EXPECT_EQ(shared->getTexture()->getImage().pixels, packed->getTexture()->getImage().pixels);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(shared->getCells()[i].frame->getRectInPixels(), packed->getCells()[i].frame->getRectInPixels());
        EXPECT_EQ(shared->getCells()[i].wrapS, entries[i].wrapS);
        // The images are opaque: so is each whole cell, in the file as when packed.
        EXPECT_EQ(shared->getCells()[i].frame->getOpaqueRect(), Rect(0, 0, 3, 2));
    }
    EXPECT_EQ(shared->getTexture()->getSampler(), SamplerSettings::trilinear());

    // Other wraps: packed here.
    TextureAtlas* other = TextureAtlas::getShared("tiles", {{"tiles/a.png"}, {"tiles/b.png"}});
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getTexture()->getPath(), "tiles");
    // Unused, it goes with the cache's textures.
    AutoreleasePool::getInstance().drain();
    TextureCache::getInstance().removeUnusedTextures();
    EXPECT_EQ(TextureAtlas::sharedCount(), 0u);
}

}  // namespace
}  // namespace engine
