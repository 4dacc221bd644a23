// Skeletal animations: loading (the first animation by default, one by name, failures),
// sampling at each quality, the transition from the previous pose, looping inside
// repeat-forever and stopping by tag.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/Animate3D.h"
#include "engine/actions/RepeatActions.h"
#include "engine/core/Log.h"
#include "engine/scene/Animation3D.h"
#include "engine/scene/Sprite3D.h"
#include "support/EngineFixture.h"
#include "support/GlbBuilder.h"

namespace engine::test {
namespace {

constexpr const char* kFigure = "3d/figure.c3b";
constexpr const char* kMoves = "3d/moves.c3b";
constexpr float kDt = 1.0f / 60.0f;

// Node indices of twoJointFigure(): root 0, HIP 1, HEAD 2.
constexpr int kHip = 1;
constexpr int kHead = 2;

class Animate3DTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ModelData::clearCache();
        Animation3D::clearCache();
        GlbBuilder b = twoJointFigure();
        // "slide": the hip's x is 0, 10, 40 at 0, 0.5, 1 s; the head turns 0°, 90° over 1 s.
        std::vector<float> turn = zRotation(0);
        const std::vector<float> quarter = zRotation(90);
        turn.insert(turn.end(), quarter.begin(), quarter.end());
        b.addAnimation("slide", {{kHip, "translation", {0, 0.5f, 1}, {0, 0, 0, 10, 0, 0, 40, 0, 0}},
                                 {kHead, "rotation", {0, 1}, turn}});
        // "lift": the hip's y stays 20 for 0.5 s; "hold": the hip's x stays 100.
        b.addAnimation("lift", {{kHip, "translation", {0, 0.5f}, {0, 20, 0, 0, 20, 0}}});
        b.addAnimation("hold", {{kHip, "translation", {0, 2}, {100, 0, 0, 100, 0, 0}}});
        writeResource(kFigure, b.glb());
        writeResource(kMoves, b.glb());
        model = Sprite3D::create(kFigure);
        ASSERT_NE(model, nullptr);
        model->retain();
    }
    void TearDown() override {
        if (model) {
            model->stopAllActions();
            model->release();
        }
        ModelData::clearCache();
        Animation3D::clearCache();
        EngineFixture::TearDown();
    }

    Animate3D* animate(const char* name, Animate3DQuality quality = Animate3DQuality::High) {
        Animate3D* a = Animate3D::create(Animation3D::create(kMoves, name));
        if (a) a->setQuality(quality);
        return a;
    }
    glm::vec3 hip() const { return model->getJointPose(kHip).translation; }
    float headDegrees() const { return glm::degrees(glm::angle(model->getJointPose(kHead).rotation)); }

    Sprite3D* model = nullptr;
};

TEST_F(Animate3DTest, LoadsTheFirstAnimationByDefaultOrOneByName) {
    Animation3D* first = Animation3D::create(kMoves);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "slide");
    EXPECT_FLOAT_EQ(first->getDuration(), 1.0f);
    ASSERT_EQ(first->getCurves().size(), 2u);
    EXPECT_EQ(first->getCurves()[0].nodeName, "HIP");
    Animation3D* lift = Animation3D::create(kMoves, "lift");
    ASSERT_NE(lift, nullptr);
    EXPECT_FLOAT_EQ(lift->getDuration(), 0.5f);
    EXPECT_EQ(Animation3D::create(kMoves), first);  // shared
}

TEST_F(Animate3DTest, AMissingOrMalformedAnimationGivesNothingAndOneLogLine) {
    GlbBuilder noAnimation = twoJointFigure();
    GlbBuilder backwards = twoJointFigure();
    backwards.addAnimation("back", {{kHip, "translation", {1, 0}, {0, 0, 0, 1, 1, 1}}});
    GlbBuilder shortValues = twoJointFigure();
    shortValues.addAnimation("short", {{kHip, "translation", {0, 1}, {0, 0, 0}}});
    GlbBuilder noTarget = twoJointFigure();
    noTarget.addAnimation("lost", {{40, "translation", {0, 1}, {0, 0, 0, 1, 1, 1}}});
    writeResource("3d/none.c3b", noAnimation.glb());
    writeResource("3d/back.c3b", backwards.glb());
    writeResource("3d/short.c3b", shortValues.glb());
    writeResource("3d/lost.c3b", noTarget.glb());
    writeResource("3d/junk.c3b", "glTF but not really");
    struct Case {
        const char* file;
        const char* name;
    };
    for (const Case& c : {Case{"3d/missing.c3b", ""}, Case{"3d/junk.c3b", ""}, Case{"3d/none.c3b", ""},
                          Case{"3d/back.c3b", ""}, Case{"3d/short.c3b", ""}, Case{"3d/lost.c3b", ""},
                          Case{kMoves, "dance"}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        LogCapture log;
        EXPECT_EQ(Animation3D::create(c.file, c.name), nullptr);
        EXPECT_EQ(log.count(c.file), 1);
        EXPECT_EQ(Animation3D::create(c.file, c.name), nullptr);
        EXPECT_EQ(log.count(c.file), 1);
    }
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);
}

TEST_F(Animate3DTest, EachQualitySamplesTheKeyFramesItsOwnWay) {
    // Time 0.2 s: nearest key 0 s; 0.3 s: nearest key 0.5 s; 0.8 s: nearest key 1 s, and
    // three fifths of the way from 10 to 40.
    struct Case {
        Animate3DQuality quality;
        float at02, at03, at08;
    };
    for (const Case& c : {Case{Animate3DQuality::None, 0, 0, 0}, Case{Animate3DQuality::Low, 0, 10, 40},
                          Case{Animate3DQuality::High, 4, 6, 28}}) {
        SCOPED_TRACE(int(c.quality));
        model->resetPose();
        Animate3D* a = animate("slide", c.quality);
        a->startWithTarget(model);
        a->update(0.2f);
        EXPECT_NEAR(hip().x, c.at02, 1e-4f);
        a->update(0.3f);
        EXPECT_NEAR(hip().x, c.at03, 1e-4f);
        a->update(0.8f);
        EXPECT_NEAR(hip().x, c.at08, 1e-4f);
        a->stop();
    }
    // Rotations turn along the sphere: halfway through, half the angle.
    Animate3D* a = animate("slide");
    a->startWithTarget(model);
    a->update(0.5f);
    EXPECT_NEAR(headDegrees(), 45.0f, 1e-2f);
    a->stop();
}

TEST_F(Animate3DTest, ATransitionBlendsFromThePreviousAnimationsPose) {
    Animate3D* hold = animate("hold");
    hold->setTag(1);
    model->runAction(hold);
    stepFrames(3);
    EXPECT_NEAR(hip().x, 100, 1e-4f);

    model->stopActionByTag(1);
    Animate3D* slide = animate("slide");
    slide->setTransitionTime(0.25f);
    model->runAction(slide);
    stepFrames(1);  // started, first step
    // After 1/60 s: slide's own x is 1/60 × 20 = 0.333 units, weighed 1/15 against 100.
    const float w = kDt / 0.25f;
    EXPECT_NEAR(hip().x, 100.0f * (1 - w) + (kDt * 20.0f) * w, 1e-2f);
    stepFrames(14);  // 0.25 s in: the blend is over
    EXPECT_NEAR(hip().x, 0.25f * 20.0f, 1e-2f);
    stepFrames(3);
    EXPECT_NEAR(hip().x, (18 * kDt) * 20.0f, 1e-2f);
}

TEST_F(Animate3DTest, RunsOnceOrLoopsForeverUntilStoppedByTag) {
    Animate3D* once = animate("lift");
    model->runAction(once);
    stepFrames(31);  // 0.5 s and one frame
    EXPECT_EQ(model->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(hip().y, 20, 1e-4f);

    Animate3D* slide = animate("slide");
    slide->setTransitionTime(0.25f);
    RepeatForever* loop = RepeatForever::create(slide);
    loop->setTag(1);
    model->runAction(loop);
    // A round and a sixth: 3.33 units in; had the second round blended from the end of
    // the first (40), it would be near 15.
    stepFrames(70);
    EXPECT_EQ(model->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(hip().x, 10.0f / 3.0f, 0.05f);
    EXPECT_EQ(model->getPlayingAnimation(), slide->getAnimation());

    model->stopActionByTag(1);
    EXPECT_EQ(model->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(model->getPlayingAnimation(), nullptr);
    const glm::vec3 stopped = hip();
    stepFrames(10);
    EXPECT_EQ(hip(), stopped);
}

TEST_F(Animate3DTest, OnANodeThatIsNoModelItDoesNothing) {
    Node* plain = Node::create();
    Animate3D* a = animate("slide");
    plain->runAction(a);
    stepFrames(5);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 1u);
}

}  // namespace
}  // namespace engine::test
