// GlyphAtlas: bitmaps of mixed sizes stay apart and keep their pixels, a full page grows
// and then gives way to a new page, a full atlas refuses glyphs with one log line, only
// the rows a glyph changed are marked for upload, and atlases are shared by font path.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {
namespace {

// A bitmap whose every pixel says which glyph it belongs to.
std::vector<uint8_t> filled(int width, int height, uint8_t value) {
    return std::vector<uint8_t>(std::size_t(width) * std::size_t(height), value);
}

const GlyphAtlas::Glyph* add(GlyphAtlas& atlas, uint32_t index, int width, int height, int pixelSize = 20) {
    GlyphAtlas::Glyph metrics;
    metrics.width = width;
    metrics.height = height;
    metrics.left = 3;
    metrics.top = height - 2;
    const std::vector<uint8_t> pixels = filled(width, height, uint8_t(1 + index % 255));
    return atlas.insert({pixelSize, 0, index}, metrics, pixels.data(), width);
}

uint8_t pixelAt(const GlyphAtlas& atlas, int page, int x, int y) {
    return atlas.getPageTexture(page)->getImage().pixels[std::size_t(y) * std::size_t(atlas.getPageWidth(page)) +
                                                         std::size_t(x)];
}

// Every glyph lies inside its page, holds its own pixels, and has a blank pixel between
// it and any other glyph on its page.
void expectApartAndIntact(const GlyphAtlas& atlas, const std::vector<std::pair<uint32_t, GlyphAtlas::Glyph>>& placed) {
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& [index, g] = placed[i];
        ASSERT_LT(g.page, atlas.getPageCount());
        ASSERT_GE(g.x, 1);
        ASSERT_GE(g.y, 1);
        ASSERT_LE(g.x + g.width, atlas.getPageWidth(g.page));
        ASSERT_LE(g.y + g.height, atlas.getPageHeight(g.page));
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                ASSERT_EQ(pixelAt(atlas, g.page, g.x + x, g.y + y), uint8_t(1 + index % 255))
                    << "glyph " << index << " at " << x << "," << y;
            }
        }
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const GlyphAtlas::Glyph& o = placed[j].second;
            if (o.page != g.page) continue;
            const bool apart = g.x + g.width + 2 <= o.x || o.x + o.width + 2 <= g.x || g.y + g.height + 2 <= o.y ||
                               o.y + o.height + 2 <= g.y;
            EXPECT_TRUE(apart) << "glyphs " << index << " and " << placed[j].first;
        }
    }
}

TEST(GlyphAtlas, GlyphsOfMixedSizesStayApartAndKeepTheirPixels) {
    Ref<GlyphAtlas> atlas = GlyphAtlas::create("mixed", {64, 1024, 2});
    std::vector<std::pair<uint32_t, GlyphAtlas::Glyph>> placed;
    unsigned state = 7;
    for (uint32_t i = 0; i < 200; ++i) {
        state = state * 1103515245u + 12345u;
        // Sizes of a small, a middle and a large font, as labels of one font mix them.
        const int scale = int(i % 3) * 30 + 8;
        const int width = 1 + int((state >> 16) % unsigned(scale));
        const int height = scale / 2 + int((state >> 8) % unsigned(scale));
        const GlyphAtlas::Glyph* glyph = add(*atlas, i, width, height, scale);
        ASSERT_NE(glyph, nullptr) << i;
        EXPECT_EQ(glyph->left, 3);
        EXPECT_EQ(glyph->top, height - 2);
        placed.emplace_back(i, *glyph);
    }
    expectApartAndIntact(*atlas, placed);
    // A glyph stored once is found again, and storing it again takes no more room.
    const int sizeOfFifth = 68;
    const GlyphAtlas::Glyph* again = add(*atlas, 5, 1, 1, sizeOfFifth);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, atlas->find({sizeOfFifth, 0, 5}));
    EXPECT_EQ(again->x, placed[5].second.x);
    EXPECT_EQ(again->width, placed[5].second.width);
    EXPECT_EQ(atlas->find({sizeOfFifth, 1, 5}), nullptr) << "the outline of a glyph is another record";
    EXPECT_EQ(atlas->find({sizeOfFifth + 1, 0, 5}), nullptr) << "so is the glyph at another size";
}

TEST(GlyphAtlas, AFullPageGrowsThenANewPageOpensThenGlyphsAreRefused) {
    Ref<GlyphAtlas> atlas = GlyphAtlas::create("small", {32, 64, 2});
    EXPECT_EQ(atlas->getPageCount(), 0);
    std::vector<std::pair<uint32_t, GlyphAtlas::Glyph>> placed;
    uint32_t next = 0;
    auto addBlock = [&] {
        const GlyphAtlas::Glyph* glyph = add(*atlas, next, 14, 14);
        if (glyph) placed.emplace_back(next, *glyph);
        ++next;
        return glyph != nullptr;
    };

    ASSERT_TRUE(addBlock());
    ASSERT_EQ(atlas->getPageCount(), 1);
    EXPECT_EQ(atlas->getPageWidth(0), 32);
    EXPECT_EQ(atlas->getPageHeight(0), 32);
    Texture2D* firstTexture = atlas->getPageTexture(0);
    const uint64_t firstVersion = atlas->getVersion();
    // 16 x 16 cells: four fit a 32 x 32 page.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(addBlock());
    EXPECT_EQ(atlas->getPageHeight(0), 32);
    EXPECT_EQ(atlas->getVersion(), firstVersion);

    // The fifth grows the page, taller first, into a new texture with the old pixels.
    ASSERT_TRUE(addBlock());
    EXPECT_EQ(atlas->getPageWidth(0), 32);
    EXPECT_EQ(atlas->getPageHeight(0), 64);
    EXPECT_NE(atlas->getPageTexture(0), firstTexture);
    EXPECT_GT(atlas->getVersion(), firstVersion);
    expectApartAndIntact(*atlas, placed);

    // Up to 64 x 64 (16 cells), then a second page, which grows as the first did.
    while (atlas->getPageCount() == 1) ASSERT_TRUE(addBlock());
    EXPECT_EQ(placed.size(), 17u);
    EXPECT_EQ(atlas->getPageWidth(0), 64);
    EXPECT_EQ(atlas->getPageHeight(0), 64);
    EXPECT_EQ(placed.back().second.page, 1);
    EXPECT_EQ(atlas->getPageWidth(1), 32);
    const uint64_t beforeSecondGrows = atlas->getVersion();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(addBlock());
    EXPECT_EQ(atlas->getPageHeight(1), 64);
    EXPECT_GT(atlas->getVersion(), beforeSecondGrows);

    // Both pages full: glyphs are refused, once logged, and nothing placed moves.
    while (placed.size() < 32) ASSERT_TRUE(addBlock());
    LogCapture log;
    EXPECT_FALSE(addBlock());
    EXPECT_FALSE(addBlock());
    EXPECT_EQ(log.count("glyph atlas of small is full"), 1);
    EXPECT_EQ(atlas->getPageCount(), 2);
    expectApartAndIntact(*atlas, placed);
    // A glyph with no ink needs no room, even now; one bigger than a page never fits.
    EXPECT_NE(add(*atlas, 1000, 0, 0), nullptr);
    Ref<GlyphAtlas> other = GlyphAtlas::create("other", {32, 64, 2});
    EXPECT_EQ(add(*other, 1, 70, 10), nullptr);
    AutoreleasePool::getInstance().drain();
}

TEST(GlyphAtlas, OnlyTheRowsOfANewGlyphAreMarkedForUpload) {
    Ref<GlyphAtlas> atlas = GlyphAtlas::create("rows", {64, 64, 1});
    ASSERT_NE(add(*atlas, 1, 10, 20), nullptr);
    Texture2D* page = atlas->getPageTexture(0);
    page->clearChangedRows();  // as an upload does

    const GlyphAtlas::Glyph* glyph = add(*atlas, 2, 8, 12);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(page->getChangedRowsBegin(), glyph->y);
    EXPECT_EQ(page->getChangedRowsEnd(), glyph->y + 12);
    page->clearChangedRows();
    ASSERT_NE(atlas->find({20, 0, 2}), nullptr);
    add(*atlas, 2, 8, 12);  // known already
    EXPECT_FALSE(page->hasChangedRows());
}

TEST(GlyphAtlas, OneFontPathSharesOneAtlasWhileItIsHeld) {
    Ref<GlyphAtlas> first = GlyphAtlas::forFont("/fonts/a.ttf");
    Ref<GlyphAtlas> same = GlyphAtlas::forFont("/fonts/a.ttf");
    Ref<GlyphAtlas> other = GlyphAtlas::forFont("/fonts/b.ttf");
    EXPECT_EQ(first.get(), same.get());
    EXPECT_NE(first.get(), other.get());
    ASSERT_NE(add(*first, 1, 4, 4), nullptr);
    EXPECT_EQ(first->getPageTexture(0)->getPath(), "font:/fonts/a.ttf#0");

    const int64_t liveBefore = RefCounted::liveCount();
    first = nullptr;
    same = nullptr;
    AutoreleasePool::getInstance().drain();
    EXPECT_LT(RefCounted::liveCount(), liveBefore) << "the atlas and its page are gone";
    Ref<GlyphAtlas> fresh = GlyphAtlas::forFont("/fonts/a.ttf");
    EXPECT_EQ(fresh->find({20, 0, 1}), nullptr);
    AutoreleasePool::getInstance().drain();
}

}  // namespace
}  // namespace engine
