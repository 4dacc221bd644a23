// The dispatcher: who hears a touch and in which order, changes to the listener set during
// dispatch, and the input queue that the Director drains at the start of a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/events/DispatcherFixture.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Code = EventTouch::EventCode;

// These words become part of the journal lines, so the expected lists in the tests depend on their
// spelling.
const char* codeName(Code code) {
    switch (code) {
        case Code::Began: return "began";
        case Code::Moved: return "moved";
        case Code::Ended: return "ended";
        case Code::Cancelled: return "cancelled";
    }
    return "?";
}

// Adds to the shared fixture some listeners that write what they hear into its journal. Their
// callbacks hold a pointer to the fixture, which works because the fixture's TearDown removes the
// listeners from its dispatcher before either is gone.
class EventDispatcherTest : public DispatcherFixture {
protected:
    // A child of `parent` that records "<name> <phase> <ids>" for every event it hears.
    Node* listeningNode(Node* parent, const std::string& name, int z = 0) {
        // The caller gets a plain pointer that owns nothing: the parent keeps the node alive, and
        // until the next drain the autorelease pool does too.
        Node* node = Node::create();
        parent->addChild(node, z);
        dispatcher.addEventListenerWithSceneGraphPriority(recorder(name), node);
        return node;
    }
    EventListenerTouchAllAtOnce* recorder(const std::string& name) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // The name is captured by value because the listener outlives this call. One event makes
        // one line however many fingers it carries, so fingers 1 and 2 going down together give "n
        // began 1 2".
        const auto record = [this, name](const std::vector<Touch*>& touches, EventTouch* event) {
            std::string line = name + " " + codeName(event->getEventCode());
            for (Touch* t : touches) {
                line += ' ';
                line += std::to_string(t->getId());
            }
            heard.push_back(line);
        };
        // One function serves the four phases; it takes the phase from the event, so a wrong event
        // code would show up in the journal.
        listener->onTouchesBegan = record;
        listener->onTouchesMoved = record;
        listener->onTouchesEnded = record;
        listener->onTouchesCancelled = record;
        return listener;
    }
    // Both inputs are queued before anything is dispatched, yet they stay separate events: every
    // listener is done with the began before the first one hears the ended. The root passed along
    // stands for the running scene.
    void tap(int id, Vec2 at) {
        dispatcher.queueTouch(Code::Began, id, at);
        dispatcher.queueTouch(Code::Ended, id, at);
        dispatcher.dispatchQueued(root.get());
    }
};

TEST_F(EventDispatcherTest, NodeDrawnOnTopHearsFirst) {
    // Drawing order: low (z -1), root, a, a1 (child of a), b (z 1), c (z 1, added later).
    Node* a = listeningNode(root.get(), "a");
    listeningNode(a, "a1");
    listeningNode(root.get(), "b", 1);
    listeningNode(root.get(), "c", 1);
    listeningNode(root.get(), "low", -1);
    // Registered last but heard between "a" and "low", since the place in the drawing order
    // decides and not the order of registration.
    dispatcher.addEventListenerWithSceneGraphPriority(recorder("root"), root.get());
    tap(0, Vec2(5.0f, 5.0f));
    // This is the drawing order reversed. With equal z the later sibling "c" precedes "b", a child
    // precedes its parent, and "low" comes after root because a negative z is drawn beneath the
    // parent.
    EXPECT_EQ(heard, (std::vector<std::string>{"c began 0", "b began 0", "a1 began 0", "a began 0", "root began 0",
                                               "low began 0", "c ended 0", "b ended 0", "a1 ended 0", "a ended 0",
                                               "root ended 0", "low ended 0"}));
}

TEST_F(EventDispatcherTest, ReorderedNodeChangesWhoHearsFirst) {
    Node* a = listeningNode(root.get(), "a");
    listeningNode(root.get(), "b");
    // Without this "b" would hear first, being the later sibling at the same z. The change comes
    // after both listeners were registered, so an order worked out at registration would be stale.
    a->setLocalZOrder(2);
    dispatcher.queueTouch(Code::Began, 1, Vec2());
    dispatcher.dispatchQueued(root.get());
    EXPECT_EQ(heard, (std::vector<std::string>{"a began 1", "b began 1"}));
}

TEST_F(EventDispatcherTest, FixedPrioritiesHearAroundTheSceneGraph) {
    listeningNode(root.get(), "node");
    // Added out of order on purpose: the listeners are heard by ascending priority, -7, -1, then
    // the scene graph, then 5 and 10.
    dispatcher.addEventListenerWithFixedPriority(recorder("late"), 5);
    dispatcher.addEventListenerWithFixedPriority(recorder("early"), -1);
    dispatcher.addEventListenerWithFixedPriority(recorder("later"), 10);
    dispatcher.addEventListenerWithFixedPriority(recorder("earliest"), -7);
    dispatcher.queueTouch(Code::Began, 1, Vec2());
    dispatcher.dispatchQueued(root.get());
    EXPECT_EQ(heard, (std::vector<std::string>{"earliest began 1", "early began 1", "node began 1", "late began 1",
                                               "later began 1"}));
}

TEST_F(EventDispatcherTest, NodesOutsideTheRunningSceneHearNothing) {
    // This node is never placed under root, so its listener is registered but stays silent
    // throughout; the Ref is what keeps the node alive.
    Ref<Node> elsewhere(Node::create());
    listeningNode(elsewhere.get(), "detached");
    Node* inside = listeningNode(root.get(), "inside");
    Node* off = listeningNode(root.get(), "removed");
    // Empties the pool so that root holds the only reference to the node. Otherwise the removal
    // below would detach it without destroying it.
    AutoreleasePool::getInstance().drain();
    root->removeChild(off, true);  // destroyed, and its listener with it
    // The two left are "detached" and "inside": being outside the scene silences a listener but
    // does not unregister it.
    EXPECT_EQ(dispatcher.getListenerCount(), 2u);
    tap(1, Vec2());
    EXPECT_EQ(heard, (std::vector<std::string>{"inside began 1", "inside ended 1"}));

    // Taken off the scene but still alive: silent until it comes back.
    heard.clear();
    // Removing the node drops root's reference, and the pool has already let go, so this one has
    // to keep the node alive until it is added again.
    const Ref<Node> keep(inside);
    root->removeChild(inside, false);
    tap(2, Vec2());
    EXPECT_TRUE(heard.empty());
    root->addChild(inside);
    // The listener was not registered a second time; coming back into the scene is enough for it
    // to hear again.
    tap(3, Vec2());
    EXPECT_EQ(heard, (std::vector<std::string>{"inside began 3", "inside ended 3"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchHearsNothingMore) {
    Node* bottom = listeningNode(root.get(), "bottom");
    auto* top = EventListenerTouchAllAtOnce::create();
    // Changes the listener set in three ways while the began event is still being delivered: it
    // removes a listener whose turn is yet to come, removes itself while its own callback runs,
    // and adds a new one.
    top->onTouchesBegan = [&](const std::vector<Touch*>&, EventTouch*) {
        heard.push_back("top");
        dispatcher.removeEventListenersForTarget(bottom);
        dispatcher.removeEventListener(top);
        dispatcher.addEventListenerWithSceneGraphPriority(recorder("added"), root.get());
    };
    // The z of 1 puts this node above "bottom", so its callback runs before the listener it
    // removes would have been reached.
    Node* topNode = Node::create();
    root->addChild(topNode, 1);
    dispatcher.addEventListenerWithSceneGraphPriority(top, topNode);
    tap(4, Vec2());
    // The listener added during the began event hears from the next event on.
    EXPECT_EQ(heard, (std::vector<std::string>{"top", "added ended 4"}));
    // Only "added" remains; "bottom" and "top" were taken out during the dispatch.
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
}

TEST_F(EventDispatcherTest, CallbackThatDestroysNodesBelowItIsSafe) {
    Node* victim = listeningNode(root.get(), "victim");
    auto* killer = EventListenerTouchAllAtOnce::create();
    // The callback frees the node and its listener while that listener is still ahead in the same
    // dispatch. It may run only once, since the captured pointer is stale afterwards; a single tap
    // sends just one began.
    killer->onTouchesBegan = [&](const std::vector<Touch*>&, EventTouch*) { root->removeChild(victim, true); };
    Node* killerNode = Node::create();
    root->addChild(killerNode, 1);
    dispatcher.addEventListenerWithSceneGraphPriority(killer, killerNode);
    // Leaves the parents as the only owners, so that the removal inside the callback really
    // destroys the victim instead of leaving it to the pool.
    AutoreleasePool::getInstance().drain();
    tap(1, Vec2());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
}

TEST_F(EventDispatcherTest, DisabledListenerAndDisabledDispatcherHearNothing) {
    Node* node = listeningNode(root.get(), "node");
    auto* muted = recorder("muted");
    // Both listeners hang on the same node, so the silence of "muted" can only come from its own
    // switch and not from the node.
    dispatcher.addEventListenerWithSceneGraphPriority(muted, node);
    muted->setEnabled(false);
    tap(1, Vec2());
    EXPECT_EQ(heard, (std::vector<std::string>{"node began 1", "node ended 1"}));
    heard.clear();
    dispatcher.setEnabled(false);
    tap(2, Vec2());
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventDispatcherTest, TouchKeepsItsStartPreviousAndCurrentLocation) {
    std::vector<std::vector<Vec2>> seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    // No began callback is set, so three queued inputs leave only two entries. The positions are
    // copied out as values because the touch goes on changing with later events.
    listener->onTouchesMoved = listener->onTouchesEnded = [&](const std::vector<Touch*>& touches, EventTouch*) {
        const Touch* t = touches.front();
        seen.push_back({t->getStartLocation(), t->getPreviousLocation(), t->getLocation(), t->getDelta()});
    };
    dispatcher.addEventListenerWithFixedPriority(listener, 1);
    dispatcher.queueTouch(Code::Began, 3, Vec2(10.0f, 20.0f));
    dispatcher.queueTouch(Code::Moved, 3, Vec2(15.0f, 60.0f));
    dispatcher.queueTouch(Code::Ended, 3, Vec2(16.0f, 100.0f));
    // A listener with a fixed priority needs no scene, so null will do as the root here.
    dispatcher.dispatchQueued(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    // The move from (10, 20) to (15, 60) gives a delta of (5, 40), and the previous location still
    // equals the start.
    EXPECT_EQ(seen[0], (std::vector<Vec2>{{10, 20}, {10, 20}, {15, 60}, {5, 40}}));
    // The start stays at (10, 20), while the previous location has advanced to (15, 60); the delta
    // is therefore (1, 40), counted from the last event and not from the start.
    EXPECT_EQ(seen[1], (std::vector<Vec2>{{10, 20}, {15, 60}, {16, 100}, {1, 40}}));
    EXPECT_EQ(dispatcher.getActiveTouchCount(), 0u);
}

TEST_F(EventDispatcherTest, QueueGroupsFingersAndDropsEventsOfFingersThatAreNotDown) {
    listeningNode(root.get(), "n");
    dispatcher.queueTouch(Code::Moved, 9, Vec2());  // never went down
    dispatcher.queueTouch(Code::Began, 1, Vec2());
    dispatcher.queueTouch(Code::Began, 2, Vec2());
    dispatcher.queueTouch(Code::Moved, 1, Vec2(0.0f, 50.0f));
    dispatcher.queueTouch(Code::Moved, 2, Vec2(0.0f, 50.0f));
    dispatcher.queueTouch(Code::Moved, 1, Vec2(0.0f, 90.0f));  // second move of 1: a new event
    dispatcher.queueTouch(Code::Ended, 1, Vec2(0.0f, 90.0f));
    dispatcher.queueTouch(Code::Ended, 2, Vec2(0.0f, 90.0f));
    dispatcher.queueTouch(Code::Ended, 2, Vec2(0.0f, 90.0f));  // already up
    // Queueing alone delivers nothing; listeners run only inside dispatchQueued.
    EXPECT_TRUE(heard.empty());
    dispatcher.dispatchQueued(root.get());
    // Neighbouring inputs of the same phase from different fingers merge into one event. The
    // second move of finger 1 cannot join an event that already holds that finger, so it starts
    // another. The move of finger 9 and the repeated end of finger 2 are dropped without a trace.
    EXPECT_EQ(heard, (std::vector<std::string>{"n began 1 2", "n moved 1 2", "n moved 1", "n ended 1 2"}));
    EXPECT_EQ(dispatcher.getQueuedCount(), 0u);
}

TEST_F(EventDispatcherTest, FingerThatGoesDownAgainCancelsItsLostTouchFirst) {
    listeningNode(root.get(), "n");
    dispatcher.queueTouch(Code::Began, 1, Vec2());
    // Dispatching here leaves finger 1 down, so the next began meets a touch that was never ended.
    dispatcher.dispatchQueued(root.get());
    dispatcher.queueTouch(Code::Began, 1, Vec2(3.0f, 3.0f));
    dispatcher.queueTouch(Code::Ended, 1, Vec2(3.0f, 3.0f));
    dispatcher.dispatchQueued(root.get());
    // The second began first closes the old touch with a cancel, so a listener does not get two
    // begans in a row for the same finger.
    EXPECT_EQ(heard, (std::vector<std::string>{"n began 1", "n cancelled 1", "n began 1", "n ended 1"}));
}

TEST_F(EventDispatcherTest, SwallowingOneByOneListenerKeepsItsTouchesFromListenersBelow) {
    listeningNode(root.get(), "layer");
    auto* button = EventListenerTouchOneByOne::create();
    button->setSwallowTouches(true);
    std::vector<std::string> buttonHeard;
    // The return value is the claim. It is asked for once per touch, at its began, and settles who
    // gets the rest of that touch wherever the finger moves.
    button->onTouchBegan = [&](Touch* t, EventTouch*) {
        const bool mine = t->getLocation().x < 100.0f;
        buttonHeard.push_back("began " + std::to_string(t->getId()) + (mine ? " claimed" : ""));
        return mine;
    };
    button->onTouchMoved = [&](Touch* t, EventTouch*) { buttonHeard.push_back("moved " + std::to_string(t->getId())); };
    button->onTouchEnded = [&](Touch* t, EventTouch*) { buttonHeard.push_back("ended " + std::to_string(t->getId())); };
    Node* buttonNode = Node::create();
    // The button has to lie above the layer: swallowing withholds touches only from listeners that
    // come later.
    root->addChild(buttonNode, 1);
    dispatcher.addEventListenerWithSceneGraphPriority(button, buttonNode);

    dispatcher.queueTouch(Code::Began, 1, Vec2(50.0f, 0.0f));   // on the button
    dispatcher.queueTouch(Code::Began, 2, Vec2(500.0f, 0.0f));  // beside it
    dispatcher.queueTouch(Code::Moved, 1, Vec2(900.0f, 0.0f));  // dragged away: still the button's
    dispatcher.queueTouch(Code::Moved, 2, Vec2(10.0f, 0.0f));   // dragged onto it: still the layer's
    dispatcher.queueTouch(Code::Ended, 1, Vec2(900.0f, 0.0f));
    dispatcher.queueTouch(Code::Ended, 2, Vec2(10.0f, 0.0f));
    dispatcher.dispatchQueued(root.get());
    // Touch 1 began at x 50, below 100, and stays with the button even at 900. Touch 2 began at
    // 500 and was refused, so the button is not told of its move to 10.
    EXPECT_EQ(buttonHeard, (std::vector<std::string>{"began 1 claimed", "began 2", "moved 1", "ended 1"}));
    // Both fingers went down side by side in the queue, yet the layer's began carries only finger
    // 2, as the claimed touch has been taken out.
    EXPECT_EQ(heard, (std::vector<std::string>{"layer began 2", "layer moved 2", "layer ended 2"}));
}

TEST_F(EventDispatcherTest, ListenerWithoutItsCallbacksIsRefused) {
    // A one-by-one listener needs its began callback, because without it no touch could be
    // claimed; an ended callback alone does not get it registered. The Ref keeps the refused
    // listener alive for the check at the end.
    Ref<EventListenerTouchOneByOne> noBegan(EventListenerTouchOneByOne::create());
    noBegan->onTouchEnded = [](Touch*, EventTouch*) {};
    dispatcher.addEventListenerWithFixedPriority(noBegan.get(), 1);
    Ref<EventListenerTouchAllAtOnce> empty(EventListenerTouchAllAtOnce::create());
    dispatcher.addEventListenerWithFixedPriority(empty.get(), 1);
    EXPECT_EQ(dispatcher.getListenerCount(), 0u);
    EXPECT_FALSE(noBegan->isRegistered());
}

TEST_F(EventDispatcherTest, DirectorDispatchesInputQueuedBeforeTheFrameAtItsStart) {
    Director& director = Director::getInstance();
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    // This is the Director's own dispatcher and not the fixture's, since stepFrame drains that
    // one.
    EventDispatcher& input = director.getEventDispatcher();
    std::vector<std::string> order;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>&, EventTouch*) {
        order.push_back("began@" + std::to_string(director.getTotalFrames()));
        // Input that arrives while dispatching waits for the next frame.
        input.queueTouch(Code::Cancelled, 1, Vec2());
    };
    listener->onTouchesEnded = listener->onTouchesCancelled = [&](const std::vector<Touch*>&, EventTouch* e) {
        order.push_back(std::string(codeName(e->getEventCode())) + "@" + std::to_string(director.getTotalFrames()));
    };
    input.addEventListenerWithSceneGraphPriority(listener, scene);
    // One frame passes before any input exists, so the touch queued next falls into frame 2. The
    // expected numbers count from the Director's reset in SetUp.
    director.stepFrame(1.0f / 60.0f);
    input.queueTouch(Code::Began, 1, Vec2(100.0f, 100.0f));
    EXPECT_TRUE(order.empty());
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"began@2"}));
    director.stepFrame(1.0f / 60.0f);
    // The cancel was queued while frame 2 was dispatching and is heard in frame 3, so a callback
    // that queues input cannot keep a single frame going forever.
    EXPECT_EQ(order, (std::vector<std::string>{"began@2", "cancelled@3"}));
}

}  // namespace
}  // namespace engine
