/*
 * Checks the plist text written for a sheet by searching it for expected fragments. The sheets are
 * filled by hand, without running the layout, so a test controls names, plist numbers and texture
 * size directly.
 */
#include <gtest/gtest.h>

#include "tools/pack/SheetPlist.h"

namespace {

TEST(SheetPlist, NumbersAreWrittenShortAndExact) {
    // Negative zero equals zero as a number, so comparing the text is what catches a stray "-0".
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"}, {-0.0, "0"}, {3.0, "3"}, {-2.5, "-2.5"}, {0.5, "0.5"}, {4096.0, "4096"}, {-1234.0, "-1234"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(pack::plistNumber(value), text) << value;
    }
}

TEST(SheetPlist, FrameNamesAndTextureNameAreEscaped) {
    pack::Sheet sheet;
    sheet.texture = pack::PixelImage(4, 4);
    pack::PackedFrame frame;
    frame.name = "a&b<c>.png";
    frame.frame = {1, 1, 2, 2};
    frame.sourceColorRect = {0, 0, 2, 2};
    frame.sourceWidth = 2;
    frame.sourceHeight = 2;
    sheet.frames.push_back(frame);
    const std::string text = pack::sheetPlistText(sheet, "x&y.png");
    EXPECT_NE(text.find("<key>a&amp;b&lt;c&gt;.png</key>"), std::string::npos);
    EXPECT_NE(text.find("<string>x&amp;y.png</string>"), std::string::npos);
    // The escaped form a&amp;b does not contain a&b, so finding the raw text would mean that the
    // name was written unescaped somewhere.
    EXPECT_EQ(text.find("a&b"), std::string::npos);
}

TEST(SheetPlist, APlistOfASharedTextureListsOnlyItsOwnFrames) {
    pack::Sheet sheet;
    sheet.texture = pack::PixelImage(8, 4);
    for (int plist : {0, 1, 1}) {
        pack::PackedFrame frame;
        // The current frame count serves as number and position, and is read before the push:
        // frame0.png sits at x = 0, frame1.png at 2 and frame2.png at 4.
        frame.name = "frame" + std::to_string(sheet.frames.size()) + ".png";
        frame.plist = plist;
        frame.frame = {int(sheet.frames.size()) * 2, 0, 2, 2};
        frame.sourceColorRect = {0, 0, 2, 2};
        frame.sourceWidth = 2;
        frame.sourceHeight = 2;
        sheet.frames.push_back(frame);
    }
    const std::string first = pack::sheetPlistText(sheet, "shared.png", 0);
    const std::string second = pack::sheetPlistText(sheet, "shared.png", 1);
    EXPECT_NE(first.find("<key>frame0.png</key>"), std::string::npos);
    // Searches for the bare name without its key tags, so a mention anywhere in the text fails the
    // test.
    EXPECT_EQ(first.find("frame1.png"), std::string::npos);
    EXPECT_EQ(second.find("frame0.png"), std::string::npos);
    EXPECT_NE(second.find("<key>frame1.png</key>"), std::string::npos);
    EXPECT_NE(second.find("<key>frame2.png</key>"), std::string::npos);
    for (const std::string& text : {first, second}) {
        // Both plists give the size of the whole shared texture, width first, not the extent of
        // their own frames.
        EXPECT_NE(text.find("<string>{8,4}</string>"), std::string::npos);
        EXPECT_NE(text.find("<string>shared.png</string>"), std::string::npos);
    }
}

}  // namespace
