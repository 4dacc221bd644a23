// The runner: its tilt step towards the world's and the block's angle (the short way round,
// a tenth of the way a call), its body and dust as built, the fall that stops the dust, a
// missing body or dust file, and the runner in a run: on the active block, tilting on a
// slope, brought to H × 0.3 on screen by the track, falling at game over.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/level/GameFixture.h"
#include "game/objects/ObjectTesting.h"
#include "game/runner/CharacterFiles.h"
#include "game/runner/GameRunner.h"

namespace {

using level_testing::BlockSpec;

constexpr double kPi = 3.14159265358979323846;

// Works in two layers. SetUp registers "indi" in AppData with one collision circle, so a runner
// created by that id has a shape in each test. Body, head and dust come from files instead, and
// exist just in tests that call copyCharacterFiles first. That split lets a test take files away
// and check what is left of the runner.
class GameRunnerTest : public level_testing::GameFixture {
protected:
    // The base SetUp goes first and the "indi" entry last, so the entry is in place before a test
    // creates its runner. The model caches are cleared here and again in TearDown: a body still
    // cached from an earlier test could otherwise turn up in a test that expects its file to be
    // missing.
    void SetUp() override {
        GameFixture::SetUp();
        runner_testing::clearModelCaches();
        AppData::getInstance()->runners["indi"] = GameRunner::Parameters(
            engine::ValueMap{{"id", "indi"}, {"collisions-running", engine::ValueVector{object_testing::circle(0, 80, 40)}}});
    }
    void TearDown() override {
        runner_testing::clearModelCaches();
        GameFixture::TearDown();
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // registration of "indi" and the entries a test adds itself.
    object_testing::ScopedCatalogue catalogue;
};

// Each row makes one call and checks both results: the target, which is minus the total angle
// brought into ±π, and the rotation, which moves a tenth of the remaining way. In the first row
// the target is -0.5 and the step from 0 is -0.05. In the last the way from 3.0 to -3.0 is 0.283,
// so the rotation becomes 3.0283 and does not swing back through 0.
TEST_F(GameRunnerTest, EachTiltStepClosesATenthTheShortWayRound) {
    const struct {
        float from;         // rotation before the call, radians counter-clockwise
        float environment;  // the world's angle
        float target;
        float after;
    } cases[] = {
        // No block: the runner turns against the world's rotation.
        {0.0f, 0.5f, -0.5f, -0.05f},
        // 3.0 + 0.5 is beyond π: total 3.5 - 2π, target 2π - 3.5.
        {0.0f, 3.5f, static_cast<float>(2 * kPi - 3.5), static_cast<float>((2 * kPi - 3.5) * 0.1)},
        // From 3.0 to -3.0 through ±π: the difference is 0.283, not -6.
        {3.0f, 3.0f, -3.0f, static_cast<float>(3.0 + (2 * kPi - 6.0) * 0.1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        // A new runner for each row, because the step depends on the rotation left by the call
        // before.
        engine::Ref<GameRunner> runner(GameRunner::createGameRunner("indi"));
        ASSERT_TRUE(runner);
        runner->setRotationRadians(c.from);
        // The call sets the target and takes one step in the same go. The null block means that
        // the world's angle alone decides the target.
        runner->setEnviromentAngle(c.environment, nullptr);
        EXPECT_NEAR(runner->getTargetAngle(), c.target, 1e-5f);
        EXPECT_NEAR(runner->getRotationRadians(), c.after, 1e-5f);
    }
}

// Each call leaves nine tenths of the gap, so after n calls 0.5 × 0.9^n remains: the rotation is
// -0.05 after one call, -0.095 after two, and still 0.061 short of -0.5 after twenty. The runner
// therefore nears its target without landing on it exactly, and checks on a settled angle need a
// tolerance.
TEST_F(GameRunnerTest, RepeatedStepsApproachTheTargetGeometricallyAndWrapPastPi) {
    engine::Ref<GameRunner> runner(GameRunner::createGameRunner("indi"));
    ASSERT_TRUE(runner);
    for (int n = 1; n <= 20; ++n) {
        runner->setEnviromentAngle(0.5f, nullptr);
        EXPECT_NEAR(runner->getRotationRadians() + 0.5f, 0.5f * std::pow(0.9f, static_cast<float>(n)), 1e-5f);
    }

    // Turning from 3.0 towards -3.0 crosses π and goes on from the negative side.
    runner->setRotationRadians(3.0f);
    // The gap of 0.283 is halved, which is where π lies, during the seventh step. After ten steps
    // 0.283 × 0.9^10, about 0.099, is left, so the rotation stands near -3.099.
    for (int n = 0; n < 10; ++n) runner->setEnviromentAngle(3.0f, nullptr);
    // The two bounds belong together: below -3.0 the target is not reached yet, and above -π the
    // value has been wrapped and not left as a number greater than π.
    EXPECT_LT(runner->getRotationRadians(), -3.0f);
    EXPECT_GT(runner->getRotationRadians(), -static_cast<float>(kPi));
}

TEST_F(GameRunnerTest, BuildsItsShapesBodyHeadAndDust) {
    // The files have to be in place before createGameRunner, which loads the body, head and dust
    // while it builds the runner.
    runner_testing::copyCharacterFiles(resourceRoot);
    engine::Ref<GameRunner> runner(GameRunner::createGameRunner("indi"));
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->getRunnerId(), "indi");
    EXPECT_EQ(runner->getPosition(), engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(runner->getCollisions().size(), 1u);
    EXPECT_FLOAT_EQ(runner->getTurnFactor(), 0.1f);

    GameObject3D* model = runner->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getParent(), runner.get());
    EXPECT_EQ(model->getScaleX(), 3.0f);
    EXPECT_EQ(model->getPositionY(), GameRunner::kModelY);
    EXPECT_EQ(model->getRotation3D(), glm::vec3(0.0f, 100.0f, 0.0f));
    // No setAnimation call has been made here, so index 1 is what a runner starts with.
    EXPECT_EQ(model->getAnimationIndex(), 1);
    ASSERT_EQ(model->getComponents().size(), 1u);
    const engine::Sprite3D* head = model->getComponents()[0].get();
    EXPECT_EQ(head->getModelPath(), "3d/human/models/head/h-exp3.c3b");
    EXPECT_EQ(head->getTag(), 1);
    // Compares pointers: the head is drawn with the body's own texture object, so a change of skin
    // has to keep the two together.
    EXPECT_EQ(head->getTexture(), model->getTexture());
    ASSERT_NE(model->getTexture(), nullptr);
    EXPECT_NE(model->getTexture()->getPath().find("male_white.png"), std::string::npos);

    engine::ParticleSystem* dust = runner->getRunningParticles();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->getParent(), model);
    EXPECT_EQ(dust->getPositionType(), engine::ParticleSystem::PositionType::Relative);
    EXPECT_EQ(dust->getPosition(), engine::Vec2(-10.0f, 5.0f));
    EXPECT_EQ(dust->getGlobalZOrder(), -1000.0f);
    // The dust is a child of the model and inherits its scale of 3. Its own scale must be 0.5 to
    // come out at 1.5, and a change of the model's scale has to be balanced here.
    EXPECT_FLOAT_EQ(dust->getScaleX() * model->getScaleX(), 1.5f);
    EXPECT_TRUE(dust->isActive());
}

// Index 2 changes the animation and leaves the dust running; index 3, the fall, switches the
// emitter off in the same call.
TEST_F(GameRunnerTest, OnlyTheFallStopsTheDust) {
    runner_testing::copyCharacterFiles(resourceRoot);
    engine::Ref<GameRunner> runner(GameRunner::createGameRunner("indi"));
    ASSERT_TRUE(runner && runner->getRunningParticles());
    runner->setAnimation(2, true);
    EXPECT_EQ(runner->getModel()->getAnimationIndex(), 2);
    EXPECT_TRUE(runner->getRunningParticles()->isActive());
    runner->setAnimation(3, false);
    EXPECT_EQ(runner->getModel()->getAnimationIndex(), 3);
    EXPECT_FALSE(runner->getRunningParticles()->isActive());
}

// The dust file is present here, yet there is no dust either, since it hangs on the model. The
// collision circle comes from the AppData parameters and not from a file, so it survives, and the
// tilt works on the runner node itself. Callers must expect getModel and getRunningParticles to
// return null.
TEST_F(GameRunnerTest, WithoutTheBodyModelTheRunnerKeepsItsShapesAndTiltsButHasNoBody) {
    runner_testing::copyCharacterFiles(resourceRoot);
    std::filesystem::remove(resourceRoot / "3d/human/models/spy.c3b");
    engine::Ref<GameRunner> runner(GameRunner::createGameRunner("indi"));
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->getModel(), nullptr);
    EXPECT_EQ(runner->getRunningParticles(), nullptr);
    EXPECT_EQ(runner->getChildrenCount(), 0u);
    EXPECT_EQ(runner->getCollisions().size(), 1u);
    runner->setAnimation(3, false);  // nothing to animate
    runner->setEnviromentAngle(0.5f, nullptr);
    EXPECT_NEAR(runner->getRotationRadians(), -0.05f, 1e-5f);
}

TEST_F(GameRunnerTest, WithoutTheDustFileTheBodyStillRuns) {
    // Copying "3d" alone leaves the dust file out while body and head load as usual.
    runner_testing::copyCharacterFiles(resourceRoot, {"3d"});
    engine::Ref<GameRunner> runner(GameRunner::createGameRunner("indi"));
    ASSERT_TRUE(runner);
    ASSERT_NE(runner->getModel(), nullptr);
    EXPECT_EQ(runner->getRunningParticles(), nullptr);
    // The fall is the index that stops the dust, so this is the call that has to cope with a null
    // emitter and still switch the animation.
    runner->setAnimation(3, false);
    EXPECT_EQ(runner->getModel()->getAnimationIndex(), 3);
}

// An id that is not in AppData still gives a runner and not null, so a caller can't detect a wrong
// id from the pointer; the lack of collisions shows it.
TEST_F(GameRunnerTest, AnUnknownIdGivesARunnerWithoutShapes) {
    engine::Ref<GameRunner> runner(GameRunner::createGameRunner("nobody"));
    ASSERT_TRUE(runner);
    EXPECT_FALSE(runner->getHasCollisions());
}

TEST_F(GameRunnerTest, TheDumpShowsTheTargetAngleAndTheAnimation) {
    runner_testing::copyCharacterFiles(resourceRoot, {"3d"});
    engine::Ref<GameRunner> runner(GameRunner::createGameRunner("indi"));
    ASSERT_TRUE(runner);
    // After this call the target is -0.25 but the rotation just -0.025, so the dump check below
    // can tell the two apart. A quarter is exact in binary and prints without stray digits.
    runner->setEnviromentAngle(0.25f, nullptr);
    std::vector<std::pair<std::string, std::string>> fields;
    runner->describe(fields);
    // Returns "missing" for an absent key, so a renamed field shows up as a readable mismatch.
    // String values are dumped with their quotes, as the runnerId check shows, and numbers
    // without.
    const auto value = [&](const std::string& key) {
        for (const auto& [k, v] : fields) {
            if (k == key) return v;
        }
        return std::string("missing");
    };
    EXPECT_EQ(value("targetAngle"), "-0.25");
    EXPECT_EQ(value("animationIndex"), "1");
    EXPECT_EQ(value("runnerId"), "\"indi\"");
}

// --- In a run ----------------------------------------------------------------------------

TEST_F(GameRunnerTest, TheRunStandsItsRunnerOnTheActiveBlockAndTheTrackBringsItToThirtyPercent) {
    runner_testing::copyCharacterFiles(resourceRoot);
    // Level start (5 tiles, row 0), 4 flat tiles, a 6-tile slope up one row, then row 1.
    writeLevel(1, {BlockSpec(4), BlockSpec(6).sloping(1), BlockSpec(60).rise(1)});
    // Level and character files are written first, because the runner has its body as soon as the
    // game has started.
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    GameRunner* runner = game->getRunner();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->getRunnerId(), "indi");
    EXPECT_EQ(runner->getParent()->getParent(), game->getTrackNode());
    EXPECT_NE(runner->getModel(), nullptr);

    // Halfway up the slope (it reaches the runner after 90 frames and lasts 60).
    stepFrames(120);
    // The nine flat tiles take 90 frames, ten a tile, so the six-tile slope spans frames 90 to 150
    // and frame 120 is its middle.
    const GameBlock* slope = game->getActiveBlock();
    ASSERT_NE(slope, nullptr);
    // Guards the checks below: with an angle of 0 they would also hold on a flat block and prove
    // nothing about tilting.
    ASSERT_NE(slope->getAngle(), 0.0f);
    EXPECT_FLOAT_EQ(runner->getPositionY(), slope->getBlockPositionY(runner->getPosition()));
    EXPECT_FLOAT_EQ(runner->getTargetAngle(), -slope->getAngle());
    // The rotation trails the target, hence the tolerance of a tenth of the slope's angle. Thirty
    // steps since the slope began would leave 0.9^30, about 4 %, of the gap.
    EXPECT_NEAR(runner->getRotationRadians(), -slope->getAngle(), std::fabs(slope->getAngle()) * 0.1f);
    // The runner keeps its x while the level moves past it; just its height and tilt follow the
    // block.
    EXPECT_EQ(runner->getPositionX(), 0.0f);

    // On row 1 the track has brought the runner back to 30 % of the window's height.
    stepFrames(200);
    EXPECT_FLOAT_EQ(runner->getPositionY(), 700.0f);
    EXPECT_NEAR(runner->getRotationRadians(), 0.0f, 1e-4f);
    // The runner's own y is 700, but its origin lands at 1080 × 0.3 = 324 on screen. The
    // difference is the shift of the nodes above it, so this checks the track and not the runner's
    // position.
    EXPECT_NEAR(runner->convertToWorldSpace(engine::Vec2(0.0f, 0.0f)).y, 1080.0f * 0.3f, 0.5f);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
}

// A block turns the world 30 degrees clockwise: the runner turns 30 degrees the other way
// in the world, so that on screen it keeps standing upright. (With the sign of the
// world's angle flipped it would lean 60 degrees instead.)
TEST_F(GameRunnerTest, WhenTheWorldTurnsTheRunnerTurnsTheOtherWayAndStaysUpright) {
    writeLevel(1, {BlockSpec(60).env("<key>angle</key><real>30</real><key>angleTime</key><real>0.5</real>")});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    GameRunner* runner = game->getRunner();
    ASSERT_NE(runner, nullptr);
    const engine::Node* world = game->getTrackNode()->getParent();
    stepFrames(300);  // the block is active, the turn is over, the tilt has settled
    ASSERT_FLOAT_EQ(world->getRotation(), 30.0f);
    EXPECT_NEAR(runner->getRotation(), -30.0f, 0.01f);
    // Radians counter-clockwise: 30 degrees against the clockwise world.
    EXPECT_NEAR(runner->getTargetAngle(), engine::degreesToRadians(30.0f), 1e-5f);
    EXPECT_EQ(game->getGameState(), Game::kStateRunning);
}

TEST_F(GameRunnerTest, AtGameOverTheRunnerFallsOnceAndThenNothingChanges) {
    runner_testing::copyCharacterFiles(resourceRoot);
    // The third block stands a row higher: the run ends when it reaches the runner.
    writeLevel(1, {BlockSpec(4), BlockSpec(8).rise(1)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    GameRunner* runner = game->getRunner();
    ASSERT_TRUE(runner != nullptr && runner->getRunningParticles() != nullptr);
    int frames = 0;
    // The limit of 300 frames turns a run that does not end into a failed assertion below instead
    // of an endless loop. The raised block arrives after about 90 frames, well inside the limit.
    while (game->getGameState() == Game::kStateRunning && frames < 300) {
        stepFrames(1);
        ++frames;
    }
    ASSERT_EQ(game->getGameState(), Game::kStateOver);
    EXPECT_EQ(runner->getModel()->getAnimationIndex(), 3);
    EXPECT_FALSE(runner->getRunningParticles()->isActive());
    // Taken after the state has changed to over, so the exact comparisons 200 frames later show
    // that neither the track nor the tilt step still moves the runner.
    const engine::Vec2 position = runner->getPosition();
    const float rotation = runner->getRotation();
    stepFrames(200);
    EXPECT_EQ(runner->getPosition(), position);
    EXPECT_EQ(runner->getRotation(), rotation);
    EXPECT_EQ(runner->getModel()->getNumberOfRunningActions(), 0u) << "the fall has played once";
}

// No character files are copied, so the runner has no body and the collision can come just from
// the shapes registered for "indi" and "rock". The level refers to the rock by id, and its entry
// is therefore added before startGame.
TEST_F(GameRunnerTest, ARunWithoutCharacterFilesStillPlaysWithTheRunnersShapes) {
    writeLevel(1, {BlockSpec(4).object("obstacle", "rock", 0.5f, 0.0f), BlockSpec(8)});
    AppData::getInstance()->obstacles["rock"] =
        GameObstacle::Parameters(object_testing::definition("rock", {object_testing::circle(0, 50, 50)}));
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getRunner(), nullptr);
    EXPECT_EQ(game->getRunner()->getModel(), nullptr);
    stepFrames(120);
    EXPECT_EQ(game->getGameState(), Game::kStateOver) << "the rock still ends the run";
}

}  // namespace
