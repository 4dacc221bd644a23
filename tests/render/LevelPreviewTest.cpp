// The level previews of `pebble-levels render`: the built program draws the worked example
// level of tests/data (over the build's art) and its picture is sampled where the level
// puts its blocks, its coin and its rock. The picture starts half a tile left of the first
// block (a little more where the block's number reaches out), at 0.25 pixels per unit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/ExampleProgram.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

constexpr Color4B kSky{84, 132, 186, 255};
constexpr Color4B kBackdrop{40, 44, 52, 255};
// The worked level has no settings: its blocks take the default colour, black.
constexpr Color4B kBlock{0, 0, 0, 255};
constexpr Color4B kCoinGold{242, 190, 46, 255};
constexpr Color4B kShapeRed{255, 0, 0, 255};
constexpr float kScale = 0.25f;
// Design units left of x 0 that the picture starts at: the margin and half the number "1".
constexpr float kLeftOfZero = 90.0f;
constexpr int kSlack = 6;  // pixels either way for that guess

int pictureX(float designX) { return int((designX + kLeftOfZero) * kScale); }

class LevelPreviewTest : public ExampleTest {
protected:
    void SetUp() override {
        ExampleTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // The build's art and settings with the test's own levels.
        fs::create_directories(resources);
        for (const char* part : {"graphics", "fonts", "settings"}) {
            fs::copy(fs::path(PEBBLE_RESOURCE_DIR) / part, resources / part, fs::copy_options::recursive);
        }
        fs::copy(fs::path(PEBBLE_TEST_DATA_DIR) / "levels/worked/world", resources / "world",
                 fs::copy_options::recursive);
    }

    ProgramRun render(std::vector<std::string> args) {
        args.insert(args.begin(), {"render", "--resources", resources.string()});
        return runProgram("pebble-levels", args, directory);
    }

    Picture drawn(std::vector<std::string> args) {
        args.insert(args.end(), {"--output", "level.png"});
        const ProgramRun result = render(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        if (result.exitCode != 0) return {};
        return readPicture(directory / "level.png");
    }

    const fs::path resources = directory / "res";
};

// Blocks 0-5 (start), 5-9, 9-12 rising a row, 12-18 a row higher with a coin at 0.5 tile
// from its left edge and a rock in its middle (x 2400).
TEST_F(LevelPreviewTest, BlocksAndTheCoinStandWhereTheLevelPutsThem) {
    const Picture picture = drawn({"--world", "1", "--level", "1", "--scale", "0.25"});
    ASSERT_FALSE(picture.image.empty());
    // 18 tiles and the margins, in one row.
    EXPECT_NEAR(picture.width(), (18 * 160 + 2 * kLeftOfZero) * kScale, 2 * kSlack);
    const int bottom = picture.height() - 1;
    EXPECT_TRUE(looksLike(picture.at(1, 0), kSky, 4));
    EXPECT_TRUE(looksLike(picture.at(1, bottom), kSky, 4)) << "nothing left of the first block";
    for (float x : {400.0f, 1100.0f, 1700.0f, 2800.0f}) {
        SCOPED_TRACE("block under x " + std::to_string(x));
        EXPECT_TRUE(looksLike(picture.at(pictureX(x), bottom), kBlock, 8));
    }
    EXPECT_TRUE(looksLike(picture.at(picture.width() - 2, bottom), kSky, 4)) << "nothing past the last block";

    // The coin, half a tile right of x 1920 and half a tile above the block's top.
    const ColourPatch coin =
        findColour(picture, pictureX(1960) - kSlack, 0, pictureX(2040) + kSlack, picture.height(), kCoinGold, 40);
    ASSERT_GT(coin.count, 10);
    EXPECT_NEAR(coin.centreX, pictureX(2000), kSlack);
    int top = int(coin.centreY);
    while (top < bottom && !looksLike(picture.at(int(coin.centreX), top), kBlock, 8)) ++top;
    EXPECT_NEAR(float(top) - coin.centreY, 80 * kScale, 5) << "coin centre to the block's top";
    // The block of the coin stands two rows above the first ones.
    int firstTop = 0;
    while (firstTop < bottom && !looksLike(picture.at(pictureX(1100), firstTop), kBlock, 8)) ++firstTop;
    EXPECT_NEAR(firstTop - top, 2 * 160 * kScale, 2);
}

TEST_F(LevelPreviewTest, ShapesAreDrawnInRedOnlyWhenAskedFor) {
    const Picture plain = drawn({"--world", "1", "--level", "1"});
    const Picture shapes = drawn({"--world", "1", "--level", "1", "--shapes"});
    ASSERT_FALSE(plain.image.empty());
    ASSERT_FALSE(shapes.image.empty());
    // Around the rock in the middle of the last block.
    const int left = pictureX(2300) - kSlack;
    const int right = pictureX(2500) + kSlack;
    EXPECT_EQ(findColour(plain, left, 0, right, plain.height(), kShapeRed, 40).count, 0);
    EXPECT_GT(findColour(shapes, left, 0, right, shapes.height(), kShapeRed, 40).count, 5);
}

// 2100 tiles do not fit 16384 pixels even at the smallest default scale, 0.05: the
// track is cut into two rows, one under the other.
TEST_F(LevelPreviewTest, ALevelTooLongForOneRowIsCutIntoRows) {
    fs::create_directories(resources / "world/worlds/003");
    std::ofstream(resources / "world/worlds/003/001.xml")
        << "<plist version=\"1.0\"><dict><key>world</key><array>"
           "<dict><key>width</key><integer>2100</integer></dict></array></dict></plist>";
    const ProgramRun result = render({"--world", "3", "--level", "1", "--output", "long.png"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Picture picture = readPicture(directory / "long.png");
    ASSERT_FALSE(picture.image.empty());
    EXPECT_EQ(picture.width(), 16384);
    const int rowHeight = (picture.height() - 8) / 2;
    ASSERT_GT(rowHeight, 0);
    EXPECT_EQ(picture.height(), 2 * rowHeight + 8);
    EXPECT_TRUE(looksLike(picture.at(100, rowHeight + 4), kBackdrop, 2)) << "the gap between the rows";
    EXPECT_TRUE(looksLike(picture.at(100, rowHeight - 1), kBlock, 8)) << "track in the first row";
    EXPECT_TRUE(looksLike(picture.at(100, picture.height() - 1), kBlock, 8)) << "track in the second row";
    // A row holds 2048 tiles; the second one holds the rest and then the backdrop.
    EXPECT_TRUE(looksLike(picture.at(picture.width() - 1, picture.height() - 1), kBackdrop, 2));
}

TEST_F(LevelPreviewTest, PicturesTooLargeOrFilesNotWritableExitWithTwoAndOneLine) {
    fs::create_directories(resources / "world/worlds/003");
    std::ofstream(resources / "world/worlds/003/001.xml")
        << "<plist version=\"1.0\"><dict><key>world</key><array>"
           "<dict><key>width</key><integer>100000</integer></dict></array></dict></plist>";
    const ProgramRun huge = render({"--world", "3", "--level", "1", "--output", "huge.png", "--scale", "1"});
    EXPECT_EQ(huge.exitCode, 2);
    EXPECT_NE(huge.output.find("give a smaller --scale"), std::string::npos) << huge.output;
    EXPECT_FALSE(fs::exists(directory / "huge.png"));

    const ProgramRun unwritable = render({"--world", "1", "--level", "1", "--output", "no-such-folder/level.png"});
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_NE(unwritable.output.find("no-such-folder/level.png: cannot open"), std::string::npos)
        << unwritable.output;
}

}  // namespace
}  // namespace engine::test
