// The built-in player: it keeps the run alive over rises and falls by swiping through the
// touch queue, stays still when the track meets, leaves the meeting row for an obstacle
// and for a coin it has time to take, and comes back in time for the next block.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "game/level/AutoPlayer.h"
#include "game/level/GameFixture.h"
#include "game/objects/GamePickup.h"
#include "game/objects/ObjectTesting.h"

namespace {

using level_testing::BlockSpec;

class AutoPlayerTest : public level_testing::GameFixture {};

// Tracks with objects and a runner that collides with them: a rock 100 px high, a coin,
// and a runner 40 to 160 px above its feet, so a rock blocks its own row only.
class AutoPlayerRowTest : public level_testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AppData& data = *AppData::getInstance();
        data.obstacles["rock"] = GameObstacle::Parameters(object_testing::definition("rock", {object_testing::circle(0, 50, 50)}));
        data.pickups["coin"] = GamePickup::Parameters(object_testing::definition("coin", {object_testing::circle(0, 0, 30)}));
        data.runners["indi"] = GameRunner::Parameters(engine::ValueMap{
            {"id", "indi"}, {"collisions-running", engine::ValueVector{object_testing::circle(0, 100, 60)}}});
    }
    // Plays up to `frames` frames with a runner and the built-in player; the highest row
    // that the first block of the file reached goes to `highestRow`, the coins collected
    // on the way to `coinsTaken`.
    Game* play(int frames) {
        Game* game = startGame();
        if (game == nullptr) return nullptr;
        game->setRunner(object_testing::StandInRunner::create());
        scene->addChild(AutoPlayer::create());
        for (int frame = 0; frame < frames && game->getGameState() == Game::kStateRunning; ++frame) {
            stepFrames(1);
            if (const GameBlock* block = blockWithSequence(game, 2)) highestRow = std::max(highestRow, block->getRow());
            for (const auto& object : game->getObjects()) {
                if (object->getState() == ObjectState::PickedUp && !counted.count(object.get())) {
                    counted.insert(object.get());
                    held.push_back(object);
                    ++coinsTaken;
                }
            }
        }
        return game;
    }
    int highestRow = 0;
    int coinsTaken = 0;
    std::set<const GameObject*> counted;
    std::vector<engine::Ref<GameObject>> held;  // so that no later object takes a counted address
    object_testing::ScopedCatalogue catalogue;
};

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

TEST_F(AutoPlayerRowTest, LeavesTheMeetingRowForARockAndComesBack) {
    writeLevel(1, {BlockSpec(8).object("obstacle", "rock", 0.5f, 0.0f), BlockSpec(6)});
    engine::LogCapture log;
    Game* game = play(300);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_EQ(highestRow, 1) << "one row up clears the rock";
    EXPECT_TRUE(log.contains("Player reach level 2"));
}

TEST_F(AutoPlayerRowTest, TakesACoinARowUpWhenThereIsTimeToComeBack) {
    writeLevel(1, {BlockSpec(8).object("pickup", "coin", 4.0f, 1.5f), BlockSpec(6)});
    Game* game = play(300);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_EQ(highestRow, 1);
    EXPECT_GE(coinsTaken, 1);
}

TEST_F(AutoPlayerRowTest, LeavesACoinThatWouldMakeItMissTheNextBlock) {
    // The coin hangs a row up at the very end of the block: no time to come back down.
    writeLevel(1, {BlockSpec(8).object("pickup", "coin", 7.9f, 1.5f), BlockSpec(6)});
    Game* game = play(300);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    EXPECT_EQ(highestRow, 0);
}

}  // namespace
