// The action manager: tags, pausing, counts, and removals at awkward moments (from inside
// callbacks, of the running action, of the target itself).
#include <gtest/gtest.h>

#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/RepeatActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

using ActionManagerTest = testing::FrameTest;

// Hands back the same action, so that it can be tagged inside the runAction call.
Action* tagged(Action* action, int tag) {
    action->setTag(tag);
    return action;
}

TEST_F(ActionManagerTest, StopByTagStopsTheFirstMatchOrAllMatches) {
    Ref<Node> node(Node::create());
    Action* first = node->runAction(tagged(DelayTime::create(1.0f), 7));
    Action* second = node->runAction(tagged(DelayTime::create(1.0f), 7));
    node->runAction(tagged(DelayTime::create(1.0f), 8));
    EXPECT_EQ(node->getActionByTag(7), first);
    EXPECT_EQ(node->getActionByTag(9), nullptr);

    // Takes out only the first of the two actions tagged 7, which leaves the second one and the
    // action tagged 8.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(node->getActionByTag(7), second);

    // Gives tag 7 two matches again, so that the next call has more than one to remove: three
    // actions run before it and one after.
    node->runAction(tagged(DelayTime::create(1.0f), 7));
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_NE(node->getActionByTag(8), nullptr);
}

TEST_F(ActionManagerTest, RestartingATaggedActionReplacesTheRunningOne) {
    // How the environment scale is changed: stop tag 1, run a new scale tagged 1.
    Ref<Node> node(Node::create());
    node->runAction(tagged(MoveTo::create(1.0f, Vec2(100.0f, 0.0f)), 1));
    // 30 frames are 0.5 s, half of the move, so the node stands at x = 50 when the action is
    // replaced.
    frames(30);
    node->stopActionByTag(1);
    node->runAction(tagged(MoveTo::create(0.5f, Vec2(0.0f, 0.0f)), 1));
    // The new move starts from 50 and is halfway after 0.25 s, hence 25. Had the old move kept
    // running, it would still be pulling the node towards 100.
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1e-3f);
    frames(15);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CountsCoverEveryTargetAndStopAllEmptiesThem) {
    Ref<Node> a(Node::create());
    Ref<Node> b(Node::create());
    a->runAction(DelayTime::create(1.0f));
    a->runAction(DelayTime::create(0.1f));
    b->runAction(RepeatForever::create(DelayTime::create(0.1f)));
    auto& manager = ActionManager::getInstance();
    EXPECT_EQ(manager.getNumberOfRunningActions(), 3u);
    // 6 frames are 0.1 s. The short delay on a ends and leaves the list, while the repeated one on
    // b starts another round and still counts as one action.
    frames(6);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(a.get()), 1u);
    EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(b.get()), 1u);
    manager.removeAllActions();
    EXPECT_EQ(manager.getNumberOfRunningActions(), 0u);
    // Only the test's own Ref is left: the manager has given up its hold on the target along with
    // the actions.
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, PausedTargetHoldsStillUntilResumed) {
    Ref<Node> node(Node::create());
    node->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f)));
    frames(10);
    ActionManager::getInstance().pauseTarget(node.get());
    // These frames must not count towards the action's time either. It has done 10 of its 60
    // frames, and the 50 after resuming bring it exactly to its end.
    frames(20);
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-3f);
    ActionManager::getInstance().resumeTarget(node.get());
    frames(50);
    EXPECT_EQ(node->getPositionX(), 60.0f);
}

TEST_F(ActionManagerTest, TargetIsHeldWhileItHasActionsAndReleasedWhenTheyEnd) {
    const int64_t nodesBefore = Node::liveNodeCount();
    // A plain pointer on purpose: once the pool has let go, the manager's reference is the only
    // one keeping the node alive.
    Node* node = Node::create();
    node->runAction(FadeOut::create(0.5f));
    frames(1);  // the pool has dropped the factory's reference
    EXPECT_EQ(Node::liveNodeCount(), nodesBefore + 1);
    EXPECT_LT(node->getOpacity(), 255);
    // With the frame above this makes 30, the full 0.5 s. The action's end releases the node, so
    // the pointer must not be used from here on.
    frames(29);
    EXPECT_EQ(Node::liveNodeCount(), nodesBefore);
}

TEST_F(ActionManagerTest, TargetRemovedWithCleanupMidActionIsDroppedAndDies) {
    const int64_t nodesBefore = Node::liveNodeCount();
    Ref<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    int calls = 0;
    child->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(10.0f, 0.0f)), CallFunc::create([&] { ++calls; })));
    // A third of the way through the 30-frame move, so the callback behind it is still waiting.
    frames(10);
    parent->removeChild(child, true);
    EXPECT_EQ(Node::liveNodeCount(), nodesBefore + 1);  // only the parent is left
    // Runs well past frame 30, where the callback would have come if the sequence had survived the
    // removal.
    frames(40);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ActionManager::getInstance().getNumberOfRunningActions(), 0u);
}

// The manager holds each target while it has actions, and the game relies on it (a
// pickup's effect runs on after the pickup is let go). So a node that runs a
// RepeatForever and is removed without cleanup lives, and runs, for ever after its last
// owner lets go; only removal with cleanup (or stopping its actions) ends it.
TEST_F(ActionManagerTest, ARepeatingNodeRemovedWithCleanupStopsAndDiesWithoutItRunsOn) {
    for (const bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        const int64_t nodesBefore = Node::liveNodeCount();
        Ref<Node> parent(Node::create());
        Node* child = Node::create();
        parent->addChild(child);
        int turns = 0;
        child->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++turns; }))));
        // The delay takes 6 frames and the callback runs on the sixth. The seventh frame is
        // already in the second round, so turns is 1 until frame 12.
        frames(7);
        ASSERT_EQ(turns, 1);
        parent->removeChild(child, cleanup);
        parent.reset();  // the child's last owner in the tree
        frames(60);
        if (cleanup) {
            EXPECT_EQ(turns, 1);
            EXPECT_EQ(Node::liveNodeCount(), nodesBefore);
            EXPECT_EQ(ActionManager::getInstance().getNumberOfRunningActions(), 0u);
        } else {
            // 67 frames hold 11 rounds of 6. The bound is kept loose because the point is only
            // that the callback goes on running.
            EXPECT_GT(turns, 5);
            EXPECT_EQ(Node::liveNodeCount(), nodesBefore + 1);
            EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
            // Drops the last reference, so this is the last use of child. It also ends the
            // callback before turns, which it captured by reference, goes out of scope.
            child->stopAllActions();
            EXPECT_EQ(Node::liveNodeCount(), nodesBefore);
        }
    }
}

TEST_F(ActionManagerTest, CallbackThatStopsItsOwnSequenceEndsItThere) {
    // A screen leaving: zoom and fade for 0.25 s, then a callback stops everything on it and
    // takes it off its parent. The zoom, run first, has reached its end by then.
    Ref<Node> parent(Node::create());
    Node* screen = Node::create();
    parent->addChild(screen);
    int later = 0;
    float scaleSeen = 0.0f;
    int opacitySeen = -1;
    // Run before the sequence, so on frame 15 the scale reaches 5 before the callback reads it.
    screen->runAction(ScaleTo::create(0.25f, 5.0f));
    screen->runAction(Sequence::create(EaseIn::create(FadeOut::create(0.25f), 1.0f), CallFunc::create([&, screen] {
                                           scaleSeen = screen->getScaleX();
                                           opacitySeen = screen->getOpacity();
                                           // The sequence that is running this callback is among
                                           // the actions stopped. The callback after it must
                                           // therefore not run, although it would be due in the
                                           // same frame.
                                           screen->stopAllActions();
                                           screen->removeFromParent();
                                       }),
                                       CallFunc::create([&] { ++later; })));
    // An unrelated action on another node. It must still be running at the end, which shows that
    // only the screen's own actions were dropped.
    Ref<Node> watcher(Node::create());
    watcher->runAction(DelayTime::create(1.0f));
    // Taken after parent, screen and watcher exist, so losing the screen shows as one less.
    const int64_t nodesBefore = Node::liveNodeCount();
    // The fade lasts 15 frames, so after 14 the screen is still on its parent and the next frame
    // runs the callback.
    frames(14);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    frames(1);
    EXPECT_EQ(scaleSeen, 5.0f);
    EXPECT_EQ(opacitySeen, 0);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(Node::liveNodeCount(), nodesBefore - 1);  // destroyed in the frame it left
    EXPECT_EQ(ActionManager::getInstance().getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, CallbackThatStopsOtherActionsKeepsThemFromStepping) {
    Ref<Node> node(Node::create());
    Ref<Node> other(Node::create());
    // First action on the first target, so it steps before both moves in frame 1 and stops them
    // before they have moved anything.
    node->runAction(CallFunc::create([&] {
        node->stopAllActions();
        other->stopAllActions();
    }));
    node->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f)));
    other->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f)));
    // Each move would add 1 per frame, so even a single step that slipped through would show in
    // the positions.
    frames(3);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(other->getPositionX(), 0.0f);
    EXPECT_EQ(ActionManager::getInstance().getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, CallbackThatDestroysTheTargetsTreeIsSafe) {
    const int64_t nodesBefore = Node::liveNodeCount();
    // The Ref itself is on the heap so that the callback can let go of the root by deleting it,
    // while the manager is still stepping the leaf.
    auto* root = new Ref<Node>(Node::create());
    Node* leaf = Node::create();
    (*root)->addChild(leaf);
    // A second action on the leaf, stepped before the sequence, which must also end when the leaf
    // is removed.
    leaf->runAction(RepeatForever::create(MoveBy::create(0.1f, Vec2(1.0f, 0.0f))));
    leaf->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([root] {
                                         (*root)->removeAllChildren();
                                         // After this nothing in the test owns the root or the
                                         // leaf. The sequence is still in the middle of its step,
                                         // and the fade behind this callback must not start.
                                         delete root;
                                     }),
                                     FadeOut::create(1.0f)));
    // The callback comes on frame 12, after 0.2 s. The fade would last until frame 72, so if it
    // had started it would still be counted here.
    frames(30);
    EXPECT_EQ(Node::liveNodeCount(), nodesBefore);
    EXPECT_EQ(ActionManager::getInstance().getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StoppedActionStaysWhereItWasAndASecondStopFindsNothing) {
    Ref<Node> node(Node::create());
    // The Ref keeps the action alive after the manager drops it, so it can still be asked for its
    // target and passed to a second stop.
    const Ref<Action> action(node->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f))));
    frames(30);
    node->stopAction(action.get());
    EXPECT_EQ(action->getTarget(), nullptr);
    node->stopAction(action.get());
    // Enough frames to finish the move at 60 if it were still running. The node has to stay at 30,
    // where the first stop left it.
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ActionsStepInTheOrderTheirTargetsFirstGotOne) {
    std::vector<int> order;
    Ref<Node> a(Node::create());
    Ref<Node> b(Node::create());
    // This makes b the first target. Actions are stepped target by target, so both of b's run
    // before a's, although a's was added between them: 1, 3, 2.
    b->runAction(CallFunc::create([&] { order.push_back(1); }));
    a->runAction(CallFunc::create([&] { order.push_back(2); }));
    b->runAction(CallFunc::create([&] { order.push_back(3); }));
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
}

TEST_F(ActionManagerTest, SteppingIsDeterministic) {
    // The same scenario twice gives the same trace of states, frame by frame.
    const auto run = [this] {
        std::vector<float> trace;
        Ref<Node> node(Node::create());
        node->setScale(5.0f);
        node->runAction(ScaleTo::create(0.5f, 1.0f));
        node->runAction(Sequence::create(FadeIn::create(0.5f), MoveBy::create(0.75f, Vec2(33.0f, -7.0f))));
        // Its moves overlap the sequence's move on the same position. Both are relative, so the
        // trace also covers how their steps add up.
        node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.2f), MoveBy::create(0.1f, Vec2(1.0f, 1.0f)))));
        // 240 frames are 4 s. The scale ends after 0.5 s and the sequence after 1.25 s, and from
        // then on only the 0.3 s loop is running.
        for (int i = 0; i < 240; ++i) {
            frames(1);
            trace.insert(trace.end(), {node->getScaleX(), node->getPositionX(), node->getPositionY(),
                                       static_cast<float>(node->getOpacity())});
        }
        // The endless repeat would otherwise keep the node alive and step along with the second
        // run.
        node->stopAllActions();
        return trace;
    };
    const std::vector<float> first = run();
    // Compared without a tolerance. The second run starts 240 frames later than the first, so the
    // states must not depend on the frame number either.
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace engine
