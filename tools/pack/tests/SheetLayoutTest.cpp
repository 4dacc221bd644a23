/*
 * Lays out small generated pictures on one texture and checks the geometry and the pixels that
 * come back. Sources come from mixedFrames or from short literal lists, pack() hands a copy of
 * them to pack::layOutSheet, and the filled Sheet is compared with the sources the test still
 * holds. storedRegion gives the area that the overlap and border checks build on, while
 * expectPixelsMatch goes from a frame back to its source by name. The rejection test calls
 * layOutSheet directly, since pack() reports a refusal as a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TestPictures.h"
#include "tools/pack/SheetLayout.h"

namespace {

using pack::PackedFrame;
using pack::PixelImage;
using pack::PixelRect;
using pack::Sheet;
using pack::SheetOptions;
using pack::SourceFrame;

// v & (v - 1) clears the lowest set bit, so 128 gives 0 while 96 leaves 64. The v > 0 test is
// needed because zero would pass the bit test as well.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The area a frame covers in the texture: turned frames swap width and height.
PixelRect storedRegion(const PackedFrame& f) {
    return f.rotated ? PixelRect{f.frame.x, f.frame.y, f.frame.height, f.frame.width} : f.frame;
}

// The name has to be present, as the search result is dereferenced at once. The first match wins,
// so this suits lists in which names do not repeat. The reference points into sources and lives no
// longer than that list.
const SourceFrame& sourceNamed(const std::vector<SourceFrame>& sources, const std::string& name) {
    return *std::find_if(sources.begin(), sources.end(), [&](const SourceFrame& s) { return s.name == name; });
}

// Every kept pixel of the source is found in the texture: as it is, or turned a quarter
// clockwise (the source's top row running down the right edge of the stored region).
void expectPixelsMatch(const Sheet& sheet, const std::vector<SourceFrame>& sources) {
    for (const PackedFrame& f : sheet.frames) {
        const PixelImage& src = sourceNamed(sources, f.name).image;
        for (int oy = 0; oy < f.frame.height; ++oy) {
            for (int ox = 0; ox < f.frame.width; ++ox) {
                // For a turned frame 10 wide and 100 high, source pixel (0, 0) lands at x + 99, y
                // and source pixel (0, 99) at x, y: going down the source moves left in the
                // texture, going right in the source moves down.
                const int tx = f.rotated ? f.frame.x + f.frame.height - 1 - oy : f.frame.x + ox;
                const int ty = f.rotated ? f.frame.y + ox : f.frame.y + oy;
                // frame and sourceColorRect have the same size but different origins, one in the
                // texture and one in the original picture, so the same ox, oy serves both.
                const uint8_t* want = src.at(f.sourceColorRect.x + ox, f.sourceColorRect.y + oy);
                // A failed ASSERT leaves this function at the first wrong pixel, which spares the
                // log thousands of lines, but the calling test goes on.
                ASSERT_EQ(std::memcmp(sheet.texture.at(tx, ty), want, 4), 0)
                    << f.name << " pixel " << ox << "," << oy;
            }
        }
    }
}

// Ranges are half open, so a1 and b0 may be equal when gap is 0. With a gap of 2, a range ending
// at 10 is apart from one starting at 12 but not from one starting at 11. Two rectangles are apart
// if this holds on at least one axis.
bool separated(int a0, int a1, int b0, int b1, int gap) { return a1 + gap <= b0 || b1 + gap <= a0; }

// Makes pictures of varied size from a fixed seed, so a failure repeats on the next run and a
// smaller count yields the first frames of a larger one. The opaque block is 1 to 90 pixels on a
// side, with equal transparent margins of 0 to 6 left and right, and likewise above and below.
std::vector<SourceFrame> mixedFrames(int count) {
    std::vector<SourceFrame> frames;
    unsigned state = 12345;
    auto next = [&state](int lo, int hi) {
        state = state * 1103515245u + 12345u;
        // Takes the upper bits, because the low bits of this kind of generator repeat after a
        // short cycle. The + 1 makes hi itself reachable: next(0, 6) takes the remainder by 7.
        return lo + static_cast<int>((state >> 16) % static_cast<unsigned>(hi - lo + 1));
    };
    for (int i = 0; i < count; ++i) {
        // Each draw is a statement of its own, which fixes the order. As arguments of a single
        // call they could be evaluated in another order by another compiler, giving other
        // pictures.
        const int w = next(1, 90);
        const int h = next(1, 90);
        const int mx = next(0, 6);
        const int my = next(0, 6);
        std::string name = "f";
        name += std::to_string(i);
        name += ".png";
        frames.push_back({name,
                          packtest::patterned(w + 2 * mx, h + 2 * my, {mx, my, w, h}, static_cast<uint8_t>(i))});
    }
    return frames;
}

// Takes the list by value so that callers keep their sources for the later comparison. The reason
// for a refusal is reported here, and the returned flag lets the caller stop before it reads an
// unfilled sheet.
bool pack(std::vector<SourceFrame> frames, const SheetOptions& options, Sheet& sheet) {
    std::string error;
    // A name before :: is looked up among namespaces and types, so this reaches the namespace pack
    // although the function has the same name.
    const bool ok = pack::layOutSheet(std::move(frames), options, sheet, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

TEST(SheetLayout, FramesStayInsideApartAndKeepTheirPixels) {
    const std::vector<SourceFrame> sources = mixedFrames(40);
    SheetOptions options;
    Sheet sheet;
    ASSERT_TRUE(pack(sources, options, sheet));
    ASSERT_EQ(sheet.frames.size(), sources.size());
    EXPECT_TRUE(isPowerOfTwo(sheet.texture.width));
    EXPECT_TRUE(isPowerOfTwo(sheet.texture.height));
    const int e = options.extrude;
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const PixelRect a = storedRegion(sheet.frames[i]);
        EXPECT_GE(a.x - e, 0);
        EXPECT_GE(a.y - e, 0);
        EXPECT_LE(a.x + a.width + e, sheet.texture.width);
        EXPECT_LE(a.y + a.height + e, sheet.texture.height);
        for (std::size_t j = i + 1; j < sheet.frames.size(); ++j) {
            const PixelRect b = storedRegion(sheet.frames[j]);
            // Both regions are grown by the extruded border before the padding is asked for, so
            // the frames themselves lie 2 * e + padding apart on some axis: with extrude 2 and
            // padding 3 that is 7 pixels.
            EXPECT_TRUE(separated(a.x - e, a.x + a.width + e, b.x - e, b.x + b.width + e, options.padding) ||
                        separated(a.y - e, a.y + a.height + e, b.y - e, b.y + b.height + e, options.padding))
                << sheet.frames[i].name << " and " << sheet.frames[j].name;
        }
    }
    expectPixelsMatch(sheet, sources);
}

TEST(SheetLayout, TurnsAFrameClockwiseWhenThatFitsASmallerTexture) {
    const std::vector<SourceFrame> sources = {
        {"a.png", packtest::opaquePatterned(100, 10, 1)},
        {"b.png", packtest::opaquePatterned(10, 100, 2)},
    };
    Sheet turned;
    ASSERT_TRUE(pack(sources, SheetOptions{}, turned));
    // With b.png turned, both frames are 100 x 10 and stack within 32 rows.
    EXPECT_EQ(turned.texture.width, 128);
    EXPECT_EQ(turned.texture.height, 32);
    const PackedFrame& b = turned.frames[1];
    ASSERT_TRUE(b.rotated);
    EXPECT_FALSE(turned.frames[0].rotated);
    // The frame keeps its own size; the texture holds it as 100 x 10.
    EXPECT_EQ(b.frame.width, 10);
    // frame.x and frame.y are the top-left corner in the texture, but width and height stay those
    // of the upright picture. The 99 below is therefore height - 1 used along x, and the 9 is
    // width - 1 used along y.
    EXPECT_EQ(b.frame.height, 100);
    const PixelImage& src = sources[1].image;
    EXPECT_EQ(std::memcmp(turned.texture.at(b.frame.x + 99, b.frame.y), src.at(0, 0), 4), 0) << "top-left -> top-right";
    EXPECT_EQ(std::memcmp(turned.texture.at(b.frame.x, b.frame.y), src.at(0, 99), 4), 0) << "bottom-left -> top-left";
    EXPECT_EQ(std::memcmp(turned.texture.at(b.frame.x + 99, b.frame.y + 9), src.at(9, 0), 4), 0)
        << "top-right -> bottom-right";
    expectPixelsMatch(turned, sources);

    SheetOptions noTurn;
    noTurn.allowRotation = false;
    Sheet upright;
    ASSERT_TRUE(pack(sources, noTurn, upright));
    EXPECT_FALSE(upright.frames[0].rotated);
    EXPECT_FALSE(upright.frames[1].rotated);
    // Upright, a.png needs a width of 100 and b.png a height of 100, so with power-of-two sides
    // the texture is at least 128 x 128.
    EXPECT_GT(upright.texture.width * upright.texture.height, 128 * 32);
    expectPixelsMatch(upright, sources);

    // Frames that fit as they are stay upright.
    Sheet fits;
    // The shorter sides add up to 87 + 83 = 170, so no turning brings both into 128 x 128, while
    // upright they fit side by side in 256 x 128. Turning would gain nothing.
    ASSERT_TRUE(pack({{"c.png", packtest::opaquePatterned(92, 87)}, {"d.png", packtest::opaquePatterned(92, 83)}},
                     SheetOptions{}, fits));
    EXPECT_FALSE(fits.frames[0].rotated);
    EXPECT_FALSE(fits.frames[1].rotated);
}

TEST(SheetLayout, ExtrudesEdgesAndLeavesPaddingTransparent) {
    const std::vector<SourceFrame> sources = {
        {"a.png", packtest::opaquePatterned(6, 5, 1)},
        {"b.png", packtest::opaquePatterned(3, 7, 2)},
        {"c.png", packtest::opaquePatterned(9, 2, 3)},
    };
    SheetOptions options;
    options.extrude = 2;
    options.padding = 3;
    Sheet sheet;
    ASSERT_TRUE(pack(sources, options, sheet));
    // One flag for each texture pixel, row by row. Whatever the frames and their borders leave
    // unmarked is checked for transparency at the end.
    std::vector<bool> covered(static_cast<std::size_t>(sheet.texture.width) * sheet.texture.height, false);
    for (const PackedFrame& f : sheet.frames) {
        const PixelRect r = storedRegion(f);
        // The 2 here and in the next loop is options.extrude and has to change with it.
        for (int y = r.y - 2; y < r.y + r.height + 2; ++y) {
            for (int x = r.x - 2; x < r.x + r.width + 2; ++x) {
                // Outside the frame each pixel repeats the nearest edge pixel.
                const int nx = std::clamp(x, r.x, r.x + r.width - 1);
                const int ny = std::clamp(y, r.y, r.y + r.height - 1);
                EXPECT_EQ(std::memcmp(sheet.texture.at(x, y), sheet.texture.at(nx, ny), 4), 0)
                    << f.name << " at " << x << "," << y;
                covered[static_cast<std::size_t>(y) * sheet.texture.width + x] = true;
            }
        }
    }
    for (int y = 0; y < sheet.texture.height; ++y) {
        for (int x = 0; x < sheet.texture.width; ++x) {
            if (!covered[static_cast<std::size_t>(y) * sheet.texture.width + x]) {
                EXPECT_EQ(sheet.texture.at(x, y)[3], 0) << x << "," << y;
            }
        }
    }
}

TEST(SheetLayout, TrimmedFrameRecordsWhereItSatInTheOriginal) {
    const std::vector<SourceFrame> sources = {{"swipe/up.png", packtest::patterned(40, 30, {5, 8, 10, 20})}};
    Sheet sheet;
    ASSERT_TRUE(pack(sources, SheetOptions{}, sheet));
    const PackedFrame& f = sheet.frames[0];
    EXPECT_EQ(f.frame.width, 10);
    EXPECT_EQ(f.frame.height, 20);
    EXPECT_EQ(f.sourceColorRect, (PixelRect{5, 8, 10, 20}));
    EXPECT_EQ(f.sourceWidth, 40);
    EXPECT_EQ(f.sourceHeight, 30);
    // The offset runs from the picture's centre to the centre of the kept block, with y upwards: 5
    // + 5 - 20 = -10 across and 15 - (8 + 10) = -3 up.
    EXPECT_DOUBLE_EQ(f.offsetX, -10.0);
    EXPECT_DOUBLE_EQ(f.offsetY, -3.0);

    SheetOptions untrimmed;
    untrimmed.trim = false;
    // The same sheet is filled again, so index 0 has to hold the new result and not the frame from
    // the first call.
    ASSERT_TRUE(pack(sources, untrimmed, sheet));
    EXPECT_EQ(sheet.frames[0].sourceColorRect, (PixelRect{0, 0, 40, 30}));
    EXPECT_EQ(sheet.frames[0].frame.width, 40);
    EXPECT_DOUBLE_EQ(sheet.frames[0].offsetX, 0.0);
    expectPixelsMatch(sheet, sources);
}

TEST(SheetLayout, ResultDoesNotDependOnInputOrder) {
    std::vector<SourceFrame> forward = mixedFrames(12);
    std::vector<SourceFrame> backward(forward.rbegin(), forward.rend());
    Sheet a;
    Sheet b;
    ASSERT_TRUE(pack(forward, SheetOptions{}, a));
    ASSERT_TRUE(pack(backward, SheetOptions{}, b));
    EXPECT_EQ(a.texture.width, b.texture.width);
    EXPECT_EQ(a.texture.height, b.texture.height);
    EXPECT_EQ(a.texture.pixels, b.texture.pixels);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        EXPECT_EQ(a.frames[i].name, b.frames[i].name);
        EXPECT_EQ(a.frames[i].frame, b.frames[i].frame);
        EXPECT_EQ(a.frames[i].rotated, b.frames[i].rotated);
    }
    // Names compare as text, so f10.png comes before f2.png.
    EXPECT_TRUE(std::is_sorted(a.frames.begin(), a.frames.end(),
                               [](const PackedFrame& x, const PackedFrame& y) { return x.name < y.name; }));
}

TEST(SheetLayout, FramesOfSeveralPlistsShareTheTextureWhateverTheirOrder) {
    std::vector<SourceFrame> frames = mixedFrames(9);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i].plist = int(i % 3);
    // A name may come again in another plist, with a picture of its own.
    frames.push_back({"f0.png", packtest::opaquePatterned(11, 7, 99), 1});
    std::vector<SourceFrame> backward(frames.rbegin(), frames.rend());
    Sheet a;
    Sheet b;
    ASSERT_TRUE(pack(frames, SheetOptions{}, a));
    ASSERT_TRUE(pack(backward, SheetOptions{}, b));
    EXPECT_EQ(a.texture.pixels, b.texture.pixels);
    ASSERT_EQ(a.frames.size(), frames.size());
    ASSERT_EQ(b.frames.size(), frames.size());
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        EXPECT_EQ(a.frames[i].name, b.frames[i].name);
        EXPECT_EQ(a.frames[i].plist, b.frames[i].plist);
        EXPECT_EQ(a.frames[i].frame, b.frames[i].frame);
    }
    // Both frames named f0.png were placed, apart, each with its own pixels.
    ASSERT_EQ(a.frames[0].name, "f0.png");
    ASSERT_EQ(a.frames[1].name, "f0.png");
    EXPECT_EQ(a.frames[0].plist, 0);
    EXPECT_EQ(a.frames[1].plist, 1);
    // Width 11 marks the added picture, as the generated f0.png has an opaque block 57 wide.
    // expectPixelsMatch would not do here, because it finds sources by name alone.
    EXPECT_EQ(a.frames[1].frame.width, 11);
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        for (std::size_t j = i + 1; j < a.frames.size(); ++j) {
            const PixelRect r = storedRegion(a.frames[i]);
            const PixelRect s = storedRegion(a.frames[j]);
            EXPECT_TRUE(separated(r.x, r.x + r.width, s.x, s.x + s.width, 2) ||
                        separated(r.y, r.y + r.height, s.y, s.y + s.height, 2))
                << a.frames[i].name << " and " << a.frames[j].name;
        }
    }
}

// Each refusal must also leave a message that contains inError, such as the name of the offending
// frame or the size limit, so that a user can find the cause.
TEST(SheetLayout, RejectsBadInputWithAReason) {
    struct BadCase {
        const char* what;
        std::vector<SourceFrame> frames;
        SheetOptions options;
        const char* inError;
    };
    SheetOptions small;
    // The 70 pixel side of the oversized case exceeds 64 whether the frame is turned or not.
    small.maxSize = 64;
    SheetOptions negative;
    negative.padding = -1;
    const BadCase cases[] = {
        {"no frames", {}, SheetOptions{}, "no frames"},
        {"repeated name", {{"a.png", PixelImage(2, 2)}, {"a.png", PixelImage(3, 3)}}, SheetOptions{}, "a.png"},
        {"repeated name in one plist", {{"a.png", PixelImage(2, 2), 1}, {"a.png", PixelImage(3, 3), 1}}, SheetOptions{},
         "a.png"},
        {"negative plist", {{"a.png", PixelImage(2, 2), -1}}, SheetOptions{}, "plist"},
        {"empty name", {{"", PixelImage(2, 2)}}, SheetOptions{}, "empty name"},
        {"empty picture", {{"a.png", PixelImage()}}, SheetOptions{}, "a.png"},
        {"too big for the largest size", {{"a.png", packtest::opaquePatterned(70, 10)}}, small, "64"},
        {"negative padding", {{"a.png", PixelImage(2, 2)}}, negative, "padding"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        std::string error;
        EXPECT_FALSE(pack::layOutSheet(c.frames, c.options, sheet, error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

}  // namespace
