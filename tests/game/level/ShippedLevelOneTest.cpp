// World 1, level 1 as shipped, played through the real frame loop and real touches: the
// swipes its hints ask for pass it, and doing nothing ends the run at its first rise.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "game/level/GameFixture.h"

namespace {

using engine::EventTouch;

class ShippedLevelOneTest : public level_testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
        engine::FileUtils::getInstance().setSearchPaths({"graphics/1.0"});
    }

    // Plays `frames` frames; on each frame of `up` or `down` a quick 200-unit swipe starts
    // from the window's centre and ends six frames (100 ms) later.
    void play(int frames, const std::set<int>& up, const std::set<int>& down) {
        engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
        const engine::Vec2 centre(960.0f, 540.0f);
        int endFrame = -1;
        engine::Vec2 end;
        for (int frame = 1; frame <= frames; ++frame) {
            if (up.count(frame) || down.count(frame)) {
                dispatcher.queueTouch(EventTouch::EventCode::Began, 0, centre);
                end = centre + engine::Vec2(0.0f, up.count(frame) ? 200.0f : -200.0f);
                endFrame = frame + 6;
            }
            if (frame == endFrame) {
                dispatcher.queueTouch(EventTouch::EventCode::Moved, 0, end);
                dispatcher.queueTouch(EventTouch::EventCode::Ended, 0, end);
            }
            stepFrames(1);
        }
    }
};

TEST_F(ShippedLevelOneTest, SwipingAsTheHintsSayReachesLevelTwo) {
    engine::LogCapture log;
    Game* game = startGame();
    play(900, {120, 440, 520}, {230, 600});
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_EQ(log.count("Player reach level 1"), 1);
    EXPECT_EQ(log.count("Player reach level 2"), 1);
    EXPECT_EQ(game->getActiveBlock()->getLevel(), 2);
}

TEST_F(ShippedLevelOneTest, WithoutSwipesTheRunEndsAtTheFirstRise) {
    Game* game = startGame();
    play(300, {}, {});
    EXPECT_EQ(game->getGameState(), Game::kStateOver);
    // The block before the rise is still the active one: the raised block never took over.
    ASSERT_NE(game->getActiveBlock(), nullptr);
    EXPECT_EQ(game->getActiveBlock()->getSequenceNumber(), 2);
    EXPECT_EQ(game->getActiveBlock()->getMessage(), "SWIPE UP");
}

}  // namespace
