// The built-in player on the shipped world with objects in play and a runner on the
// track that collides: it passes every level, clearing the obstacles and taking coins,
// while a run without input ends once, on the first obstacle or gap it meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "engine/core/Log.h"
#include "game/level/AutoPlayer.h"
#include "game/level/GameFixture.h"
#include "game/level/ScopedResourceRoot.h"
#include "game/objects/GamePickup.h"
#include "game/objects/ObjectTesting.h"

namespace {

class AutoPlayerObjectsTest : public level_testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        root.emplace(testing_support::shippedResources());
        object_testing::ScopedCatalogue::loadShipped();
        ASSERT_TRUE(AppData::getInstance()->runners.count("indi"));
    }

    void TearDown() override {
        GameFixture::TearDown();
        root.reset();
    }

    object_testing::ScopedCatalogue catalogue;
    std::optional<testing_support::ScopedResourceRoot> root;
};

TEST_F(AutoPlayerObjectsTest, PassesEveryShippedLevelThroughObstaclesAndTakesCoins) {
    engine::LogCapture log;
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    game->setRunner(object_testing::StandInRunner::create());
    scene->addChild(AutoPlayer::create());

    // Held, so that no later object can take the address of one that has gone.
    std::vector<engine::Ref<GameObject>> held;
    std::set<const GameObject*> obstacles, coins, collected;
    for (int frame = 0; frame < 7200 && !log.contains("Player reach level 11"); ++frame) {
        stepFrames(1);
        ASSERT_EQ(game->getGameState(), Game::kStateRunning) << "frame " << frame;
        for (const auto& object : game->getObjects()) {
            if (object->getObjectType() == GameObjectType::Obstacle && obstacles.insert(object.get()).second) {
                held.push_back(object);
            }
            if (object->getObjectType() != GameObjectType::Pickup) continue;
            if (coins.insert(object.get()).second) held.push_back(object);
            if (object->getState() == ObjectState::PickedUp) collected.insert(object.get());
        }
    }
    EXPECT_TRUE(log.contains("Player reach level 11"));
    // The objects of the ten hand-written levels lie behind the runner; those of level
    // 11 that are already placed lie ahead of it.
    const auto behind = [](const std::set<const GameObject*>& objects) {
        return std::count_if(objects.begin(), objects.end(),
                             [](const GameObject* object) { return object->getPositionX() < 0.0f; });
    };
    EXPECT_EQ(behind(obstacles), 20);
    EXPECT_EQ(behind(coins), 59);
    // Every coin lies in the row the track takes or in one the player can reach and
    // leave in time.
    EXPECT_EQ(behind(collected), behind(coins));
}

TEST_F(AutoPlayerObjectsTest, WithoutInputTheRunEndsOnce) {
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    game->setRunner(object_testing::StandInRunner::create());
    stepFrames(3000);
    EXPECT_EQ(game->getGameState(), Game::kStateOver);
}

}  // namespace
