// Track blocks: placement from a record, tiles, shear, labels, heights, swipes and tint.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/RecordingBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAtlas.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/TiledSprite.h"
#include "game/level/GameBlock.h"
#include "game/level/GameFixture.h"

namespace {

// Builds single track blocks from hand-made records and compares their geometry, labels, tiles and
// colours with worked numbers, without starting a game layer. One tile is 160 px on the track, and
// row 0 has its top edge at y = 540; the expected positions follow from these two. A test that
// needs tile images writes them before it makes a block, since building the block lays the tiles
// out. The blocks are not added to the scene, so frames are stepped only where a tint has to run.
class GameBlockTest : public level_testing::GameFixture {
protected:
    // Fills a record, hands it over and then builds, in that order, because the build works from
    // the data set before it. The default level of -1 means that the block starts no level. The
    // block gets no parent here, so a test that steps frames must hold its own reference, as the
    // tint test does.
    GameBlock* makeBlock(int x, int row, int width, int slope = 0, int level = -1, int64_t sequence = 7) {
        GameBlock::BlockData record;
        record.level = level;
        record.x = x;
        record.y = row;
        record.width = width;
        record.slope = slope;
        GameBlock* block = GameBlock::createGameBlock();
        block->setData(record, sequence);
        block->build();
        return block;
    }

    // Gives all six tiles one square size, so the first tile's size fits the others too. A test
    // that wants a mismatch or a gap overwrites or removes single files afterwards.
    void writeTiles(int size) {
        for (const char* tile : {"m", "tl", "tr", "tc", "ml", "mr"}) {
            writePng(std::string("graphics/worlds-tiles/forest/") + tile + ".png", size, size);
        }
    }

    // Looks at direct children only and keeps their order, so a comparison with a list also checks
    // the order in which the labels were added.
    static std::vector<std::string> labelTexts(const engine::Node* block) {
        std::vector<std::string> texts;
        for (const engine::Node* child : block->getChildren()) {
            if (const auto* label = dynamic_cast<const engine::Label*>(child)) texts.push_back(label->getString());
        }
        return texts;
    }

    // The tile container: the block's only sprite child that is not a label.
    static const engine::Node* tileContainer(const engine::Node* block) {
        for (const engine::Node* child : block->getChildren()) {
            if (dynamic_cast<const engine::Label*>(child) == nullptr) return child;
        }
        return nullptr;
    }
};

TEST_F(GameBlockTest, RecordPlacesTopLeftCornerByTilesFromRowOrigin) {
    struct Case {
        int x, row;
        float px, py;
    };
    // x is 160 times the tile column and y is 540 plus 160 per row: column 5, row 2 gives 800 and
    // 540 + 320 = 860. Negative columns and rows follow the same rule.
    for (const Case& c : {Case{0, 0, 0.0f, 540.0f}, Case{0, -1, 0.0f, 380.0f}, Case{5, 2, 800.0f, 860.0f},
                          Case{-5, 0, -800.0f, 540.0f}}) {
        GameBlock* block = makeBlock(c.x, c.row, 4);
        EXPECT_FLOAT_EQ(block->getPositionX(), c.px) << c.x;
        EXPECT_FLOAT_EQ(block->getPositionY(), c.py) << c.row;
        EXPECT_EQ(block->getRow(), c.row);
        EXPECT_FLOAT_EQ(block->getSizeInPixels().width, 640.0f);
        EXPECT_FLOAT_EQ(block->getSizeInPixels().height, 3200.0f);  // every block is 20 tiles high
    }
}

TEST_F(GameBlockTest, HeightFollowsTheSlopeAndIsFlatOtherwise) {
    struct Case {
        int width, slope;
        float atX, ini, at, end, ratio;
    };
    // Blocks in row 0 at x = 0; heights are of the top edge.
    for (const Case& c : {Case{4, 0, 320.0f, 540.0f, 540.0f, 540.0f, 0.0f},
                          Case{4, 1, 320.0f, 540.0f, 620.0f, 700.0f, 0.25f},
                          Case{8, -2, 640.0f, 540.0f, 380.0f, 220.0f, -0.25f},
                          Case{4, 1, -160.0f, 540.0f, 500.0f, 700.0f, 0.25f}}) {  // not clamped
        // The ratio is slope over width in tiles. For width 8 and slope -2 it is -0.25, so 640 px
        // in the edge has dropped 160 to 380, and at the end, 1280 px in, it has dropped 320 to
        // 220. At x = -160 the line simply continues: 540 - 40 = 500.
        GameBlock* block = makeBlock(0, 0, c.width, c.slope);
        EXPECT_FLOAT_EQ(block->getBlockIniPositionY(), c.ini);
        EXPECT_FLOAT_EQ(block->getBlockPositionY(engine::Vec2(c.atX, 0.0f)), c.at) << c.width << "/" << c.slope;
        EXPECT_FLOAT_EQ(block->getBlockEndPositionY(), c.end);
        EXPECT_FLOAT_EQ(block->getSlopeRatio(), c.ratio);
    }
}

TEST_F(GameBlockTest, SlopedBlockIsShearedAboutItsLeftEdge) {
    GameBlock* block = makeBlock(0, 0, 4, 1);
    // The angle is in radians and the skew in degrees, both from one row of rise over four tiles:
    // atan(1/4) is about 0.2450, or 14.04 degrees.
    EXPECT_NEAR(block->getAngle(), 0.2450f, 1e-4f);
    EXPECT_NEAR(block->getSkewY(), engine::radiansToDegrees(std::atan2(1.0f, 4.0f)), 1e-4f);
    // The right end of the top edge stands one tile higher than the left end.
    const glm::vec4 rightEnd = block->getNodeToParentTransform() * glm::vec4(640.0f, 0.0f, 0.0f, 1.0f);
    // x must stay at 640: a shear moves points only vertically, while a rotation by the same angle
    // would pull this corner in to about 621 and open a gap before the next block.
    EXPECT_NEAR(rightEnd.x, 640.0f, 1e-3f);
    EXPECT_NEAR(rightEnd.y, 540.0f + 160.0f, 1e-3f);

    GameBlock* flat = makeBlock(0, 0, 4, 0);
    EXPECT_EQ(flat->getSkewY(), 0.0f);
    EXPECT_EQ(flat->getAngle(), 0.0f);
}

TEST_F(GameBlockTest, ZeroWidthSlopedBlockStaysFlat) {
    // A slope over no width would divide by zero, so the block must ignore the slope; the finite
    // check below catches an infinity or a NaN in the end height.
    GameBlock* block = makeBlock(0, 0, 0, 1);
    EXPECT_EQ(block->getAngle(), 0.0f);
    EXPECT_EQ(block->getSkewY(), 0.0f);
    EXPECT_FLOAT_EQ(block->getBlockPositionY(engine::Vec2(100.0f, 0.0f)), 540.0f);
    EXPECT_TRUE(std::isfinite(block->getBlockEndPositionY()));
}

TEST_F(GameBlockTest, SwipesMoveTheBlockARowAtOnce) {
    GameBlock* block = makeBlock(3, 1, 4);
    block->swipe(1);
    block->swipe(1);
    block->swipe(-1);
    // The swipes add up to one row, from 1 to 2. No frame is stepped before the checks, so a move
    // spread over time would fail here.
    EXPECT_EQ(block->getRow(), 2);
    EXPECT_FLOAT_EQ(block->getPositionY(), 700.0f + 160.0f);
    EXPECT_FLOAT_EQ(block->getPositionX(), 480.0f);
}

TEST_F(GameBlockTest, ScreenOffsetShiftsOnlyX) {
    GameBlock* block = makeBlock(10, 1, 4);
    block->setScreenOffset(engine::Vec2(300.0f, 50.0f));
    // The offset is subtracted: 10 tiles are 1600 px, less 300 gives 1300. Its y part of 50 must
    // leave the row height of 700 alone.
    EXPECT_FLOAT_EQ(block->getPositionX(), 1300.0f);
    EXPECT_FLOAT_EQ(block->getPositionY(), 700.0f);
}

TEST_F(GameBlockTest, LevelStartBlockShowsLevelLabelBesidesItsNumber) {
    const std::vector<std::string> levelStart = labelTexts(makeBlock(0, 0, 5, 0, 3, 12));
    EXPECT_EQ(levelStart, (std::vector<std::string>{"12", "LEVEL 3"}));
    const std::vector<std::string> ordinary = labelTexts(makeBlock(0, 0, 5, 0, -1, 13));
    EXPECT_EQ(ordinary, (std::vector<std::string>{"13"}));
}

TEST_F(GameBlockTest, TilesRepeatOverTheBlockAndScaleToTheTrackTile) {
    writeTiles(480);
    GameBlock* block = makeBlock(0, 0, 6);
    const engine::Node* container = tileContainer(block);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->getChildrenCount(), 6u);
    EXPECT_FLOAT_EQ(container->getScaleX(), 160.0f / 480.0f);
    // The container sits at the centre of the block, half of 960 across and half of 3200 down from
    // the top left corner. Its children are therefore placed around the middle, in texture points
    // that the scale of one third brings to track pixels.
    EXPECT_FLOAT_EQ(container->getPositionX(), 480.0f);
    EXPECT_FLOAT_EQ(container->getPositionY(), -1600.0f);

    // Drawing order m, tc, tl, ml, tr, mr; rectangles in texture points.
    const auto& tiles = container->getChildren();
    const auto* middle = dynamic_cast<const engine::TiledSprite*>(tiles[0]);
    const auto* topCentre = dynamic_cast<const engine::TiledSprite*>(tiles[1]);
    const auto* middleLeft = dynamic_cast<const engine::TiledSprite*>(tiles[3]);
    ASSERT_TRUE(middle && topCentre && middleLeft);
    // One texture for all six tiles.
    for (const engine::Node* tile : tiles) {
        EXPECT_EQ(dynamic_cast<const engine::Sprite*>(tile)->getTexture(), middle->getTexture());
    }
    // The fill is inset by a quarter tile, 120 points, at the left, right and top but not at the
    // bottom: 2880 - 240 wide and 9600 - 120 high. Starting the rectangle at 120 keeps its pattern
    // in step with the tile grid.
    EXPECT_FLOAT_EQ(middle->getTextureRect().origin.x, 120.0f);
    EXPECT_FLOAT_EQ(middle->getTextureRect().size.width, 6 * 480.0f - 240.0f);
    EXPECT_FLOAT_EQ(middle->getTextureRect().size.height, 20 * 480.0f - 120.0f);
    EXPECT_EQ(middle->getWrapS(), engine::TextureWrap::Repeat);
    EXPECT_EQ(middle->getWrapT(), engine::TextureWrap::Repeat);
    // The two corners take one tile each of the six, which leaves four for the top edge; likewise
    // the sides get 19 of the 20 rows, below the corners.
    EXPECT_FLOAT_EQ(topCentre->getContentSize().width, 4 * 480.0f);
    EXPECT_EQ(topCentre->getWrapS(), engine::TextureWrap::Repeat);
    EXPECT_EQ(topCentre->getWrapT(), engine::TextureWrap::MirroredRepeat);
    EXPECT_EQ(middleLeft->getWrapT(), engine::TextureWrap::Repeat);
    EXPECT_FLOAT_EQ(middleLeft->getContentSize().height, 19 * 480.0f);
    EXPECT_FLOAT_EQ(middleLeft->getPositionX(), -3 * 480.0f);
}

TEST_F(GameBlockTest, TheFillLeavesOutTheCellsUnderItsEdgesWhileTheBlockIsOpaque) {
    writeTiles(480);
    GameBlock* block = makeBlock(0, 0, 6);
    const auto* middle = dynamic_cast<const engine::TiledSprite*>(tileContainer(block)->getChildren()[0]);
    ASSERT_NE(middle, nullptr);
    engine::Renderer recording(std::make_unique<enginetest::RecordingBackend>());
    const auto drawnFillCells = [&]() {
        recording.beginFrame(64, 64, engine::Color4F{});
        // The view is far larger than the 640 x 3200 block, so all of it lies inside and the count
        // depends only on the cells the fill leaves out.
        recording.beginPass(glm::ortho(-1.0e5f, 1.0e5f, -1.0e5f, 1.0e5f, -10.0f, 10.0f), 1);
        block->visit(recording, glm::mat4(1.0f), 0);
        recording.endPass();
        recording.endFrame();
        return middle->getDrawnQuadCount();
    };
    // The fill reaches a quarter tile under the sides and the top: 6 x 20 cells, of
    // which the 4 x 19 between the edges show.
    EXPECT_EQ(drawnFillCells(), 4u * 19u);
    block->setOpacity(200);  // fading: the edges let the fill show through
    EXPECT_EQ(drawnFillCells(), 6u * 20u);
    block->setOpacity(255);
    // Going back to full opacity must drop the hidden cells again, so the choice cannot be made
    // once at build time.
    EXPECT_EQ(drawnFillCells(), 4u * 19u);
}

TEST_F(GameBlockTest, TilesOfAnotherSizeThanTheFirstAreNamedOnceForTheirWorld) {
    writeTiles(480);
    {
        engine::LogCapture log;
        makeBlock(0, 0, 6);
        EXPECT_FALSE(log.contains("Tiles of")) << "one size: nothing to say";
    }
    // Drops the atlases left from the first block, so that the replaced images are read instead of
    // the cached ones.
    engine::TextureAtlas::removeAll();
    writePng("graphics/worlds-tiles/forest/tl.png", 400, 400);
    writePng("graphics/worlds-tiles/forest/tc.png", 480, 240);
    engine::LogCapture log;
    // Two blocks of one world must give a single message. It names both odd tiles together,
    // measured against the 480x480 of m, and the line count below rules out other output.
    makeBlock(0, 0, 6);
    makeBlock(6, 0, 3);
    ASSERT_EQ(log.count("Tiles of graphics/worlds-tiles/forest: tc.png is 480x240, tl.png is 400x400, not the "
                        "480x480 of the first tile"),
              1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(GameBlockTest, MissingTileImagesLeaveGeometryAndLabels) {
    // No images at all: the fallback tile size keeps the container at scale 1.
    GameBlock* bare = makeBlock(2, 1, 5, 1, 2, 4);
    ASSERT_NE(tileContainer(bare), nullptr);
    EXPECT_EQ(tileContainer(bare)->getChildrenCount(), 0u);
    EXPECT_FLOAT_EQ(tileContainer(bare)->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(bare->getSizeInPixels().width, 800.0f);
    EXPECT_FLOAT_EQ(bare->getBlockEndPositionY(), 700.0f + 160.0f);
    EXPECT_EQ(labelTexts(bare).size(), 2u);
}

TEST_F(GameBlockTest, MissingMiddleTileLaysTheOthersOutOnTheirOwnGrid) {
    writeTiles(480);
    // Only the fill's image goes, so five tiles remain and the grid size has to come from one of
    // them.
    std::filesystem::remove(resourceRoot / "graphics/worlds-tiles/forest/m.png");
    GameBlock* noMiddle = makeBlock(0, 0, 4);
    EXPECT_EQ(tileContainer(noMiddle)->getChildrenCount(), 5u);
    // The top edge gives the grid: a tile is still 160 pixels on the track.
    EXPECT_FLOAT_EQ(tileContainer(noMiddle)->getScaleX(), 160.0f / 480.0f);
}

TEST_F(GameBlockTest, TintReachesTheColourInAQuarterSecondAndCascadesToTiles) {
    writeTiles(48);
    GameBlock* block = makeBlock(0, 0, 4);
    // Nothing else in this test keeps the block while frames pass; the release at the end balances
    // this.
    block->retain();
    block->setInitialColor(engine::Color3B(0, 0, 255));
    EXPECT_EQ(block->getColor(), engine::Color3B(0, 0, 255));

    block->activateBlock(engine::Color3B(255, 0, 0));
    EXPECT_TRUE(block->isActive());
    // 15 frames at 60 per second are exactly the quarter second that the tint takes.
    stepFrames(15);
    EXPECT_EQ(block->getColor(), engine::Color3B(255, 0, 0));
    const engine::Node* tile = tileContainer(block)->getChildren().front();
    EXPECT_EQ(tile->getDisplayedColor(), engine::Color3B(255, 0, 0));

    // A new change stops the one running: the block ends at the last colour asked for.
    block->deactivateBlock();
    // Five frames leave the fade back unfinished, so the next activation has to replace a running
    // action. The 20 frames after it exceed the 15 needed, so none may still be running.
    stepFrames(5);
    block->activateBlock(engine::Color3B(0, 255, 0));
    stepFrames(20);
    EXPECT_EQ(block->getColor(), engine::Color3B(0, 255, 0));
    EXPECT_EQ(block->getNumberOfRunningActions(), 0u);
    block->release();
}

TEST_F(GameBlockTest, TreeDumpShowsRowAndActive) {
    GameBlock* block = makeBlock(0, 2, 4);
    block->swipe(-1);
    std::vector<std::pair<std::string, std::string>> fields;
    block->describe(fields);
    // Stops at the first entry with the key; a missing key fails just like a wrong value.
    const auto has = [&](const std::string& key, const std::string& value) {
        for (const auto& [k, v] : fields) {
            if (k == key) return v == value;
        }
        return false;
    };
    // The record said row 2 and the swipe took one off, so the dump must show the current row.
    EXPECT_TRUE(has("row", "1"));
    EXPECT_TRUE(has("active", "false"));
    EXPECT_EQ(block->getTypeName(), "GameBlock");
}

}  // namespace
