// Values that the property actions give mid-way and at their end.
#include <gtest/gtest.h>

#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/RotateActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/TintActions.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

using PropertyActions = testing::FrameTest;

// Halfway values fall between two opacity steps and show the rounding: 127.5 becomes 128, and a
// fade-in from 100 reaches 177.5, so 178. The fade-out lasts 15 frames, so at frame 8 it stands at
// 255 × 7/15 = 119.
TEST_F(PropertyActions, FadesRoundToTheNearestStepAndEndOnTheirTarget) {
    struct Case {
        const char* name;
        uint8_t from;
        // A plain function pointer, so the lambdas may capture nothing and must return exactly
        // Action*, which is why each casts its result.
        Action* (*make)();
        int frame;
        uint8_t expected;
    };
    const std::vector<Case> cases = {
        {"fade-to halfway", 0, [] { return static_cast<Action*>(FadeTo::create(1.0f, 255)); }, 30, 128},
        {"fade-to quarter", 200, [] { return static_cast<Action*>(FadeTo::create(1.0f, 100)); }, 15, 175},
        {"fade-in from current", 100, [] { return static_cast<Action*>(FadeIn::create(0.5f)); }, 15, 178},
        {"fade-in end", 100, [] { return static_cast<Action*>(FadeIn::create(0.5f)); }, 30, 255},
        {"fade-out halfway", 255, [] { return static_cast<Action*>(FadeOut::create(0.25f)); }, 8, 119},
        {"fade-out end", 255, [] { return static_cast<Action*>(FadeOut::create(0.25f)); }, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Node> node(Node::create());
        node->setOpacity(c.from);
        node->runAction(c.make());
        frames(c.frame);
        EXPECT_EQ(node->getOpacity(), c.expected);
        // Cases sampled halfway still have an action running; stopping it keeps it out of the next
        // case's frames.
        node->stopAllActions();
    }
}

// The relative tint goes past both ends of a channel: 200 + 100 = 300 must stop at 255 and 10 - 20
// = -10 at 0, where 8-bit wrapping would give 44 and 246.
TEST_F(PropertyActions, TintsChangeEveryChannelAndClampInsteadOfWrapping) {
    Ref<Node> to(Node::create());
    to->setColor(Color3B(0, 0, 0));
    to->runAction(TintTo::create(0.5f, Color3B(255, 100, 50)));
    Ref<Node> by(Node::create());
    by->setColor(Color3B(200, 100, 10));
    by->runAction(TintBy::create(0.5f, 100, -50, -20));
    frames(15);
    // Half of 255 is 127.5, rounded up to 128 as in the fades.
    EXPECT_EQ(to->getColor(), Color3B(128, 50, 25));
    EXPECT_EQ(by->getColor(), Color3B(250, 75, 0));
    frames(15);
    EXPECT_EQ(to->getColor(), Color3B(255, 100, 50));
    EXPECT_EQ(by->getColor(), Color3B(255, 50, 0));
}

TEST_F(PropertyActions, MovesGoInAStraightLineFromWhereTheNodeIs) {
    Ref<Node> to(Node::create());
    to->setPosition(100.0f, 50.0f);
    to->runAction(MoveTo::create(0.5f, Vec2(0.3f, -20.0f)));
    Ref<Node> by(Node::create());
    by->setPosition(10.0f, 10.0f);
    by->runAction(MoveBy::create(0.5f, Vec2(-40.0f, 80.0f)));
    frames(15);
    // Halfway from 100 to 0.3 is 50.15, and from 50 to -20 it is 15.
    EXPECT_NEAR(to->getPositionX(), 50.15f, 1e-3f);
    EXPECT_NEAR(to->getPositionY(), 15.0f, 1e-3f);
    EXPECT_NEAR(by->getPositionX(), -10.0f, 1e-3f);
    EXPECT_NEAR(by->getPositionY(), 50.0f, 1e-3f);
    frames(15);
    // Compared exactly, unlike the halfway values: the last step has to land on the target itself,
    // without leftover rounding from the interpolation.
    EXPECT_EQ(to->getPosition(), Vec2(0.3f, -20.0f));
    EXPECT_EQ(by->getPosition(), Vec2(-30.0f, 90.0f));
}

TEST_F(PropertyActions, RotateToGoesStraightToTheValueWithoutWrapping) {
    Ref<Node> node(Node::create());
    // From 350 to 10 the short way would be 20 degrees through 360. The plain interpolation runs
    // backwards instead and passes (350 + 10) / 2 = 180.
    node->setRotation(350.0f);
    node->runAction(RotateTo::create(1.0f, 10.0f));
    frames(30);
    EXPECT_NEAR(node->getRotation(), 180.0f, 1e-3f);
    frames(30);
    EXPECT_EQ(node->getRotation(), 10.0f);

    Ref<Node> turned(Node::create());
    turned->setRotation(-30.0f);
    turned->runAction(RotateBy::create(0.5f, 720.0f));
    frames(30);
    // -30 + 720 = 690: the stored angle is not brought back into 0 to 360.
    EXPECT_EQ(turned->getRotation(), 690.0f);
}

TEST_F(PropertyActions, UniformScalesMoveZWhileXYScalesLeaveIt) {
    Ref<Node> uniform(Node::create());
    uniform->runAction(ScaleBy::create(0.5f, 3.0f));
    Ref<Node> planar(Node::create());
    // Z is moved off the value the other node starts with, so an x/y scale that also wrote z would
    // be noticed.
    planar->setScaleZ(2.0f);
    planar->runAction(ScaleTo::create(0.5f, 0.5f, 4.0f));
    frames(30);
    EXPECT_EQ(uniform->getScaleX(), 3.0f);
    EXPECT_EQ(uniform->getScaleY(), 3.0f);
    EXPECT_EQ(uniform->getScaleZ(), 3.0f);
    EXPECT_EQ(planar->getScaleX(), 0.5f);
    EXPECT_EQ(planar->getScaleY(), 4.0f);
    EXPECT_EQ(planar->getScaleZ(), 2.0f);
}

}  // namespace
}  // namespace engine
