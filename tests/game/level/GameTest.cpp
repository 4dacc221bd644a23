// The game layer's run: its node tree, the frame step, activation and the gap test, block
// streaming ahead and removal behind, the next level, and the environment changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/mat4x4.hpp>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "game/objects/AppData.h"
#include "game/level/GameFixture.h"

namespace {

using level_testing::BlockSpec;
using level_testing::GameFixture;

using GameTest = GameFixture;

// Record numbers double as sequence numbers here: 0 is the offset block, which spans -5 to 0
// tiles, and 1 is the level start at 0 to 5 tiles. The offset block's right edge begins at the
// runner's x, so scrolling takes it behind the runner without it becoming active.
TEST_F(GameTest, RunStartsWithTheLevelStartBlockAndLogsLevelOne) {
    writeLevel(1, {BlockSpec(4)});
    engine::LogCapture log;
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_EQ(AppData::getInstance()->game, game);
    EXPECT_FLOAT_EQ(game->getTrackNode()->getPositionY(), -540.0f);

    stepFrames(2);
    GameBlock* offset = blockWithSequence(game, 0);
    GameBlock* levelStart = blockWithSequence(game, 1);
    ASSERT_TRUE(offset && levelStart);
    EXPECT_LT(offset->getPositionX() + offset->getSizeInPixels().width, 0.0f);
    EXPECT_FALSE(offset->isActive());
    EXPECT_EQ(game->getActiveBlock(), levelStart);
    EXPECT_EQ(log.count("Player reach level 1"), 1);

    // At 16 px a frame, 32 frames scroll 512 px, still inside the 800 px level start. The active
    // block therefore stays the same, and a second log line would mean that its activation ran
    // again.
    stepFrames(30);
    EXPECT_FALSE(offset->isActive());
    EXPECT_EQ(log.count("Player reach level 1"), 1);
}

TEST_F(GameTest, NodeTreeHoldsTheTrackUnderTheEnvironmentNode) {
    writeLevel(1, {BlockSpec(4)});
    Game* game = startGame();
    engine::Sprite* environment = game->getEnvironmentNode();
    EXPECT_EQ(environment->getParent(), game);
    EXPECT_FLOAT_EQ(environment->getPositionX(), 1920.0f * 0.2f);
    EXPECT_FLOAT_EQ(environment->getPositionY(), 1080.0f * 0.3f);
    ASSERT_EQ(game->getTrackNode()->getParent(), environment);
    EXPECT_EQ(game->getTrackNode()->getChildrenCount(), 3u);
    EXPECT_EQ(game->getBlockLayer()->getParent(), game->getTrackNode());

    std::vector<std::pair<std::string, std::string>> fields;
    game->describe(fields);
    // describe() gives its values as text, so the running state is looked for as the string "1".
    EXPECT_NE(std::find(fields.begin(), fields.end(), std::pair<std::string, std::string>{"gameState", "1"}),
              fields.end());
}

TEST_F(GameTest, ARiseWithoutASwipeEndsTheRunAndASwipeUpPassesIt) {
    // Level start 0..5 tiles, a flat block 5..9, then a block one row up from 9 tiles on:
    // it reaches the runner after 1440 / 16 = 90 frames.
    writeLevel(1, {BlockSpec(4), BlockSpec(6).rise(1)});
    Game* idle = startGame();
    stepFrames(100);
    EXPECT_EQ(idle->getGameState(), Game::kStateOver);
    // The position is taken after the run has ended and compared for exact equality below, so even
    // a sub-pixel step would be noticed.
    const float frozen = idle->getBlocks().front()->getPositionX();
    stepFrames(5);
    EXPECT_EQ(idle->getBlocks().front()->getPositionX(), frozen);  // an ended run stands still
    idle->removeFromParent();

    Game* player = startGame();
    // 60 frames scroll 960 px, which puts the runner inside the block that covers 800 to 1440 px.
    // The swipe thus comes before the rise, and the 40 frames after it carry the run to 1600 px,
    // past the edge at 1440.
    stepFrames(60);
    ASSERT_EQ(player->getActiveBlock()->getSequenceNumber(), 2);
    player->touchSwipe(moonquill::gestureRecognizer::Swipe::Up);
    stepFrames(40);
    EXPECT_EQ(player->getGameState(), Game::kStateRunning);
    EXPECT_EQ(player->getActiveBlock()->getSequenceNumber(), 3);
}

TEST_F(GameTest, GapOfMoreThanFivePixelsEndsTheRun) {
    writeLevel(1, {BlockSpec(4)});
    struct Case {
        float gap;
        int state;
    };
    for (const Case& c : {Case{0.0f, Game::kStateRunning}, Case{5.0f, Game::kStateRunning},
                          Case{-5.0f, Game::kStateRunning}, Case{5.01f, Game::kStateOver},
                          Case{-160.0f, Game::kStateOver}}) {
        // Each case gets its own game, because a run that has ended stays ended and would spoil
        // the cases after it.
        Game* game = startGame();
        GameBlock* before = game->addBlock(GameBlock::BlockData(-1, 0, 0), 1);
        GameBlock* after = game->addBlock(GameBlock::BlockData(-1, 5, 0), 2);
        game->setActiveBlock(before);
        // The gap is measured from the far end of the old block to the near end of the new one.
        // Placing the new block relative to that far end makes c.gap the exact difference: 5 px
        // passes in both directions, 5.01 px does not, and -160 px is a drop of one whole tile.
        after->setPositionY(before->getBlockEndPositionY() + c.gap);
        game->setActiveBlock(after);
        EXPECT_EQ(game->getGameState(), c.state) << c.gap;
        // A failed gap test does not make the new block active, yet the old one has been
        // deactivated by then, as the next check shows for both outcomes.
        EXPECT_EQ(game->getActiveBlock() == after, c.state == Game::kStateRunning) << c.gap;
        EXPECT_FALSE(before->isActive());
        game->removeFromParent();
    }
}

TEST_F(GameTest, BlockBecomesActiveOnlyOnceItsLeftEdgeIsPastTheRunner) {
    writeLevel(1, {BlockSpec(4)});
    Game* game = startGame();
    GameBlock::BlockData record(-1, 0, 0);
    GameBlock* block = game->addBlock(record, 1);
    // A move by zero runs the activation test without shifting the block. With its left edge
    // exactly at the runner's x of 0 the block stays inactive, and the next move takes it 0.001 px
    // past, which is enough.
    block->move(engine::Vec2(0.0f, 0.0f));
    EXPECT_FALSE(block->isActive());
    block->move(engine::Vec2(0.001f, 0.0f));
    EXPECT_TRUE(block->isActive());

    // With no width the left and right edges coincide, so there is no position where the left edge
    // has passed the runner and the right edge has not. The moves add up, which tries the block at
    // the runner, just past it and far past it.
    record.width = 0;
    GameBlock* empty = game->addBlock(record, 2);
    for (float x : {0.0f, 0.001f, 100.0f}) {
        empty->move(engine::Vec2(x, 0.0f));
        EXPECT_FALSE(empty->isActive());
    }
    EXPECT_EQ(game->getActiveBlock(), block);
}

TEST_F(GameTest, BlockLeftBehindByAHairDoesNotBecomeActiveAgain) {
    writeLevel(1, {BlockSpec(4)});
    Game* game = startGame();
    GameBlock::BlockData left(-1, -4, 0);
    left.width = 4;
    left.message = "SWIPE UP";
    GameBlock* before = game->addBlock(left, 1);
    GameBlock::BlockData right(-1, 0, 0);
    right.message = "NOW RUN";
    right.slope = 1;
    GameBlock* after = game->addBlock(right, 2);
    // The left block is 4 tiles or 640 px wide, so at -1 it still reaches under the runner, and
    // the tiny move makes it active.
    before->setPositionX(-1.0f);
    before->move(engine::Vec2(0.001f, 0.0f));
    ASSERT_EQ(game->getActiveBlock(), before);
    // The right block passes the runner first in the frame's walk, then the left one still
    // reaches x = 0 (its right edge at exactly 0): taking the place back would measure the
    // gap against the sloped block's far end and end the run.
    before->setPositionX(-640.0f);
    after->move(engine::Vec2(0.001f, 0.0f));
    ASSERT_EQ(game->getActiveBlock(), after);
    // If the left block took the place back here, the gap would run from the sloped block's far
    // end, one row or 160 px up, to the left block at row 0, far over the 5 px allowed.
    before->move(engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(game->getActiveBlock(), after);
    EXPECT_FALSE(before->isActive());
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_EQ(game->getMessages().size(), 2u);  // one hint each, none repeated
}

TEST_F(GameTest, BlocksArePlacedWithinLookAheadAndDroppedBehindTheOutputLimit) {
    std::vector<BlockSpec> track(40, BlockSpec(4));
    writeLevel(1, track);
    Game* game = startGame();
    const auto check = [&] {
        const Game::LevelBuilder& builder = game->getLevelBuilder();
        for (const auto& block : game->getBlocks()) {
            // A block may stay until its right edge is 1.5 window widths, 2880 px, behind the
            // runner, so the width is added before comparing.
            EXPECT_GE(block->getPositionX() + block->getSizeInPixels().width, -1.5f * 1920.0f);
            EXPECT_LE(block->getPositionX(), 3.0f * 1920.0f);
        }
        // The index has to be in range before it is used below. The 40 blocks make a track of 165
        // tiles, so records remain after 401 frames, when the look-ahead reaches about 76 tiles.
        ASSERT_LT(static_cast<std::size_t>(builder.nextIndex), builder.records.size());
        const GameBlock::BlockData& next = builder.records[static_cast<std::size_t>(builder.nextIndex)];
        // The first record not yet placed must lie beyond the look-ahead, otherwise placing
        // stopped too early. After one frame that is the record at 37 tiles: 5920 - 16 = 5904 px,
        // over the limit of 5760.
        EXPECT_GT(static_cast<float>(next.x) * 160.0f - builder.scrollOffset.x, 3.0f * 1920.0f);
    };
    stepFrames(1);
    check();
    EXPECT_EQ(game->getBlocks().size(), 10u);  // records at x -5 .. 37 tiles
    // By now 6416 px have scrolled by, so blocks ending before 3536 px must be gone: the one
    // ending at 21 tiles (3360 px) is dropped, while the one ending at 25 tiles (4000 px) stays.
    stepFrames(400);
    check();
    // Every block is on the block layer and nowhere else.
    EXPECT_EQ(game->getBlockLayer()->getChildrenCount(), game->getBlocks().size());
    EXPECT_EQ(Game::getOutputLimit(), -2880.0f);
}

TEST_F(GameTest, NextLevelFollowsTheLastBlockWithoutAGapAtItsRow) {
    writeLevel(1, {BlockSpec(4), BlockSpec(3).rise(1).sloping(1), BlockSpec(6).rise(1)});
    writeLevel(2, {BlockSpec(4)});
    engine::LogCapture log;
    Game* game = startGame();
    stepFrames(1);
    // Every record of level 1 was within reach, so level 2 was appended after them.
    const Game::LevelBuilder& builder = game->getLevelBuilder();
    // Level 1 gives five records: offset, level start and three blocks. Level 2 adds its level
    // start and one block.
    ASSERT_EQ(builder.records.size(), 7u);
    // This refers into the builder's vector, where appending records can move them, so it is read
    // before the next frame step and not after. The expected x is 5 + 4 + 3 + 6 = 18 tiles, and
    // the two rises give row 2; the slope adds nothing to the row.
    const GameBlock::BlockData& levelTwo = builder.records[5];
    EXPECT_EQ(levelTwo.level, 2);
    EXPECT_EQ(levelTwo.x, 18);
    EXPECT_EQ(levelTwo.y, 2);

    stepFrames(1);
    GameBlock* last = blockWithSequence(game, 4);
    GameBlock* next = blockWithSequence(game, 5);
    ASSERT_TRUE(last && next);
    EXPECT_FLOAT_EQ(next->getPositionX(), last->getPositionX() + last->getSizeInPixels().width);
    EXPECT_FLOAT_EQ(next->getBlockIniPositionY(), last->getBlockEndPositionY());
    EXPECT_EQ(next->getLevel(), 2);
}

TEST_F(GameTest, AngleOnlyEnvironmentRotatesOverItsDefaultSecond) {
    writeLevel(1, {BlockSpec(4).env("<key>angle</key><real>30</real>")});
    Game* game = startGame();
    // Two frames after the activation the rotation must be under way but unfinished, which tells a
    // gradual turn from a jump to 30 degrees.
    stepFrames(52);  // the block at 5 tiles reaches the runner after 50 frames
    ASSERT_EQ(game->getActiveBlock()->getSequenceNumber(), 2);
    EXPECT_GT(game->getEnvironmentNode()->getRotation(), 0.0f);
    EXPECT_LT(game->getEnvironmentNode()->getRotation(), 30.0f);
    stepFrames(60);
    EXPECT_FLOAT_EQ(game->getEnvironmentNode()->getRotation(), 30.0f);
    // Keys that the environment leaves out must leave scale and speed as they were.
    EXPECT_FLOAT_EQ(game->getEnvironmentNode()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(game->getTargetSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(game->getSpeedFactor(), 1.0f);
}

TEST_F(GameTest, SpeedEnvironmentEasesTheFactorTowardsItsTarget) {
    writeLevel(1, {BlockSpec(4).env("<key>speed</key><real>2</real>")});
    Game* game = startGame();
    // Stepping until the target changes makes the 60 frames below count from the change itself,
    // whichever frame it falls on. The limit of 120 keeps a change that never comes from looping
    // for ever; the check after the loop then fails.
    for (int frame = 0; frame < 120 && game->getTargetSpeedFactor() == 1.0f; ++frame) stepFrames(1);
    EXPECT_FLOAT_EQ(game->getTargetSpeedFactor(), 2.0f);
    stepFrames(60);
    // The factor has covered about 0.64 of the way from 1 to 2, so it approaches the target
    // gradually instead of jumping to it.
    EXPECT_NEAR(game->getSpeedFactor(), 1.64f, 0.01f);
    EXPECT_NEAR(game->getVelocity().x, kSpeed * game->getSpeedFactor(), 0.01f);
}

TEST_F(GameTest, SecondScaleChangeStopsTheFirstAndStartsFromTheCurrentScale) {
    writeLevel(1, {BlockSpec(4).env("<key>scale</key><real>2</real>"),
                   BlockSpec(4).env("<key>scale</key><real>0.5</real><key>scaleTime</key><real>0.5</real>")});
    Game* game = startGame();
    engine::Sprite* environment = game->getEnvironmentNode();
    // There may be no active block before the first step, hence the null test ahead of reading the
    // sequence number.
    for (int frame = 0; frame < 200 && (game->getActiveBlock() == nullptr ||
                                        game->getActiveBlock()->getSequenceNumber() != 3);
         ++frame) {
        stepFrames(1);
    }
    ASSERT_EQ(game->getActiveBlock()->getSequenceNumber(), 3);
    // The first change (1 → 2 over 1 s) ran for about 40 frames.
    const float reached = environment->getScaleX();
    EXPECT_GT(reached, 1.5f);
    EXPECT_LT(reached, 2.0f);
    // A first change left running would make this two, with both actions writing the same scale.
    EXPECT_EQ(environment->getNumberOfRunningActions(), 1u);
    stepFrames(1);
    // One frame on, the scale is already below the value reached, so the second change neither
    // finishes the first nor restarts from 2.
    EXPECT_LT(environment->getScaleX(), reached);
    stepFrames(40);
    EXPECT_FLOAT_EQ(environment->getScaleX(), 0.5f);
}

TEST_F(GameTest, LevelWithoutSettingsPlaysAtTheDefaultSpeed) {
    writeResource(Game::LevelBuilder::levelFilePath(1, 1),
                  "<plist version=\"1.0\"><dict><key>world</key><array/></dict></plist>");
    Game* game = startGame();
    stepFrames(1);
    EXPECT_FLOAT_EQ(game->getVelocity().x, 1000.0f);
    EXPECT_EQ(game->getLevelData().defaultBlockColor, engine::Color3B::BLACK);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
}

// A speed of 0 used to leave the track standing still for ever, with nothing in the log.
TEST_F(GameTest, ALevelSpeedOfZeroRunsAtTheDefaultSpeedAndNamesTheFile) {
    writeLevel(1, {BlockSpec(4)}, 0.0f);
    engine::LogCapture log;
    Game* game = startGame();
    stepFrames(1);
    EXPECT_FLOAT_EQ(game->getVelocity().x, 1000.0f);
    EXPECT_EQ(log.count("world/worlds/001/001.xml: settings.speed \"0\" is not a speed above 0"), 1);
    EXPECT_GT(game->getLevelBuilder().scrollOffset.x, 0.0f) << "the track moves";
}

TEST_F(GameTest, DestroyedGameLayerLetsGoOfTheCatalogueAndItsCamera) {
    writeLevel(1, {BlockSpec(4)});
    Game* game = startGame();
    // Counted while the layer and its camera are both in the scene, so the difference after
    // removal covers both.
    const std::size_t children = scene->getChildrenCount();
    game->removeFromParent();
    stepFrames(1);  // the frame's pool lets go of the last reference
    EXPECT_EQ(AppData::getInstance()->game, nullptr);
    EXPECT_EQ(scene->getChildrenCount(), children - 2);  // the layer and its camera
}

}  // namespace

namespace {

// Where opaque blocks stand side by side across the whole window, the scenery's grounds
// need not be drawn below the lowest top of their bodies (a block's top row has soft
// corners); a fading block or a turned track hides nothing.
TEST_F(GameTest, TheTrackHidesTheWindowsBottomUpToTheLowestTopOfItsBlocksBodies) {
    // Every byte is 255, alpha included, which makes the tile images fully opaque.
    std::vector<uint8_t> pixels(std::size_t(64) * 64 * 4, 255);
    const std::vector<uint8_t> png = engine::Image::encodePng(64, 64, pixels.data());
    for (const char* tile : {"m", "tl", "tr", "tc", "ml", "mr"}) {
        writeResource(std::string("graphics/worlds-tiles/forest/") + tile + ".png", std::string(png.begin(), png.end()));
    }
    writeLevel(1, {BlockSpec(8), BlockSpec(6).rise(1), BlockSpec(8).rise(-2), BlockSpec(30)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    stepFrames(2);
    float lowest = std::numeric_limits<float>::infinity();
    for (const auto& block : game->getBlocks()) {
        const glm::mat4 m = block->getNodeToWorldTransform();
        const float left = m[3][0];
        const float right = left + m[0][0] * block->getSizeInPixels().width;
        // Blocks are placed well ahead of the window, so those outside it must not count. The
        // block at 19 tiles lies on row -1 and would pull the minimum down, though it is still
        // about 3008 px ahead of the runner.
        if (right <= 0.0f || left >= 1920.0f) continue;
        // The body begins one tile below the block's origin, so the local y of -kTile is taken to
        // world space using scale and translation alone. That holds while nothing is rotated and
        // the blocks are flat, as they are here.
        lowest = std::min(lowest, m[1][1] * -GameBlock::kTile + m[3][1]);
    }
    ASSERT_TRUE(std::isfinite(lowest));
    // Zero is also the answer for a track that hides nothing, so the expected height must differ
    // from it for the comparison below to mean anything.
    EXPECT_GT(lowest, 0.0f);
    EXPECT_FLOAT_EQ(game->getHeightHiddenByTrack(), lowest);

    GameBlock* second = blockWithSequence(game, 2);
    ASSERT_NE(second, nullptr);
    // Sequence 2 is the flat block from 5 to 13 tiles, which is inside the window. Each condition
    // is undone before the next is set, so every zero has a single cause.
    second->setOpacity(200);
    EXPECT_EQ(game->getHeightHiddenByTrack(), 0.0f);
    second->setOpacity(255);
    game->getEnvironmentNode()->setRotation(3.0f);
    EXPECT_EQ(game->getHeightHiddenByTrack(), 0.0f);
    game->getEnvironmentNode()->setRotation(0.0f);
    // A block left out leaves a gap.
    second->setVisible(false);
    EXPECT_EQ(game->getHeightHiddenByTrack(), 0.0f);
}

}  // namespace
