// The level builder: absolute positions from relative rows, level-start and offset
// records, the next level following without a gap, and what happens when the level files
// of a world run out or are missing.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/level/Game.h"
#include "game/level/ScopedResourceRoot.h"

namespace {

using engine::ValueMap;
using engine::ValueVector;
using BlockData = GameBlock::BlockData;

struct Row {
    int level, x, y, width, slope;
};

void expectRecords(const std::vector<BlockData>& records, const std::vector<Row>& rows) {
    ASSERT_EQ(records.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(records[i].level, rows[i].level);
        EXPECT_EQ(records[i].x, rows[i].x);
        EXPECT_EQ(records[i].y, rows[i].y);
        EXPECT_EQ(records[i].width, rows[i].width);
        EXPECT_EQ(records[i].slope, rows[i].slope);
    }
}

class LevelBuilderFiles : public ::testing::Test {
protected:
    testing_support::ScopedResourceRoot root{PEBBLE_TEST_DATA_DIR "/levels/worked"};
    Game::LevelBuilder builder;
};

TEST_F(LevelBuilderFiles, TheWorkedExample) {
    builder.start(1, 1);
    expectRecords(builder.records, {
                                       {1, -5, 0, 5, 0},
                                       {1, 0, 0, 5, 0},
                                       {-1, 5, 0, 4, 0},
                                       {-1, 9, 1, 3, 1},
                                       {-1, 12, 2, 6, 0},
                                   });
    EXPECT_EQ(builder.trackX, 18);
    EXPECT_EQ(builder.trackY, 2);
    EXPECT_EQ(builder.nextIndex, 0);
    EXPECT_EQ(builder.world, 1);
    EXPECT_EQ(builder.level, 1);
    EXPECT_EQ(builder.scrollOffset, engine::Vec2());
    EXPECT_EQ(builder.records[3].message, "SWIPE UP");
    EXPECT_EQ(builder.records[4].objects.size(), 2u);
}

TEST_F(LevelBuilderFiles, TheNextLevelStartsWhereTheLastBlockEnds) {
    builder.start(1, 1);
    builder.getNextLevel();
    EXPECT_EQ(builder.level, 2);
    ASSERT_EQ(builder.records.size(), 9u);
    expectRecords({builder.records.begin() + 5, builder.records.end()},
                  {
                      {2, 18, 2, 5, 0},   // level start at the last block's row
                      {-1, 23, -1, 2, 0}, // three rows down, below row 0
                      {-1, 25, -1, 0, 0}, // no width: takes no track, no y: same row
                      {-1, 25, -1, 3, 0}, // starts where the empty block started
                  });
    EXPECT_EQ(builder.trackX, 28);
    EXPECT_EQ(builder.trackY, -1);
}

TEST_F(LevelBuilderFiles, AfterTheLastFileTheWorldRepeatsWhileLevelsKeepCounting) {
    builder.start(1, 1);
    builder.getNextLevel();
    engine::LogCapture log;
    builder.getNextLevel();  // no file for level 3: level 1's blocks, numbered 3
    EXPECT_EQ(builder.level, 3);
    EXPECT_EQ(builder.fileLevel, 1);
    expectRecords({builder.records.begin() + 9, builder.records.end()},
                  {
                      {3, 28, -1, 5, 0},
                      {-1, 33, -1, 4, 0},
                      {-1, 37, 0, 3, 1},
                      {-1, 40, 1, 6, 0},
                  });
    EXPECT_EQ(log.count("world/worlds/001/003.xml"), 1);
    builder.getNextLevel();  // level 4 reads level 2's file again
    EXPECT_EQ(builder.fileLevel, 2);
    EXPECT_EQ(builder.records.back().width, 3);
    EXPECT_EQ(builder.records[13].level, 4);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LevelBuilderFiles, AStartBeyondTheFilesBeginsWithLevelOnesBlocks) {
    builder.start(1, 7);
    EXPECT_EQ(builder.level, 7);
    expectRecords(builder.records, {
                                       {7, -5, 0, 5, 0},
                                       {7, 0, 0, 5, 0},
                                       {-1, 5, 0, 4, 0},
                                       {-1, 9, 1, 3, 1},
                                       {-1, 12, 2, 6, 0},
                                   });
}

TEST_F(LevelBuilderFiles, AWorldWithoutBlocksGivesLevelStartsOnlyAndLogsOnce) {
    struct Case {
        int world;
        const char* reason;
    };
    for (const Case& c : {Case{2, "it has no \"world\" list of blocks"}, Case{3, "does not exist"}}) {
        const int world = c.world;
        SCOPED_TRACE(world);
        engine::LogCapture log;
        builder.start(world, 1);
        for (int i = 0; i < 3; ++i) {
            builder.getNextLevel();
        }
        expectRecords(builder.records, {
                                           {1, -5, 0, 5, 0},
                                           {1, 0, 0, 5, 0},
                                           {2, 5, 0, 5, 0},
                                           {3, 10, 0, 5, 0},
                                           {4, 15, 0, 5, 0},
                                       });
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].priority, engine::LogPriority::Warn);
        EXPECT_EQ(log.lines()[0].message, Game::LevelBuilder::levelFilePath(world, 1) + ": " + c.reason +
                                              "; level 1 is its start block only");
    }
}

// A broken file in the middle of a world used to end the world there: the builder went
// back to level 1's blocks, the files after it were never played, and all it said was a
// debug line without the file's name. Now the broken level is its start block only, the
// next file follows, and each broken file is named once with what is wrong with it.
TEST_F(LevelBuilderFiles, ABrokenFileCostsItsOwnLevelOnlyAndIsNamedOnce) {
    engine::LogCapture log;
    builder.start(4, 1);
    builder.getNextLevel();  // 002.xml: cut short
    builder.getNextLevel();  // 003.xml: good
    builder.getNextLevel();  // 004.xml: "world" is a dictionary
    builder.getNextLevel();  // no 005.xml: level 1's blocks again
    builder.getNextLevel();  // 002.xml again: still broken, not logged again
    expectRecords(builder.records, {
                                       {1, -5, 0, 5, 0},
                                       {1, 0, 0, 5, 0},
                                       {-1, 5, 0, 4, 0},
                                       {2, 9, 0, 5, 0},
                                       {3, 14, 0, 5, 0},
                                       {-1, 19, 0, 7, 0},
                                       {4, 26, 0, 5, 0},
                                       {5, 31, 0, 5, 0},
                                       {-1, 36, 0, 4, 0},
                                       {6, 40, 0, 5, 0},
                                   });
    std::vector<std::string> warnings;
    for (const engine::LogCapture::Line& line : log.lines()) {
        if (line.priority == engine::LogPriority::Warn) warnings.push_back(line.message);
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("world/worlds/004/002.xml: not a property list (not well-formed XML", 0), 0u)
        << warnings[0];
    EXPECT_NE(warnings[0].find("; level 2 is its start block only"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[1], "world/worlds/004/004.xml: \"world\" is a dictionary, not a list of blocks; level 4 is "
                           "its start block only");
}

TEST_F(LevelBuilderFiles, ASecondRunGivesIdenticalRecords) {
    builder.start(1, 1);
    builder.getNextLevel();
    builder.getNextLevel();
    const std::vector<BlockData> first = builder.records;
    builder.nextIndex = 4;
    builder.scrollOffset = engine::Vec2(123, 0);
    builder.start(1, 1);
    EXPECT_EQ(builder.nextIndex, 0);
    EXPECT_EQ(builder.scrollOffset, engine::Vec2());
    builder.getNextLevel();
    builder.getNextLevel();
    EXPECT_EQ(builder.records, first);
}

TEST(LevelBuilder, AnEmptyLevelStillAppendsItsLevelStart) {
    Game::LevelBuilder builder;
    builder.level = 4;
    builder.trackX = 10;
    builder.trackY = -2;
    builder.appendLevel({});
    expectRecords(builder.records, {{4, 10, -2, 5, 0}});
    EXPECT_EQ(builder.trackX, 15);
    EXPECT_EQ(builder.trackY, -2);
}

TEST(LevelBuilder, FileRowsAreRelativeAndSlopesDoNotMoveTheNextRow) {
    Game::LevelBuilder builder;
    builder.level = 1;
    builder.appendLevel(ValueVector{
        ValueMap{{"width", 2}, {"slope", 2}},  // ends two rows up ...
        ValueMap{{"width", 2}},                // ... but the next block stays at row 0
        ValueMap{{"width", 2}, {"y", -4}},
        ValueMap{{"width", 2}, {"y", 1}},
        "not a map",  // read as an empty map: a block of width 0 on the same row
    });
    expectRecords(builder.records, {
                                       {1, 0, 0, 5, 0},
                                       {-1, 5, 0, 2, 2},
                                       {-1, 7, 0, 2, 0},
                                       {-1, 9, -4, 2, 0},
                                       {-1, 11, -3, 2, 0},
                                       {-1, 13, -3, 0, 0},
                                   });
}

TEST(LevelBuilder, TheOffsetRecordCopiesTheFirstLevelStart) {
    Game::LevelBuilder builder;
    builder.level = 2;
    builder.trackY = 3;
    builder.appendLevel({});
    builder.records.front().message = "hello";
    builder.addOffsetBlock();
    ASSERT_EQ(builder.records.size(), 2u);
    EXPECT_EQ(builder.records[0].x, -5);
    EXPECT_EQ(builder.records[0].level, 2);
    EXPECT_EQ(builder.records[0].y, 3);
    EXPECT_EQ(builder.records[0].slope, 0);
    EXPECT_EQ(builder.records[0].message, "hello");
}

TEST(LevelBuilder, TrackPositionsStayWithinTheLimit) {
    Game::LevelBuilder builder;
    builder.level = 1;
    const ValueMap huge{{"width", 2000000000}, {"y", 2000000000}};
    builder.appendLevel(ValueVector{huge, huge, huge});
    EXPECT_EQ(builder.trackX, GameBlock::kTrackLimit);
    EXPECT_EQ(builder.trackY, GameBlock::kTrackLimit);
    EXPECT_EQ(builder.records.back().x, GameBlock::kTrackLimit);
}

TEST(LevelBuilder, LevelFilePathsAreZeroPadded) {
    EXPECT_EQ(Game::LevelBuilder::levelFilePath(1, 2), "world/worlds/001/002.xml");
    EXPECT_EQ(Game::LevelBuilder::levelFilePath(12, 345), "world/worlds/012/345.xml");
}

}  // namespace
