// A run under way is left alone by the application's lifecycle: a thousand trips to the
// background and back, and the library entry called again (a phone recreating its
// activity keeps the running scene and does not launch a second time), leave every count
// as it was, and the built-in player plays on. LeakSanitizer checks the rest at exit.
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/app/AudioEngine.h"
#include "engine/app/Device.h"
#include "engine/app/Director.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/FileUtils.h"
#include "engine/core/RefCounted.h"
#include "engine/scene/Node.h"
#include "game/app/GameApplication.h"
#include "game/entry.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "support/EngineFixture.h"

namespace {

class LifecycleSoak : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
        engine::LaunchOptions::current().autoplay = true;
        engine::Device::setDPI(480);
    }
    void TearDown() override {
        engine::LaunchOptions::current() = engine::LaunchOptions{};
        engine::AudioEngine::recordCalls(false);
        EngineFixture::TearDown();
    }

    struct Counts {
        int64_t nodes = engine::Node::liveNodeCount();
        int64_t objects = engine::RefCounted::liveCount();
        size_t blocks = AppData::getInstance()->game ? AppData::getInstance()->game->getBlocks().size() : 0;
        uint64_t frames = engine::Director::getInstance().getTotalFrames();
        bool operator==(const Counts&) const = default;
    };
};

TEST_F(LifecycleSoak, AThousandBackgroundCyclesAndASecondLibraryEntryChangeNothingInARun) {
    pebbleHoppersMain(nullptr);
    GameApplication* first = getGameApplication();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->applicationDidFinishLaunching());
    // The splash, the start page, the player's tap on "PLAY DEMO", a few seconds of play.
    stepFrames(60 * 10);
    const Game* game = AppData::getInstance()->game;
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getGameState(), Game::kStateRunning);

    engine::AudioEngine::recordCalls(true);
    const Counts before;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        first->applicationDidEnterBackground();
        stepFrames(2);  // a stopped frame loop does nothing
        first->applicationWillEnterForeground();
    }
    EXPECT_TRUE(Counts{} == before);
    EXPECT_EQ(engine::AudioEngine::getCallLog().size(), 2000u);

    engine::AudioEngine::clearCallLog();
    pebbleHoppersMain(nullptr);
    EXPECT_NE(getGameApplication(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), getGameApplication());
    EXPECT_TRUE(Counts{} == before);
    // The first application ended the audio engine as it went.
    ASSERT_EQ(engine::AudioEngine::getCallLog().size(), 1u);
    EXPECT_EQ(engine::AudioEngine::getCallLog()[0], "end");

    const int levelBefore = game->getLevelBuilder().level;
    stepFrames(60 * 60);
    ASSERT_EQ(AppData::getInstance()->game, game);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_GT(game->getLevelBuilder().level, levelBefore);  // the track keeps growing
}

}  // namespace
