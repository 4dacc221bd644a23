// Sequences, spawns and repeats: when their members run and when they end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/RepeatActions.h"
#include "engine/actions/RotateActions.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Runs composed actions on a bare node at 60 frames a second and checks on which frame each member
// acts. Callbacks made by mark() append to the fixture's log, so one list shows both the order and
// the frame of what ran, while the node's own properties show what the timed members did. Frame
// numbers follow from durations: 0.25 s is 15 frames, and the first frame already counts as
// elapsed time. The running-action count tells whether the composite has been removed once it
// finished.
class CompositeActions : public testing::FrameTest {
protected:
    // A callback that records "<name>@<frame>".
    CallFunc* mark(const std::string& name) {
        // The name is copied, but the log and the frame number are reached through the fixture
        // when the callback fires, so the entry holds the frame of the call, not of its creation.
        return CallFunc::create([this, name] { log.push_back(name + "@" + std::to_string(frameNumber())); });
    }
    std::vector<std::string> log;
};

TEST_F(CompositeActions, SequenceRunsInstantMembersInOrderWhenTheirTurnComes) {
    Ref<Node> node(Node::create());
    // The delay ends on frame 15 and the 0.5 s move 30 frames later, on 45. An instant member
    // takes no time, so d and e both run on the frame that ends the move.
    node->runAction(Sequence::create(mark("a"), mark("b"), DelayTime::create(0.25f), mark("c"),
                                     MoveBy::create(0.5f, Vec2(30.0f, 0.0f)), mark("d"), mark("e")));
    frames(60);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "c@15", "d@45", "e@45"}));
    EXPECT_EQ(node->getPositionX(), 30.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, SequenceOfOnlyCallbacksRunsThemAllInOneFrame) {
    Ref<Node> node(Node::create());
    node->runAction(Sequence::create(mark("a"), mark("b"), mark("c")));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "c@1"}));
}

TEST_F(CompositeActions, SpawnRunsMembersTogetherAndLastsAsLongAsTheLongest) {
    Ref<Node> node(Node::create());
    // Members of unequal length: the fade is over at frame 15 while the move is only halfway, 30
    // of 60, so the spawn must still count as running then.
    node->runAction(Spawn::create(MoveTo::create(0.5f, Vec2(60.0f, 0.0f)), FadeOut::create(0.25f), mark("now")));
    frames(15);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(15);
    EXPECT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"now@1"}));
}

TEST_F(CompositeActions, RepeatRunsItsActionTheGivenNumberOfTimes) {
    Ref<Node> node(Node::create());
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.25f), mark("tick")), 3));
    // Three rounds of 15 frames end on frame 45; the frames up to 100 would reveal a fourth round.
    frames(100);
    EXPECT_EQ(log, (std::vector<std::string>{"tick@15", "tick@30", "tick@45"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeActions, RepeatRestartsRelativeActionsFromWhereTheLastRoundEnded) {
    Ref<Node> node(Node::create());
    // Each round must take its start position anew: two rounds give 20 by frame 30 and four give
    // 40 by frame 60. Reusing the first start would leave the node at 10.
    node->runAction(Repeat::create(MoveBy::create(0.25f, Vec2(10.0f, 0.0f)), 4));
    frames(30);
    EXPECT_EQ(node->getPositionX(), 20.0f);
    frames(30);
    EXPECT_EQ(node->getPositionX(), 40.0f);
    frames(5);
    EXPECT_EQ(node->getPositionX(), 40.0f);
}

TEST_F(CompositeActions, RepeatForeverKeepsTheBeatAndNeverEnds) {
    Ref<Node> node(Node::create());
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), mark("beat"))));
    node->runAction(RepeatForever::create(Sequence::create(mark("first"), DelayTime::create(0.5f))));
    frames(600);
    std::vector<std::string> beats;
    std::vector<std::string> firsts;
    // Both loops share one log, so entries are sorted by whether they begin with "beat".
    for (const std::string& entry : log) (entry.rfind("beat", 0) == 0 ? beats : firsts).push_back(entry);
    ASSERT_EQ(beats.size(), 20u);
    // 600 frames hold 20 rounds of 30. The leading callback also fires on frame 1 and again on
    // frame 600, where round 21 begins, hence one entry more than the beats.
    ASSERT_EQ(firsts.size(), 21u);
    for (std::size_t i = 0; i < beats.size(); ++i) {
        EXPECT_EQ(beats[i], "beat@" + std::to_string(30 * (i + 1)));
        // A round begins in the frame the previous one ends, so its leading callback runs then.
        EXPECT_EQ(firsts[i], "first@" + std::to_string(i == 0 ? 1 : 30 * i));
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

TEST_F(CompositeActions, RepeatForeverOfAnInstantSequenceRunsOncePerFrame) {
    Ref<Node> node(Node::create());
    // A round without duration uses up no time, so the loop must stop after one round per frame
    // instead of repeating endlessly within it.
    node->runAction(RepeatForever::create(Sequence::create(mark("f"))));
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"f@1", "f@2", "f@3"}));
}

TEST_F(CompositeActions, RepeatForeverCarriesTimeAcrossRounds) {
    Ref<Node> node(Node::create());
    node->runAction(RepeatForever::create(RotateBy::create(0.3f, 90.0f)));
    frames(120);
    // 120 frames are 2 s, or 6 2/3 rounds of 0.3 s; times 90 degrees that is 600. Time lost at a
    // round's end would leave the angle short.
    EXPECT_NEAR(node->getRotation(), 600.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
