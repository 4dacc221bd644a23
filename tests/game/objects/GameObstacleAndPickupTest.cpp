// Obstacles and pickups: their factories and types, the output limit that ends them, and
// a pickup's collecting effect, timed from its particles' life and variance (or 0.5 s in
// all without the particle file).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Ref.h"
#include "game/objects/GameObstacle.h"
#include "game/objects/GamePickup.h"
#include "game/objects/ObjectTesting.h"
#include "support/EngineFixture.h"

namespace {

using object_testing::circle;
using object_testing::definition;

// Gives each test one obstacle and one pickup of known shape, without relying on the shipped
// settings.
class ObstacleAndPickupTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        AppData::getInstance()->obstacles["test-rock"] =
            GameObstacle::Parameters(definition("test-rock", {circle(0, 50, 50)}));
        AppData::getInstance()->pickups["test-coin"] = GamePickup::Parameters(definition("test-coin", {circle(0, 0, 30)}));
    }
    // Rounds instead of truncating, so that a product just below a whole number does not lose a
    // frame: 0.9 s is 54 frames and 1.8 s is 108.
    static int frames(float seconds) { return static_cast<int>(std::lround(seconds * 60.0f)); }
    // A particle file whose particles live `life` ± `variance` seconds.
    void writeParticles(float life, float variance) {
        writePng("settings/particles/dot.png", 8, 8);
        writeResource(GamePickup::kParticleFile,
                      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                      "<key>maxParticles</key><integer>10</integer>"
                      "<key>duration</key><real>0.1</real>"
                      "<key>particleLifespan</key><real>" + std::to_string(life) + "</real>"
                      "<key>particleLifespanVariance</key><real>" + std::to_string(variance) + "</real>"
                      "<key>startParticleSize</key><real>8</real>"
                      "<key>textureFileName</key><string>dot.png</string>"
                      "</dict></plist>");
    }
    // Built with the fixture, before SetUp adds the test definitions, and destroyed after
    // TearDown. Its copy therefore lacks them, and restoring it also removes ids that a test's
    // look-ups have added.
    object_testing::ScopedCatalogue catalogue;
};

TEST_F(ObstacleAndPickupTest, FactoriesBuildFromTheCatalogueAndSetTheType) {
    engine::Ref<GameObstacle> rock(GameObstacle::createGameObstacle("test-rock"));
    ASSERT_TRUE(rock);
    EXPECT_EQ(rock->getObjectType(), GameObjectType::Obstacle);
    EXPECT_EQ(rock->getState(), ObjectState::Active);
    EXPECT_EQ(rock->getId(), "test-rock");
    EXPECT_TRUE(rock->getHasCollisions());

    // An unknown id still gives an object, not null: its parts container exists but is empty, and
    // the id is left in the catalogue.
    engine::Ref<GamePickup> unknown(GamePickup::createGamePickup("no-such-coin"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->getObjectType(), GameObjectType::Pickup);
    EXPECT_FALSE(unknown->getHasCollisions()) << "an unknown id is invisible and never collides";
    EXPECT_EQ(unknown->getTextureContainer()->getChildrenCount(), 0u);
    EXPECT_TRUE(AppData::getInstance()->pickups.count("no-such-coin"));
}

TEST_F(ObstacleAndPickupTest, TheyFinishOnlyOnceStrictlyLeftOfTheOutputLimit) {
    // 1920 wide: the limit is -2880.
    const std::pair<float, ObjectState> cases[] = {
        {-2879.0f, ObjectState::Active}, {-2880.0f, ObjectState::Active}, {-2881.0f, ObjectState::Finished}};
    // The limit lies one and a half screen widths left of 0. The middle case sits exactly on it
    // and must stay active; new objects for each case keep a finished state from carrying over.
    for (const auto& [x, expected] : cases) {
        engine::Ref<GameObstacle> rock(GameObstacle::createGameObstacle("test-rock"));
        engine::Ref<GamePickup> coin(GamePickup::createGamePickup("test-coin"));
        rock->setPosition(x, 500.0f);
        coin->setPosition(x, 500.0f);
        rock->update(1.0f / 60.0f, engine::Vec2());
        coin->update(1.0f / 60.0f, engine::Vec2());
        EXPECT_EQ(rock->getState(), expected) << x;
        EXPECT_EQ(coin->getState(), expected) << x;
    }
}

TEST_F(ObstacleAndPickupTest, EffectLastsTwiceThreeQuartersOfTheLongestParticleLife) {
    // 0.75 × (1.0 + 0.2) = 0.9 s is one half of the effect, so the whole takes 1.8 s.
    EXPECT_FLOAT_EQ(GamePickup::effectDuration(1.0f, 0.2f), 0.9f);
    writeParticles(1.0f, 0.2f);
    engine::Ref<GamePickup> coin(GamePickup::createGamePickup("test-coin"));
    coin->isPickedUp();
    EXPECT_EQ(coin->getState(), ObjectState::PickedUp);
    EXPECT_FALSE(coin->isCollidable());
    ASSERT_EQ(coin->getChildrenCount(), 2u) << "the parts and the burst";
    EXPECT_EQ(coin->getChildren()[1]->getTypeName(), "ParticleSystem");

    // By the end of the first half the parts have shrunk and faded to nothing, while the pickup
    // itself is not yet finished.
    stepFrames(frames(0.9f));
    EXPECT_NEAR(coin->getTextureContainer()->getScaleX(), 0.0f, 1e-4f);
    EXPECT_EQ(coin->getTextureContainer()->getOpacity(), 0);
    // 108 - 54 - 2 = 52 more frames stop two short of the end, and the next two reach it, so the
    // finish is pinned to a window of two frames.
    stepFrames(frames(1.8f) - frames(0.9f) - 2);
    EXPECT_EQ(coin->getState(), ObjectState::PickedUp);
    stepFrames(2);
    EXPECT_EQ(coin->getState(), ObjectState::Finished);
    EXPECT_EQ(coin->getTextureContainer(), nullptr);
}

TEST_F(ObstacleAndPickupTest, WithoutTheParticleFileTheEffectStillEndsAfterHalfASecond) {
    engine::Ref<GamePickup> coin(GamePickup::createGamePickup("test-coin"));
    coin->isPickedUp();
    EXPECT_EQ(coin->getChildrenCount(), 1u) << "no burst";
    // The same window on the shorter effect: still running after 28 frames, finished after 30.
    stepFrames(frames(0.5f) - 2);
    EXPECT_EQ(coin->getState(), ObjectState::PickedUp);
    stepFrames(2);
    EXPECT_EQ(coin->getState(), ObjectState::Finished);
}

// The effect runs on the parts, which the action manager keeps alive, and ends in a call
// on the pickup: one let go mid-effect without cleanup ends its effect with it, so that
// no call reaches a pickup that is gone (the sanitizers would see it).
TEST_F(ObstacleAndPickupTest, APickupLetGoMidEffectWithoutCleanupIsNotCalledBack) {
    engine::Ref<GamePickup> coin(GamePickup::createGamePickup("test-coin"));
    coin->isPickedUp();
    // This reference keeps the parts alive once the pickup is gone, so their running actions can
    // still be counted.
    engine::Ref<engine::Node> parts(coin->getTextureContainer());
    ASSERT_TRUE(parts);
    stepFrames(5);
    coin.reset();
    EXPECT_EQ(parts->getNumberOfRunningActions(), 0u);
    // Steps past the moment at which the effect would have ended, when a call left behind would be
    // made.
    stepFrames(frames(0.5f));
}

TEST_F(ObstacleAndPickupTest, CollectedPickupStillFinishesAtTheOutputLimit) {
    engine::Ref<GamePickup> coin(GamePickup::createGamePickup("test-coin"));
    coin->setPosition(-2800.0f, 500.0f);
    coin->isPickedUp();
    // The shift is subtracted from the position: -2800 - 100 = -2900 lies past the limit of -2880.
    // The pickup finishes in this one update, without any frame of its effect being played.
    coin->update(1.0f / 60.0f, engine::Vec2(100.0f, 0.0f));
    EXPECT_EQ(coin->getState(), ObjectState::Finished);
}

}  // namespace
