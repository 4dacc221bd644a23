// The objects of a run: where the game layer places a block's obstacles and pickups, how
// they move with the track and leave it, what touching them does once a runner stands on
// the track, and the collision drawing that --debug-collisions turns on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/LaunchOptions.h"
#include "engine/core/Ref.h"
#include "game/level/GameFixture.h"
#include "game/objects/GameObstacle.h"
#include "game/objects/GamePickup.h"
#include "game/objects/ObjectTesting.h"

namespace {

using level_testing::BlockSpec;
using object_testing::circle;
using object_testing::definition;

class GameObjectsTest : public level_testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AppData& data = *AppData::getInstance();
        data.obstacles["rock"] = GameObstacle::Parameters(definition("rock", {circle(0, 50, 50)}));
        data.pickups["coin"] = GamePickup::Parameters(definition("coin", {circle(0, 0, 30)}));
        data.runners["indi"] = GameRunner::Parameters(engine::ValueMap{
            {"id", "indi"}, {"collisions-running", engine::ValueVector{circle(0, 100, 60)}}});
    }

    static bool holds(const Game* game, const GameObject* object) {
        for (const auto& held : game->getObjects()) {
            if (held.get() == object) return true;
        }
        return false;
    }

    // Objects of `Kind` that the game holds, oldest first. (A level file that runs out
    // starts again, so later copies of the level add their own.)
    template <typename Kind>
    static std::vector<Kind*> objectsOf(const Game* game) {
        std::vector<Kind*> found;
        for (const auto& object : game->getObjects()) {
            if (auto* kind = dynamic_cast<Kind*>(object.get())) found.push_back(kind);
        }
        return found;
    }

    // A runner on the track, as the game will have one.
    static object_testing::StandInRunner* addRunner(Game* game) {
        object_testing::StandInRunner* runner = object_testing::StandInRunner::create();
        game->setRunner(runner);
        return runner;
    }

    object_testing::ScopedCatalogue catalogue;
};

TEST_F(GameObjectsTest, ObstaclesAndPickupsArePlacedOnTheirBlock) {
    // Record 2 is the first of the file: 5 tiles from the start, row 1 after the rise.
    writeLevel(1, {BlockSpec(6).rise(1).sloping(2)
                       .object("obstacle", "rock", 0.5f, 10.0f)
                       .object("pickup", "coin", 2.0f, 0.5f)
                       .object("decoration", "rock", 0.5f, 0.0f)
                       .object("secret", "coin", 0.5f, 0.0f)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    stepFrames(1);
    const GameBlock* block = blockWithSequence(game, 2);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(game->getObjects().size(), 2u) << "decorations and secrets are not placed";
    const engine::Vec2 corner = block->getPosition();
    const GameObstacle* rock = objectsOf<GameObstacle>(game).at(0);
    const GamePickup* coin = objectsOf<GamePickup>(game).at(0);
    // The obstacle: x a share of the block's width, y pixels, the slope not followed.
    EXPECT_EQ(rock->getPosition(), corner + engine::Vec2(0.5f * 960.0f, 10.0f));
    // The pickup: both in tiles, the height following the slope (2 rows over 6 tiles).
    EXPECT_NEAR(coin->getPositionX(), corner.x + 320.0f, 1e-3f);
    EXPECT_NEAR(coin->getPositionY(), corner.y + 80.0f + 320.0f * (2.0f / 6.0f), 1e-3f);
    EXPECT_EQ(rock->getParent(), game->getObjectLayer());
    EXPECT_EQ(rock->getCollisions().at(0)->center, rock->getPosition() + engine::Vec2(0, 50))
        << "shapes are placed from the start";
}

// A swipe raises a block past the obstacle standing on it (the obstacle stays where it
// was): the block's dirt must hide it, so objects are drawn before the blocks.
TEST_F(GameObjectsTest, ObjectsAreDrawnBeforeTheBlocksSoARaisedBlockHidesWhatItPassed) {
    writeLevel(1, {BlockSpec(6).object("obstacle", "rock", 0.5f, 0.0f)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    stepFrames(1);
    const GameBlock* block = blockWithSequence(game, 2);
    ASSERT_NE(block, nullptr);
    const engine::Node* track = block->getParent()->getParent();
    ASSERT_EQ(track, game->getObjectLayer()->getParent());
    const std::vector<engine::Node*>& drawOrder = track->getChildren();
    const auto at = [&](const engine::Node* node) { return std::find(drawOrder.begin(), drawOrder.end(), node); };
    EXPECT_LT(at(game->getObjectLayer()), at(block->getParent()));
}

TEST_F(GameObjectsTest, ObjectsMoveWithTheTrackAndGoOnceBehindTheOutputLimit) {
    writeLevel(1, {BlockSpec(4).object("obstacle", "rock", 0.5f, 0.0f).object("pickup", "unknown", 1.0f, 0.5f),
                   BlockSpec(40)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    game->setRunner(nullptr);  // nothing ends the run
    stepFrames(1);
    ASSERT_EQ(game->getObjects().size(), 2u) << "an unknown id still gives an object";
    engine::Ref<GameObject> rock(game->getObjects()[0].get());
    const GameBlock* block = blockWithSequence(game, 2);
    const float offset = rock->getPositionX() - block->getPositionX();
    stepFrames(10);
    EXPECT_NEAR(rock->getPositionX() - block->getPositionX(), offset, 1e-2f);
    // Until x passes -2880 (1.5 window widths behind the runner) the rock stays.
    while (rock->getPositionX() >= Game::getOutputLimit() + kStep && game->getGameState() == Game::kStateRunning) {
        stepFrames(1);
    }
    EXPECT_EQ(rock->getParent(), game->getObjectLayer());
    stepFrames(2);
    EXPECT_EQ(rock->getState(), ObjectState::Finished);
    EXPECT_EQ(rock->getParent(), nullptr);
    EXPECT_FALSE(holds(game, rock.get()));
}

TEST_F(GameObjectsTest, WithoutARunnerNothingIsTouched) {
    writeLevel(1, {BlockSpec(8).object("obstacle", "rock", 0.3f, 0.0f), BlockSpec(8)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    game->setRunner(nullptr);
    stepFrames(200);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
}

TEST_F(GameObjectsTest, AnObstacleEndsTheRunOnceEvenWhenTwoAreTouched) {
    writeLevel(1, {BlockSpec(8).object("obstacle", "rock", 0.3f, 0.0f).object("obstacle", "rock", 0.3f, 20.0f),
                   BlockSpec(8)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    addRunner(game);
    int frame = 0;
    while (game->getGameState() == Game::kStateRunning && frame < 400) {
        stepFrames(1);
        ++frame;
    }
    ASSERT_EQ(game->getGameState(), Game::kStateOver);
    const std::size_t objectCount = game->getObjects().size();
    // The runner's circle (radius 60 around (0, 100)) reaches the rock's (radius 50) when
    // the rock's centre is 110 px ahead: block 2 starts 800 px out and the rock 384 px in.
    EXPECT_NEAR(static_cast<float>(frame) * kStep, 800.0f + 384.0f - std::sqrt(110.0f * 110.0f - 50.0f * 50.0f) + kStep,
                kStep + 1.0f);
    const float trackX = game->getTrackNode()->getPositionX();
    stepFrames(30);
    EXPECT_EQ(game->getTrackNode()->getPositionX(), trackX);
    EXPECT_EQ(game->getObjects().size(), objectCount) << "nothing moves after the run has ended";
}

TEST_F(GameObjectsTest, ATouchedCoinIsCollectedOnceAndThenRemoved) {
    writeLevel(1, {BlockSpec(8).object("pickup", "coin", 3.0f, 0.5f), BlockSpec(8)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    addRunner(game);
    stepFrames(1);
    engine::Ref<GamePickup> coin(objectsOf<GamePickup>(game).at(0));
    while (coin->getState() == ObjectState::Active && coin->getPositionX() > -200.0f) stepFrames(1);
    ASSERT_EQ(coin->getState(), ObjectState::PickedUp);
    EXPECT_FALSE(coin->isCollidable());
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
    stepFrames(static_cast<int>(std::lround(2.0f * GamePickup::kFallbackEffectSeconds * 60.0f)) + 1);
    EXPECT_EQ(coin->getState(), ObjectState::Finished);
    EXPECT_EQ(coin->getParent(), nullptr);
    EXPECT_FALSE(holds(game, coin.get()));
}

TEST_F(GameObjectsTest, CollisionDrawingShowsEveryShapeAndFlashesHits) {
    engine::LaunchOptions::current().debugCollisions = true;
    writeLevel(1, {BlockSpec(8).object("pickup", "coin", 3.0f, 0.5f).object("obstacle", "rock", 0.9f, 0.0f),
                   BlockSpec(8)});
    Game* game = startGame();
    engine::LaunchOptions::current().debugCollisions = false;
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getCollisionDrawNode(), nullptr);
    EXPECT_EQ(game->getCollisionDrawNode()->getParent(), game->getTrackNode());
    addRunner(game);
    stepFrames(2);
    // Every object's circle and the runner's.
    EXPECT_EQ(game->getCollisionDrawNode()->getLineVertexCount(),
              (game->getObjects().size() + 1u) * 2u * GameObject::kDebugCircleSegments);
    engine::Ref<GamePickup> coin(objectsOf<GamePickup>(game).at(0));
    while (coin->getState() == ObjectState::Active && coin->getPositionX() > -200.0f) stepFrames(1);
    EXPECT_NE(coin->getCollisionTint(), nullptr) << "the hit flashes";
    EXPECT_NE(game->getRunner()->getCollisionTint(), nullptr);
}

TEST_F(GameObjectsTest, WithoutTheFlagThereIsNoCollisionDrawing) {
    writeLevel(1, {BlockSpec(8)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getCollisionDrawNode(), nullptr);
}

}  // namespace
