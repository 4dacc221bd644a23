// The host's --level and --level-file as the game takes them: a run starts at the level
// asked for, or plays a designer's file first and goes on with the world; the options are
// checked against the world's files; and a saved file restarts a watched run, once per
// save, while a broken save leaves the run going with one log line.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/LaunchOptions.h"
#include "engine/core/Log.h"
#include "game/level/GameFixture.h"
#include "game/objects/AppData.h"

namespace {

using level_testing::BlockSpec;

class LevelOptionsTest : public level_testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        for (int level = 1; level <= 3; ++level) writeLevel(level, {BlockSpec(6), BlockSpec(6)});
    }
    void TearDown() override {
        engine::LaunchOptions::current() = engine::LaunchOptions{};
        GameFixture::TearDown();
    }
    // A level file outside the resource root, as a designer keeps it.
    std::string writeOwnFile(const std::string& name, const std::string& contents) {
        const std::string path = (resourceRoot.parent_path() / name).string();
        std::ofstream(path, std::ios::trunc) << contents;
        return path;
    }
    engine::LaunchOptions& launch = engine::LaunchOptions::current();
};

TEST_F(LevelOptionsTest, ARunStartsAtTheLevelAskedForAndGoesOnToTheNext) {
    launch.level = 2;
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    stepFrames(2);
    ASSERT_NE(game->getActiveBlock(), nullptr);
    EXPECT_EQ(game->getActiveBlock()->getLevel(), 2);
    EXPECT_EQ(game->getLevelBuilder().records.front().level, 2) << "the offset block copies level 2's start";
    // Level 1's settings still give the run its speed.
    EXPECT_EQ(game->getLevelData().speed.x, kSpeed);
    engine::LogCapture log;
    stepFrames(200);
    EXPECT_TRUE(log.contains("Player reach level 3"));
}

TEST_F(LevelOptionsTest, ALevelFileIsPlayedFirstWithItsOwnSettingsThenTheWorldGoesOn) {
    launch.levelFile = writeOwnFile("002.xml", level_testing::levelFile(480.0f, {BlockSpec(3), BlockSpec(4)}));
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    const auto& records = game->getLevelBuilder().records;
    ASSERT_EQ(records.size(), 4u);  // offset, start, two blocks
    EXPECT_EQ(records[1].level, 2) << "named 002.xml, it plays as level 2";
    EXPECT_EQ(records[2].width, 3);
    EXPECT_EQ(game->getLevelData().speed.x, 480.0f);
    engine::LogCapture log;
    stepFrames(300);
    EXPECT_TRUE(log.contains("Player reach level 3")) << "then the world's level 3";
}

TEST_F(LevelOptionsTest, TheOptionsAreCheckedAgainstTheWorld) {
    engine::LaunchOptions options;
    EXPECT_EQ(Game::checkLevelOptions(options), "");
    options.level = 3;
    EXPECT_EQ(Game::checkLevelOptions(options), "");
    options.level = 4;
    EXPECT_EQ(Game::checkLevelOptions(options), "--level 4: world 1 has levels 1 to 3");
    options.level = 0;
    options.levelFile = writeOwnFile("good.xml", level_testing::levelFile(700.0f, {BlockSpec(4)}));
    EXPECT_EQ(Game::checkLevelOptions(options), "");
    options.levelFile = "/no/such/level.xml";
    EXPECT_EQ(Game::checkLevelOptions(options), "--level-file /no/such/level.xml: it does not exist");
    options.levelFile = writeOwnFile("cut.xml", "<plist><dict><key>world</key><array>");
    EXPECT_NE(Game::checkLevelOptions(options).find("cut.xml: not well-formed XML"), std::string::npos)
        << Game::checkLevelOptions(options);
}

TEST_F(LevelOptionsTest, SavingAWatchedFileRestartsTheRunAndABrokenSaveIsOnlyLogged) {
    launch.levelFile = writeOwnFile("mine.xml", level_testing::levelFile(kSpeed, {BlockSpec(40)}));
    launch.watchLevelFile = true;
    Game* first = startGame();
    ASSERT_NE(first, nullptr);
    stepFrames(60);
    EXPECT_EQ(AppData::getInstance()->game, first) << "nothing changed, nothing reloads";

    engine::LogCapture log;
    writeOwnFile("mine.xml", level_testing::levelFile(kSpeed, {BlockSpec(30), BlockSpec(2)}));
    stepFrames(31);  // looked at twice a second
    Game* second = AppData::getInstance()->game;
    ASSERT_NE(second, first);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(log.contains("Level file " + launch.levelFile + " reloaded: the run starts again at level 1"));
    EXPECT_EQ(second->getLevelBuilder().records[3].width, 2);

    writeOwnFile("mine.xml", "<plist><dict><key>world</key>");
    stepFrames(31);
    EXPECT_EQ(AppData::getInstance()->game, second);
    EXPECT_EQ(second->getGameState(), Game::kStateRunning);
    EXPECT_TRUE(log.contains("Level file " + launch.levelFile + " did not reload: not well-formed XML"));
    int reloads = 0;
    for (const auto& line : log.lines()) reloads += line.message.find("reloaded") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reloads, 1);
}

}  // namespace
