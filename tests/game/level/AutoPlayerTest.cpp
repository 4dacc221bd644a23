// The built-in player: it keeps the run alive over rises and falls by swiping through the
// touch queue, and stays still when the track meets.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/level/AutoPlayer.h"
#include "game/level/GameFixture.h"

namespace {

using level_testing::BlockSpec;

class AutoPlayerTest : public level_testing::GameFixture {};

TEST_F(AutoPlayerTest, PlaysThroughRisesAndFallsIntoTheNextLevel) {
    writeLevel(1, {BlockSpec(6).rise(1), BlockSpec(6).rise(2), BlockSpec(6).rise(-3),
                   BlockSpec(6).rise(-1), BlockSpec(6)});
    engine::LogCapture log;
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    scene->addChild(AutoPlayer::create());

    stepFrames(600);  // 9600 px: the whole level and into the next one
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_TRUE(log.contains("Player reach level 2"));
}

TEST_F(AutoPlayerTest, WithoutItTheSameTrackEndsAtTheFirstRise) {
    writeLevel(1, {BlockSpec(6).rise(1), BlockSpec(6)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    stepFrames(600);
    EXPECT_EQ(game->getGameState(), Game::kStateOver);
}

TEST_F(AutoPlayerTest, NeedsNoSwipeWhereTheTrackMeets) {
    writeLevel(1, {BlockSpec(6), BlockSpec(6)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    scene->addChild(AutoPlayer::create());
    for (int frame = 0; frame < 300; ++frame) {
        stepFrames(1);
        EXPECT_EQ(AutoPlayer::rowsToNextBlock(*game), 0);
        ASSERT_EQ(engine::Director::getInstance().getEventDispatcher().getQueuedCount(), 0u);
    }
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
}

}  // namespace
