// Long runs: minutes of play by the built-in player over the shipped levels, and a
// thousand trips to the background and back, end with a flat node count.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/AudioEngine.h"
#include "engine/app/Device.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "game/app/GameApplication.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "support/EngineFixture.h"

namespace {

class SoakTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
        engine::LaunchOptions::current().start = engine::LaunchOptions::Start::Game;
        engine::LaunchOptions::current().autoplay = true;
        engine::Device::setDPI(480);
        application = std::make_unique<GameApplication>();
        ASSERT_TRUE(application->applicationDidFinishLaunching());
    }
    void TearDown() override {
        engine::LaunchOptions::current() = engine::LaunchOptions{};
        application.reset();
        EngineFixture::TearDown();
    }
    std::unique_ptr<GameApplication> application;
};

TEST_F(SoakTest, FiveMinutesOfPlayKeepTheNodeCountFlat) {
    // A block brings nine nodes (itself, its tile container, six tiles, its number) and a
    // level-start block one more; an obstacle or coin brings its own subtree (parts, a
    // burst); everything else must stay as it was.
    constexpr int64_t kNodesPerBlock = 9;
    const auto subtree = [](const engine::Node* node, const auto& self) -> int64_t {
        int64_t count = 1;
        for (const engine::Node* child : node->getChildren()) count += self(child, self);
        return count;
    };
    const auto nodesBesideBlocks = [&subtree] {
        const Game* game = AppData::getInstance()->game;
        int64_t objects = 0;
        for (const auto& object : game->getObjects()) objects += subtree(object.get(), subtree);
        const auto blocks = static_cast<int64_t>(game->getBlocks().size());
        return engine::Node::liveNodeCount() - kNodesPerBlock * blocks - objects;
    };
    engine::LogCapture log;
    stepFrames(60 * 60);  // the first minute fills the track ahead
    ASSERT_NE(AppData::getInstance()->game, nullptr);
    const int64_t settled = nodesBesideBlocks();
    for (int minute = 1; minute < 5; ++minute) {
        stepFrames(60 * 60);
        SCOPED_TRACE(minute);
        EXPECT_LE(nodesBesideBlocks(), settled + 2);
        EXPECT_LE(AppData::getInstance()->game->getBlocks().size(), 20u);
    }
    EXPECT_EQ(AppData::getInstance()->game->getGameState(), Game::kStateRunning);
    EXPECT_TRUE(log.contains("Player reach level 5"));
}

TEST_F(SoakTest, AThousandBackgroundCyclesChangeNothing) {
    stepFrames(120);
    engine::AudioEngine::recordCalls(true);
    const int64_t nodes = engine::Node::liveNodeCount();
    const int64_t objects = engine::RefCounted::liveCount();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        application->applicationDidEnterBackground();
        stepFrames(1);  // a stopped frame loop does nothing
        application->applicationWillEnterForeground();
    }
    EXPECT_EQ(engine::Node::liveNodeCount(), nodes);
    EXPECT_EQ(engine::RefCounted::liveCount(), objects);
    EXPECT_EQ(engine::AudioEngine::getCallLog().size(), 2000u);
    engine::AudioEngine::recordCalls(false);
}

}  // namespace
