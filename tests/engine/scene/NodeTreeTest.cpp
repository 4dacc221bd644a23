// The node tree: ownership by reference counts, drawing order by z-order and order of
// addition, lifecycle calls, removal with and without cleanup, lookups.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Action.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::drawnQuadTags;
using enginetest::drawTree;
using enginetest::makeTexture;
using enginetest::RecordingRenderer;

namespace {

// Exercises how nodes are owned, ordered, entered, exited, removed and found. Nodes from create()
// belong to the autorelease pool until it drains, so tests that count live nodes or references
// drain it first, leaving only parents and Ref holders as owners. Lifecycle order is read from a
// log that LoggingNode fills, and drawing order from sprites whose red channel carries a tag.
// Director, Scheduler and the pool are shared singletons, so counts are compared with a value
// taken beforehand rather than with fixed totals.
class NodeTree : public enginetest::SceneTest {};

// Records its lifecycle calls into a shared log.
class LoggingNode : public Node {
public:
    // init() runs before the log and label are set, so nothing reached from it may write to the
    // log.
    static LoggingNode* create(std::vector<std::string>* log, std::string label) {
        auto* n = new LoggingNode();
        n->init();
        n->log = log;
        n->label = std::move(label);
        n->autorelease();
        return n;
    }
    // Logs before calling the base, which passes the call on to the children. That is why a
    // parent's line comes before those of its children.
    void onEnter() override {
        log->push_back(label + ":enter");
        Node::onEnter();
    }
    // Logs before the base call as well, so exits are also recorded parent first.
    void onExit() override {
        log->push_back(label + ":exit");
        Node::onExit();
    }
    void update(float) override { log->push_back(label + ":update"); }

private:
    // Borrowed from the test: the vector must outlive every lifecycle call and update the node can
    // still receive.
    std::vector<std::string>* log = nullptr;
    std::string label;
};

// An action that never finishes, so that it stays on its node.
class Forever : public Action {
public:
    static Forever* create() {
        auto* a = new Forever();
        a->autorelease();
        return a;
    }
    // Since it never reports being done, the number of running actions can only fall when
    // something stops them, which is what the cleanup tests need to see.
    bool isDone() const override { return false; }
    void step(float) override {}
};

// The tag travels in the red channel, where drawnQuadTags picks it up from the recorded vertices,
// so it must fit in 0 to 255.
Sprite* taggedSprite(Texture2D* texture, uint8_t tag) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setColor(Color3B(tag, 0, 0));
    return s;
}

TEST_F(NodeTree, UnattachedNodeDiesWhenThePoolDrains) {
    // The result is dropped on purpose: the pool holds the only reference.
    Node::create();
    EXPECT_EQ(Node::liveNodeCount(), baselineNodes + 1);
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Node::liveNodeCount(), baselineNodes);
}

TEST_F(NodeTree, ParentOwnsItsChildren) {
    Ref<Node> root(Node::create());
    Node* child = Node::create();
    child->addChild(Node::create());
    root->addChild(child);
    // Once the pool has let go, each child is held by its parent alone and the root by its Ref.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Node::liveNodeCount(), baselineNodes + 3);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(child->getParent(), root.get());

    // This releases the last reference to the child, which takes the grandchild with it. The child
    // pointer must not be used from here on.
    child->removeFromParent();
    EXPECT_EQ(Node::liveNodeCount(), baselineNodes + 1);
    root = nullptr;
    EXPECT_EQ(Node::liveNodeCount(), baselineNodes);
}

TEST_F(NodeTree, DestroyedParentLeavesHeldChildrenOrphaned) {
    Ref<Node> child(Node::create());
    Ref<Node> root(Node::create());
    root->addChild(child.get());
    AutoreleasePool::getInstance().drain();
    // One reference is the Ref's, the other the parent's.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    root = nullptr;
    // The child outlives its parent here, so the parent has to clear the back pointer as it goes;
    // otherwise it would dangle.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
}

TEST_F(NodeTree, ChildrenAreOrderedByZThenByOrderOfAddition) {
    Ref<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    root->addChild(a, 1);
    root->addChild(b, 0);
    root->addChild(c, 1);
    root->addChild(d, -1);
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{d, b, a, c}));
}

// Changing the z-order counts as a new arrival among siblings of the same z, so a node does not
// return to its former place when its old value is restored.
TEST_F(NodeTree, SetLocalZOrderReArrivesAboveEqualSiblings) {
    Ref<Node> root(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    b->setLocalZOrder(1);
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{a, c, b}));
    b->setLocalZOrder(0);  // back to 0, but now the newest of the zeros
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{a, c, b}));
    a->setLocalZOrder(-2);
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{a, c, b}));
    // The final order follows from z alone: a at −2, b at 0, c at 5.
    c->setLocalZOrder(5);
    EXPECT_EQ(root->getChildren(), (std::vector<Node*>{a, b, c}));
}

TEST_F(NodeTree, DrawOrderPutsNegativeChildrenBelowTheParentAndTiesInOrderOfAddition) {
    Texture2D* tex = makeTexture(4, 4);
    // The root is a sprite too, so its own drawing shows up as 100 and marks the line between
    // negative children and the rest. A child at 0 is already drawn above it.
    Ref<Sprite> root(taggedSprite(tex, 100));
    root->addChild(taggedSprite(tex, 3), 1);
    root->addChild(taggedSprite(tex, 1), -1);
    root->addChild(taggedSprite(tex, 4), 1);
    root->addChild(taggedSprite(tex, 2), 0);
    root->addChild(taggedSprite(tex, 0), -1);
    // The −1 children came in as 1 then 0: order of addition, not of tags.
    RecordingRenderer rr;
    drawTree(rr, root.get());
    EXPECT_EQ(drawnQuadTags(*rr.backend), (std::vector<int>{1, 0, 100, 2, 3, 4}));
}

TEST_F(NodeTree, InvisibleNodeHidesItsSubtree) {
    Texture2D* tex = makeTexture(4, 4);
    Ref<Node> root(Node::create());
    Sprite* hidden = taggedSprite(tex, 1);
    // The child keeps its own visible flag set, so only the hidden parent can keep it from being
    // drawn.
    hidden->addChild(taggedSprite(tex, 2));
    root->addChild(hidden);
    root->addChild(taggedSprite(tex, 3));
    hidden->setVisible(false);
    RecordingRenderer rr;
    drawTree(rr, root.get());
    EXPECT_EQ(drawnQuadTags(*rr.backend), (std::vector<int>{3}));
}

TEST_F(NodeTree, EnterAndExitReachTheWholeSubtree) {
    std::vector<std::string> log;
    Ref<Scene> scene(Scene::create());
    LoggingNode* parent = LoggingNode::create(&log, "p");
    parent->addChild(LoggingNode::create(&log, "c"));
    scene->addChild(parent);
    EXPECT_TRUE(log.empty()) << "nothing runs before the scene does";

    Director::getInstance().runWithScene(scene.get());
    EXPECT_EQ(log, (std::vector<std::string>{"p:enter", "c:enter"}));
    EXPECT_TRUE(parent->isRunning());

    log.clear();
    LoggingNode* late = LoggingNode::create(&log, "late");
    // The parent is already running, so adding the node enters it at once, without a scene change.
    parent->addChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"late:enter"}));
    EXPECT_TRUE(late->isRunning());

    log.clear();
    parent->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"p:exit", "c:exit", "late:exit"}));
}

TEST_F(NodeTree, RemovalWithCleanupStopsActionsAndUpdatesOfTheSubtree) {
    Ref<Node> root(Node::create());
    // Held by a Ref so that the node survives its removal and can still be inspected; the
    // grandchild is kept alive by it.
    Ref<Node> child(Node::create());
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    root->addChild(child.get());
    for (Node* n : {child.get(), grandchild}) {
        n->runAction(Forever::create());
        n->scheduleUpdate();
    }
    ASSERT_EQ(grandchild->getNumberOfRunningActions(), 1u);

    // Only the child is removed by name, yet the grandchild must lose its action and its update
    // too: cleanup covers the whole subtree.
    child->removeFromParentAndCleanup(true);
    for (Node* n : {child.get(), grandchild}) {
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        EXPECT_FALSE(n->isUpdateScheduled());
    }
}

// Removal without cleanup only detaches the node, so it can be added elsewhere with its actions
// and updates intact.
TEST_F(NodeTree, RemovalWithoutCleanupKeepsActionsAndUpdates) {
    Ref<Node> root(Node::create());
    Ref<Node> child(Node::create());
    root->addChild(child.get());
    child->runAction(Forever::create());
    child->scheduleUpdate();
    root->removeChild(child.get(), false);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(child->isUpdateScheduled());
    // Ends what the removal left in place, so that it does not carry over into later tests through
    // the shared scheduler.
    child->cleanup();
}

TEST_F(NodeTree, DestroyedNodeIsNoLongerUpdated) {
    std::vector<std::string> log;
    Node* n = LoggingNode::create(&log, "n");
    n->scheduleUpdate();
    // Taken after scheduling, so destroying the node must lower it by exactly one.
    const std::size_t scheduled = Scheduler::getInstance().size();
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Scheduler::getInstance().size(), scheduled - 1);
    // An entry left behind would call into a destroyed node on this tick.
    Scheduler::getInstance().update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(NodeTree, RemoveAllChildrenExitsAndReleasesThem) {
    std::vector<std::string> log;
    Ref<Scene> scene(Scene::create());
    Director::getInstance().runWithScene(scene.get());
    scene->addChild(LoggingNode::create(&log, "a"));
    scene->addChild(LoggingNode::create(&log, "b"));
    // Leaves the scene as the only owner, so that removal destroys both nodes at once and the
    // count falls by two.
    AutoreleasePool::getInstance().drain();
    // Drops the lines written on entering, leaving only the exits to compare.
    log.clear();
    const int64_t before = Node::liveNodeCount();
    scene->removeAllChildren();
    EXPECT_EQ(log, (std::vector<std::string>{"a:exit", "b:exit"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Node::liveNodeCount(), before - 2);
}

TEST_F(NodeTree, ChildCanRemoveItselfWhileExiting) {
    // A node whose onExit removes it from its parent again must not be released twice.
    class SelfRemoving : public Node {
    public:
        void onExit() override {
            Node::onExit();
            // Runs while the outer removeChild is still at work on this node, so the parent meets
            // a second request for the same child.
            removeFromParent();
        }
        static SelfRemoving* create() {
            auto* n = new SelfRemoving();
            n->autorelease();
            return n;
        }
    };
    Ref<Scene> scene(Scene::create());
    Director::getInstance().runWithScene(scene.get());
    scene->addChild(SelfRemoving::create());
    // With the pool's reference gone the parent holds the only one, so a second release would hit
    // a node already destroyed.
    AutoreleasePool::getInstance().drain();
    const int64_t before = Node::liveNodeCount();
    scene->removeChild(scene->getChildren().front());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Node::liveNodeCount(), before - 1);
}

// The third argument of addChild is either a number or a string, setting the tag or the name. A
// lookup without a match returns null.
TEST_F(NodeTree, LookupsByTagAndName) {
    Ref<Node> root(Node::create());
    Node* tagged = Node::create();
    Node* named = Node::create();
    root->addChild(tagged, 3, 42);
    root->addChild(named, 2, "SPLASH_SCREEN_LAYER");
    EXPECT_EQ(root->getChildByTag(42), tagged);
    EXPECT_EQ(tagged->getLocalZOrder(), 3);
    EXPECT_EQ(root->getChildByName("SPLASH_SCREEN_LAYER"), named);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildByName("nope"), nullptr);

    root->removeChildByTag(42);
    root->removeChildByName("SPLASH_SCREEN_LAYER");
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTree, GetSceneFindsTheEnclosingScene) {
    Ref<Scene> scene(Scene::create());
    Node* mid = Node::create();
    Node* leaf = Node::create();
    mid->addChild(leaf);
    // The search goes up the parents, so it finds nothing until the topmost node is attached to a
    // scene. The scene need not be running.
    EXPECT_EQ(leaf->getScene(), nullptr);
    scene->addChild(mid);
    EXPECT_EQ(leaf->getScene(), scene.get());
    EXPECT_EQ(scene->getScene(), scene.get());
}

TEST_F(NodeTree, TypeNamesNameTheMostDerivedClass) {
    EXPECT_EQ(Node::create()->getTypeName(), "Node");
    EXPECT_EQ(Scene::create()->getTypeName(), "Scene");
    EXPECT_EQ(Sprite::create()->getTypeName(), "Sprite");
    std::vector<std::pair<std::string, std::string>> fields;
    // A plain node adds no fields of its own to the description.
    Node::create()->describe(fields);
    EXPECT_TRUE(fields.empty());
}

}  // namespace
