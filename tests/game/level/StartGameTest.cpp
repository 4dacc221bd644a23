// `--start game`: launching goes straight into a run instead of the splash.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/Device.h"
#include "engine/app/LaunchOptions.h"
#include "game/app/GameApplication.h"
#include "game/objects/AppData.h"
#include "game/level/GameFixture.h"

namespace {

using level_testing::BlockSpec;

class StartGameTest : public level_testing::GameFixture {
protected:
    // The launch options are global and would send the next test straight into a run. The
    // application goes before the base class tears down the engine state it was started on.
    void TearDown() override {
        engine::LaunchOptions::current() = engine::LaunchOptions{};
        application.reset();
        GameFixture::TearDown();
    }
    std::unique_ptr<GameApplication> application;
};

TEST_F(StartGameTest, LaunchAddsARunningGameLayerAtZOrderOne) {
    writeLevel(1, {BlockSpec(4)});
    // Has to be set before the launch call, which decides between a run and the splash.
    engine::LaunchOptions::current().start = engine::LaunchOptions::Start::Game;
    engine::Device::setDPI(160);
    application = std::make_unique<GameApplication>();
    ASSERT_TRUE(application->applicationDidFinishLaunching());

    Game* game = AppData::getInstance()->game;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getParent(), mq::AppScene::getInstance());
    EXPECT_EQ(game->getLocalZOrder(), 1);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    // The planner's frame rules apply here: blocks are placed at the end of the first frame, so
    // one can become active in the second at the earliest.
    stepFrames(2);
    ASSERT_NE(game->getActiveBlock(), nullptr);
    EXPECT_EQ(game->getActiveBlock()->getLevel(), 1);
}

TEST_F(StartGameTest, NormalLaunchStartsNoRun) {
    writeLevel(1, {BlockSpec(4)});
    engine::Device::setDPI(160);
    application = std::make_unique<GameApplication>();
    ASSERT_TRUE(application->applicationDidFinishLaunching());
    // No start option is set here, so this relies on TearDown having cleared the one from the test
    // above.
    EXPECT_EQ(AppData::getInstance()->game, nullptr);
}

}  // namespace
