// The largest opaque rectangle of a frame: found among pixels of alpha 255 in wholly
// opaque 4x4 blocks of the texture, none when it is small, and none for a turned frame.
#include <gtest/gtest.h>

#include "tools/pack/OpaqueRect.h"
#include "tools/pack/SheetLayout.h"
#include "TestPictures.h"

namespace {

TEST(OpaqueRect, TheLargestRectangleOfOpaqueBlocksInsideTheRegion) {
    struct Case {
        const char* name;
        pack::PixelRect opaque;  // of a 64 x 64 texture
        pack::PixelRect region;
        pack::PixelRect expected;
    };
    const std::vector<Case> cases = {
        {"on the block grid", {8, 4, 32, 24}, {0, 0, 64, 64}, {8, 4, 32, 24}},
        {"off the grid: only whole blocks", {6, 5, 30, 20}, {0, 0, 64, 64}, {8, 8, 28, 16}},
        {"cut to the region", {8, 8, 48, 48}, {16, 0, 20, 64}, {16, 8, 20, 48}},
        {"too thin", {8, 8, 48, 4}, {0, 0, 64, 64}, {}},
        {"nothing opaque", {0, 0, 0, 0}, {0, 0, 64, 64}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pack::PixelImage texture = packtest::patterned(64, 64, c.opaque);
        EXPECT_EQ(pack::largestOpaqueRect(texture, c.region), c.expected);
    }
    // An L of two rectangles: the larger arm wins.
    pack::PixelImage ell = packtest::patterned(64, 64, {0, 0, 16, 64});
    for (int y = 40; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) ell.at(x, y)[3] = 255;
    }
    EXPECT_EQ(pack::largestOpaqueRect(ell, {0, 0, 64, 64}), (pack::PixelRect{0, 40, 64, 24}));
}

TEST(OpaqueRect, SheetFramesCarryTheirsFromTheirOwnTopLeftAndTurnedOnesNone) {
    std::vector<pack::SourceFrame> frames;
    frames.push_back({"solid.png", packtest::opaquePatterned(40, 24)});
    frames.push_back({"clear.png", packtest::patterned(40, 24, {0, 0, 4, 4})});
    pack::Sheet sheet;
    std::string error;
    ASSERT_TRUE(pack::layOutSheet(frames, pack::SheetOptions{}, sheet, error)) << error;
    for (const pack::PackedFrame& f : sheet.frames) {
        SCOPED_TRACE(f.name);
        if (f.rotated || f.name == "clear.png") {
            EXPECT_EQ(f.opaqueRect.width, 0);
            continue;
        }
        // Inside the frame, and as the blocks of the texture that the frame fills whole.
        const pack::PixelRect expected = pack::largestOpaqueRect(sheet.texture, f.frame);
        EXPECT_GT(expected.width, 0);
        EXPECT_EQ(f.opaqueRect, (pack::PixelRect{expected.x - f.frame.x, expected.y - f.frame.y, expected.width,
                                                 expected.height}));
        EXPECT_LE(f.opaqueRect.x + f.opaqueRect.width, f.frame.width);
        EXPECT_LE(f.opaqueRect.y + f.opaqueRect.height, f.frame.height);
    }
}

}  // namespace
