/*
 * Checks which rectangle of a picture survives trimming and how far its centre moves, using
 * pictures whose opaque area is known beforehand.
 */
#include <gtest/gtest.h>

#include "TestPictures.h"
#include "tools/pack/Trim.h"

namespace {

// opaque is the block drawn into the picture and kept the rectangle expected back. The two differ
// when nothing is drawn. Offsets are centre to centre: a pixel at (4, 3) in a 5 x 4 picture gives
// 4.5 - 2.5 = 2 and 2 - 3.5 = -1.5.
struct TrimCase {
    const char* what;
    int width;
    int height;
    pack::PixelRect opaque;
    pack::PixelRect kept;
    double offsetX;
    double offsetY;
};

TEST(Trim, KeepsTheVisibleRectangleAndItsOffsetWithYUp) {
    const TrimCase cases[] = {
        {"fully opaque keeps all", 8, 6, {0, 0, 8, 6}, {0, 0, 8, 6}, 0.0, 0.0},
        {"centred block has no offset", 10, 10, {3, 3, 4, 4}, {3, 3, 4, 4}, 0.0, 0.0},
        {"top-left block: left and up", 10, 8, {0, 0, 4, 2}, {0, 0, 4, 2}, -3.0, 3.0},
        {"bottom-right pixel", 5, 4, {4, 3, 1, 1}, {4, 3, 1, 1}, 2.0, -1.5},
        {"margins on every side", 40, 30, {5, 8, 10, 20}, {5, 8, 10, 20}, -10.0, -3.0},
        {"odd sizes give half pixels", 5, 5, {0, 0, 2, 2}, {0, 0, 2, 2}, -1.5, 1.5},
        {"nothing visible keeps one pixel", 6, 4, {0, 0, 0, 0}, {0, 0, 1, 1}, -2.5, 1.5},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.what);
        const pack::TrimResult r = pack::trimTransparent(packtest::patterned(c.width, c.height, c.opaque));
        EXPECT_EQ(r.kept, c.kept);
        EXPECT_DOUBLE_EQ(r.offsetX, c.offsetX);
        EXPECT_DOUBLE_EQ(r.offsetY, c.offsetY);
    }
}

TEST(Trim, AnyAlphaAboveZeroCountsAsVisible) {
    pack::PixelImage image(7, 7);
    // The two faint pixels set two sides each: this one left and bottom, the next right and top.
    // Columns 1 to 5 and rows 2 to 5 make 5 x 4.
    image.at(1, 5)[3] = 1;
    image.at(5, 2)[3] = 1;
    EXPECT_EQ(pack::trimTransparent(image).kept, (pack::PixelRect{1, 2, 5, 4}));
}

// A single opaque pixel would trim to 1 x 1, so the full 9 x 5 shows that alpha plays no part.
TEST(Trim, KeepWholeIgnoresTransparency) {
    const pack::TrimResult r = pack::keepWhole(packtest::patterned(9, 5, {2, 2, 1, 1}));
    EXPECT_EQ(r.kept, (pack::PixelRect{0, 0, 9, 5}));
    EXPECT_DOUBLE_EQ(r.offsetX, 0.0);
    EXPECT_DOUBLE_EQ(r.offsetY, 0.0);
}

}  // namespace
