// The levels that ship with the game: the ten written by hand teach the game in order,
// and every level of the world, through one run into its first level again, can be beaten
// by a person who swipes in time (tools/levels/LevelProof.h says what such a person can
// do). The proof itself is shown to refuse tracks that nobody could play.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/FileUtils.h"
#include "game/level/Game.h"
#include "game/level/ScopedResourceRoot.h"
#include "game/objects/AppData.h"
#include "tools/levels/LevelProof.h"

namespace {

using engine::ValueMap;
using engine::ValueVector;
using BlockData = GameBlock::BlockData;

constexpr int kLevels = 10;         // written by hand
constexpr int kWorldLevels = 250;  // in world 1

// Gives each test the shipped catalogues and a way to build the shipped track. Both depend on
// `root`, which as a member is set up before SetUp runs and restores the previous folders when the
// fixture is destroyed.
class ShippedLevels : public ::testing::Test {
protected:
    void SetUp() override {
        AppData::readCatalogue(AppData::readSettingsList("settings/runners.xml"), "runners",
                               runners);
        AppData::readCatalogue(AppData::readSettingsList("settings/obstacles.xml"), "obstacles",
                               obstacles);
        // A fatal failure in SetUp keeps the test body from running, so the tests can call
        // `runners.at("indi")` without it throwing.
        ASSERT_TRUE(runners.count("indi"));
        ASSERT_FALSE(obstacles.empty());
    }

    // The records of levels first..last as the builder appends them, one vector per level.
    std::vector<std::vector<BlockData>> levelRecords(int count) {
        Game::LevelBuilder builder;
        builder.start(1, 1);
        // start already supplies the first level, so `count` levels need count - 1 further calls:
        // ten levels take nine.
        for (int i = 1; i < count; ++i) {
            builder.getNextLevel();
        }
        std::vector<std::vector<BlockData>> levels;
        for (size_t i = 1; i < builder.records.size(); ++i) {  // 0 is the offset record
            // A level number opens a new group and -1 continues the current one. Record 1 must
            // therefore carry a number, or back() would be called on an empty vector.
            if (builder.records[i].level != -1) {
                levels.emplace_back();
            }
            levels.back().push_back(builder.records[i]);
        }
        return levels;
    }

    // Has to stay a member rather than a local of SetUp, because the tests read level files after
    // SetUp has returned.
    testing_support::ScopedResourceRoot root{testing_support::shippedResources()};
    std::map<std::string, GameRunner::Parameters> runners;
    std::map<std::string, GameObstacle::Parameters> obstacles;
};

TEST_F(ShippedLevels, WorldOneHasItsLevelFilesWithBlocks) {
    EXPECT_FALSE(Game::LevelBuilder::readLevelFile(1, kWorldLevels + 1).found);
    for (int level = 1; level <= kWorldLevels; ++level) {
        SCOPED_TRACE(level);
        const ValueMap file = engine::FileUtils::getInstance().getValueMapFromFile(
            Game::LevelBuilder::levelFilePath(1, level));
        ASSERT_TRUE(file.count("world"));
        EXPECT_GE(file.at("world").asValueVector().size(), 5u);
        // Only the first level's settings are read in a run; later ones would mislead.
        EXPECT_EQ(file.count("settings"), level == 1 ? 1u : 0u);
    }
}

TEST_F(ShippedLevels, TheFirstLevelShowsTheSwipeHintsBeforeTheirSteps) {
    const std::vector<BlockData> level = levelRecords(1).at(0);
    std::vector<std::string> messages;
    // The last block has no successor within the level, so its message is neither checked nor
    // collected. Writing `i + 1 < size` instead of `i < size - 1` avoids unsigned wrap-around on
    // an empty level.
    for (size_t i = 0; i + 1 < level.size(); ++i) {
        const BlockData& block = level[i];
        if (block.message.empty()) {
            continue;
        }
        messages.push_back(block.message);
        // Rows between the end of this block and the start of the next. The slope has to be
        // counted: a block at y 1 with slope 1 ends at row 2, so a next block at y 2 gives 0 and
        // needs no swipe.
        const int change = level[i + 1].y - (block.y + block.slope);
        if (block.message == "SWIPE UP") {
            EXPECT_EQ(change, 1) << "the up hint stands on the block before a rise";
        } else if (block.message == "SWIPE DOWN") {
            EXPECT_EQ(change, -1) << "the down hint stands on the block before a drop";
        } else {
            EXPECT_EQ(change, 0) << "no swipe is due while \"NOW RUN\" shows";
        }
    }
    // Pins the order as well as the set, and that each hint appears once.
    EXPECT_EQ(messages, (std::vector<std::string>{"SWIPE UP", "SWIPE DOWN", "NOW RUN"}));
    // Nothing before the first hint asks for a swipe.
    for (size_t i = 0; i + 1 < level.size() && level[i].message.empty(); ++i) {
        EXPECT_EQ(level[i + 1].y, level[i].y + level[i].slope) << i;
    }
}

TEST_F(ShippedLevels, TheyIntroduceOneThingAtATimeAndGetFaster) {
    const auto levels = levelRecords(kLevels);
    ASSERT_EQ(levels.size(), static_cast<size_t>(kLevels));
    // Gives the number, from 1, of the first level with a block for which `has` holds. If there is
    // none it gives 11, which is past every real level and so fails the upper bounds below.
    const auto first = [&](auto has) {
        for (int n = 0; n < kLevels; ++n) {
            if (std::any_of(levels[n].begin(), levels[n].end(), has)) {
                return n + 1;
            }
        }
        return kLevels + 1;
    };
    // Builds a predicate for `first`; the type is captured by value because the returned lambda
    // outlives this call.
    const auto withObject = [](GameObjectType type) {
        return [type](const BlockData& b) {
            return std::any_of(b.objects.begin(), b.objects.end(),
                               [type](const auto& o) { return o.type == type; });
        };
    };
    const int slopes = first([](const BlockData& b) { return b.slope != 0; });
    const int coins = first(withObject(GameObjectType::Pickup));
    const int obstaclesFrom = first(withObject(GameObjectType::Obstacle));
    const int zoom = first([](const BlockData& b) { return b.gameEnviroment.scale != noValue; });
    const int tilt = first([](const BlockData& b) { return b.gameEnviroment.angle != noValue; });
    EXPECT_EQ(first([](const BlockData& b) { return !b.message.empty(); }), 1);
    // The chain is strict, so no two of these may first appear in the same level. With hints in
    // level 1, the earliest possible levels are 2, 3, 4 and 5 for slopes, coins, obstacles and
    // zoom.
    EXPECT_LT(1, slopes);
    EXPECT_LT(slopes, coins);
    EXPECT_LT(coins, obstaclesFrom);
    EXPECT_LT(obstaclesFrom, zoom);
    EXPECT_LE(zoom, kLevels);
    // Tilt only has to appear somewhere; its place among the others is left open.
    EXPECT_LE(tilt, kLevels);

    float speed = 1.0f;
    for (int n = 0; n < kLevels; ++n) {
        for (const BlockData& b : levels[n]) {
            // A block without a speed keeps the one before it, so only blocks that set one are
            // compared, each with the last one set, across level borders too.
            if (b.gameEnviroment.speed != noValue) {
                EXPECT_GE(b.gameEnviroment.speed, speed) << "level " << n + 1;
                speed = b.gameEnviroment.speed;
            }
        }
    }
    // Without this, levels that never change the speed would pass as well.
    EXPECT_GT(speed, 1.0f);
}

// An obstacle's height is given in pixels above its block's left end and does not follow
// a slope, so on a sloped block it would float or sink.
TEST_F(ShippedLevels, ObstaclesStandOnFlatBlocks) {
    for (const auto& level : levelRecords(kLevels)) {
        for (const BlockData& b : level) {
            for (const auto& o : b.objects) {
                if (o.type == GameObjectType::Obstacle) {
                    // Only the first record of a level carries its number, hence front() and not
                    // `b.level`.
                    EXPECT_EQ(b.slope, 0) << "level " << level.front().level << ", x " << b.x;
                    // playTrack skips obstacles with an unknown id, so a misspelt one would drop
                    // out of the playability test unnoticed if it were not caught here.
                    EXPECT_TRUE(obstacles.count(o.id)) << o.id;
                }
            }
        }
    }
}

TEST_F(ShippedLevels, EveryLevelCanBeBeatenBySwipingInTime) {
    // One run through the world and on into its first level again, at the last level's speed.
    Game::LevelBuilder builder;
    builder.start(1, 1);
    for (int i = 1; i <= kWorldLevels + 1; ++i) {
        builder.getNextLevel();
    }
    int64_t goal = -1;
    for (size_t i = 0; i < builder.records.size(); ++i) {
        if (builder.records[i].level == kWorldLevels + 2) {
            goal = static_cast<int64_t>(i);
        }
    }
    ASSERT_GT(goal, 0);
    Game::LevelData settings;
    settings.setData(engine::FileUtils::getInstance()
                         .getValueMapFromFile(Game::LevelBuilder::levelFilePath(1, 1))
                         .at("settings")
                         .asValueMap());

    const levels::ProofResult result =
        levels::proveTrack(builder.records, goal, settings.speed.x, runners.at("indi"), obstacles);
    int level = 0;
    for (int64_t i = 0; i <= std::max<int64_t>(result.failedRecord, 0); ++i) {
        level = builder.records[i].level != -1 ? builder.records[i].level : level;
    }
    EXPECT_TRUE(result.playable) << "level " << level << ", record " << result.failedRecord << ": "
                                 << result.reason;
}

TEST_F(ShippedLevels, TheProofRefusesTracksNobodyCouldPlay) {
    const auto rock = [](float x) {
        return ValueMap{{"type", "obstacle"}, {"id", "rock"}, {"x", x}, {"y", 0}};
    };
    const auto branch = [](float x) {
        return ValueMap{{"type", "obstacle"}, {"id", "branch"}, {"x", x}, {"y", 130}};
    };
    struct Case {
        const char* what;
        ValueVector blocks;
        bool beatable;
    };
    const Case cases[] = {
        {"a one-tile block to raise: no time to react",
         {ValueMap{{"width", 1}}, ValueMap{{"width", 6}, {"y", 1}}}, false},
        {"a three-tile block to raise", {ValueMap{{"width", 3}}, ValueMap{{"width", 6}, {"y", 1}}},
         true},
        {"three rows on three tiles", {ValueMap{{"width", 3}}, ValueMap{{"width", 6}, {"y", 3}}},
         false},
        {"three rows on six tiles", {ValueMap{{"width", 6}}, ValueMap{{"width", 6}, {"y", 3}}},
         true},
        {"a step of four rows, beyond any schedule",
         {ValueMap{{"width", 20}}, ValueMap{{"width", 6}, {"y", 4}}}, false},
        {"a rock at the start of a block",
         {ValueMap{{"width", 4}, {"objects", ValueVector{rock(0.1f)}}}, ValueMap{{"width", 6}}},
         false},
        {"a rock in the middle of a long block",
         {ValueMap{{"width", 8}, {"objects", ValueVector{rock(0.5f)}}}, ValueMap{{"width", 6}}},
         true},
        {"a low branch over a block that must rise after it",
         {ValueMap{{"width", 3}, {"objects", ValueVector{branch(0.5f)}}},
          ValueMap{{"width", 6}, {"y", 1}}},
         false},
        {"a low branch passed a row lower",
         {ValueMap{{"width", 8}, {"objects", ValueVector{branch(0.5f)}}},
          ValueMap{{"width", 6}, {"y", -1}}},
         true},
    };
    const engine::Value landing(ValueMap{{"width", 4}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game::LevelBuilder builder;
        builder.level = 1;
        ValueVector blocks = c.blocks;
        blocks.push_back(landing);
        builder.appendLevel(blocks);
        builder.addOffsetBlock();
        const auto goal = static_cast<int64_t>(builder.records.size()) - 1;
        const levels::ProofResult result =
            levels::proveTrack(builder.records, goal, 1000.0f, runners.at("indi"), obstacles);
        EXPECT_EQ(result.playable, c.beatable) << result.reason;
        if (!result.playable) {
            EXPECT_EQ(result.failedRecord, 2) << "the block that needs moving, after the offset and start blocks";
        }
    }
}

// Slack is how much later than the earliest moment a person may start swiping on a block:
// a block of 8 tiles at 1000 px/s is active for 1.28 s, the first row moves 0.25 s after
// the start at the earliest and each further one 0.25 s later.
TEST_F(ShippedLevels, TheSlackIsHowLongAPersonMayWaitBeforeSwiping) {
    struct Case {
        int rows;
        float slack;
    };
    for (const Case c : {Case{1, 1.28f - 0.25f}, Case{2, 1.28f - 0.5f}, Case{3, 1.28f - 0.75f}}) {
        SCOPED_TRACE(c.rows);
        Game::LevelBuilder builder;
        builder.level = 1;
        builder.appendLevel({ValueMap{{"width", 8}}, ValueMap{{"width", 6}, {"y", c.rows}}, ValueMap{{"width", 4}}});
        builder.addOffsetBlock();
        const levels::ProofResult result = levels::proveTrack(
            builder.records, static_cast<int64_t>(builder.records.size()) - 1, 1000.0f, runners.at("indi"), obstacles);
        ASSERT_TRUE(result.playable) << result.reason;
        ASSERT_EQ(result.slack.size(), 1u) << "only the block before the step needs a swipe";
        EXPECT_EQ(result.slack[0].record, 2);
        EXPECT_NEAR(result.slack[0].seconds, c.slack, 2.0f / 60.0f);
    }
}

}  // namespace
