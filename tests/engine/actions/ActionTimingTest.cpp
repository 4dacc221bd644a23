// Timing of interval and instant actions stepped frame by frame at the headless dt.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

using ActionTiming = testing::FrameTest;

TEST_F(ActionTiming, IntervalEndsOnTheFrameThatReachesItsDuration) {
    // ceil(duration × 60) frames, although the float sum of dt lands a hair off.
    struct Case {
        float seconds;
        int lastFrame;
    };
    const std::vector<Case> cases = {{0.1f, 6}, {0.25f, 15}, {0.5f, 30}, {1.0f, 60}, {3.0f, 180}, {0.51f, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Ref<Node> node(Node::create());
        node->runAction(DelayTime::create(c.seconds));
        const uint64_t start = frameNumber();
        frames(c.lastFrame - 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        frames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "still running after frame " << frameNumber() - start;
    }
}

TEST_F(ActionTiming, MeasuredFrameTimesJustUnderTheIntervalDoNotCostAnExtraFrame) {
    // A window's measured dt can sit a rounding step below 1/60; 30 such frames still end a
    // half-second action, while a frame that is really shorter does not.
    Ref<Node> node(Node::create());
    node->runAction(DelayTime::create(0.5f));
    Ref<Node> slower(Node::create());
    slower->runAction(DelayTime::create(0.5f));
    for (int i = 0; i < 30; ++i) Director::getInstance().stepFrame(0.01666666f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    slower->stopAllActions();
    slower->runAction(DelayTime::create(0.5f));
    for (int i = 0; i < 30; ++i) Director::getInstance().stepFrame(0.0166f);
    EXPECT_EQ(slower->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTiming, ScaleFromFiveToOneLandsExactlyOnOne) {
    Ref<Node> node(Node::create());
    node->setScale(5.0f);
    node->runAction(ScaleTo::create(0.5f, 1.0f));
    frames(15);
    EXPECT_NEAR(node->getScaleX(), 3.0f, 1e-4f);
    frames(15);
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getScaleY(), 1.0f);
    EXPECT_EQ(node->getScaleZ(), 1.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, CallbackAfterEasedFadeRunsOnTheFadesLastFrame) {
    // The in-transition of a screen: scale 5 -> 1 and an eased fade-in, then a callback.
    Ref<Node> layer(Node::create());
    layer->setScale(5.0f);
    layer->setOpacity(0);
    uint64_t calledOn = 0;
    int calls = 0;
    layer->runAction(ScaleTo::create(0.5f, 1.0f));
    layer->runAction(Sequence::create(EaseIn::create(FadeIn::create(0.5f), 1.0f), CallFunc::create([&] {
        ++calls;
        calledOn = frameNumber();
        EXPECT_EQ(layer->getOpacity(), 255);
        EXPECT_EQ(layer->getScaleX(), 1.0f);
    })));
    frames(29);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(layer->getOpacity(), 255);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, 30u);
    frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, EaseInOfRateOneIsLinearAndHigherRatesStartSlowly) {
    Ref<Node> linear(Node::create());
    Ref<Node> eased(Node::create());
    Ref<Node> squared(Node::create());
    linear->runAction(MoveTo::create(1.0f, Vec2(600.0f, 0.0f)));
    eased->runAction(EaseIn::create(MoveTo::create(1.0f, Vec2(600.0f, 0.0f)), 1.0f));
    squared->runAction(EaseIn::create(MoveTo::create(1.0f, Vec2(600.0f, 0.0f)), 2.0f));
    for (int frame = 1; frame <= 60; ++frame) {
        frames(1);
        ASSERT_EQ(eased->getPositionX(), linear->getPositionX()) << "frame " << frame;
        if (frame == 30) {
            EXPECT_NEAR(squared->getPositionX(), 150.0f, 0.01f);
        }
    }
    EXPECT_EQ(squared->getPositionX(), 600.0f);
}

TEST_F(ActionTiming, ActionAddedDuringAFrameFirstStepsInTheNextFrame) {
    Ref<Node> node(Node::create());
    // Run before the first frame: its first step is frame 1.
    node->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f)));
    Ref<Node> late(Node::create());
    node->runAction(CallFunc::create([&] { late->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f))); }));
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-4f);
    // Added during frame 1: counted at once, moved from frame 2 on.
    EXPECT_EQ(late->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(late->getPositionX(), 0.0f);
    frames(1);
    EXPECT_NEAR(late->getPositionX(), 1.0f, 1e-4f);
}

TEST_F(ActionTiming, ActionRunFromAPerFrameUpdateStartsInTheNextFrame) {
    // Per-frame updates run after the actions: an action started there waits a frame.
    struct Starter : Node {
        bool started = false;
        void update(float) override {
            if (started) return;
            started = true;
            runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f)));
        }
    };
    Ref<Starter> node(new Starter());
    node->release();
    node->scheduleUpdate();
    frames(1);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-4f);
}

TEST_F(ActionTiming, InstantActionRunsOnceInItsFirstFrame) {
    Ref<Node> node(Node::create());
    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ActionManager::getInstance().getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ActionsStartFromTheStateAtTheMomentTheyRun) {
    Ref<Node> node(Node::create());
    node->setScale(2.0f);
    node->runAction(ScaleTo::create(0.5f, 4.0f));
    // A sequence member reads the state when its turn comes, not when the sequence starts.
    node->runAction(Sequence::create(DelayTime::create(0.5f), ScaleBy::create(0.5f, 0.5f)));
    frames(30);
    EXPECT_EQ(node->getScaleX(), 4.0f);
    frames(30);
    EXPECT_EQ(node->getScaleX(), 2.0f);
}

}  // namespace
}  // namespace engine
