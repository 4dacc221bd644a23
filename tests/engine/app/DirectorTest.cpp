// The Director's frame: the order of its steps, when a new action first runs, the pool
// drained at the end, a stopped loop, scene replacement and the view it keeps.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Renderer.h"
#include "engine/render/null/NullBackend.h"
#include "engine/scene/Scene.h"

namespace {

using Journal = std::vector<std::string>;

// An action that writes each step into the journal and never finishes.
class JournalAction : public engine::FiniteTimeAction {
public:
    // The creation reference goes to the autorelease pool, so the caller gets a pointer it does
    // not own. The action outlives the next drain only if something, such as the node running it,
    // has retained it.
    static JournalAction* create(Journal* journal, std::string name) {
        auto* action = new JournalAction(journal, std::move(name));
        action->autorelease();
        return action;
    }
    // Replaces the inherited stepping altogether: the time step is ignored, and one step leaves
    // exactly one entry, so the journal counts steps as well as ordering them.
    void step(float) override { journal->push_back("action " + name); }
    // Keeps the action running whatever its duration, so it is stepped again in every later frame
    // of a test.
    bool isDone() const override { return false; }

private:
    // The journal is borrowed, not owned, and must outlive the action; the fixture's member does.
    JournalAction(Journal* j, std::string n) : journal(j), name(std::move(n)) { setDuration(10.0f); }
    Journal* journal;
    std::string name;
};

// A node whose per-frame update writes into the journal and can start an action on
// itself during a chosen frame.
class JournalNode : public engine::Node {
public:
    static JournalNode* create(Journal* journal) {
        auto* node = new JournalNode(journal);
        node->init();
        node->autorelease();
        return node;
    }
    void update(float) override {
        // Counted before the comparison below, so the first frame is 1. The default
        // startActionInUpdate of 0 therefore matches no frame and starts nothing.
        ++updates;
        journal->push_back("update");
        // Equality rather than a threshold, so the action is started once and not again in each
        // later frame.
        if (updates == startActionInUpdate) runAction(JournalAction::create(journal, "late"));
    }
    int startActionInUpdate = 0;

private:
    explicit JournalNode(Journal* j) : journal(j) {}
    Journal* journal;
    int updates = 0;
};

// A scene that notes where its drawing falls in the frame.
class JournalScene : public engine::Scene {
public:
    static JournalScene* create(Journal* journal) {
        auto* scene = new JournalScene(journal);
        scene->init();
        scene->autorelease();
        return scene;
    }
    void render(engine::Renderer& renderer) override {
        // Written before the base class draws, so the entry marks where drawing begins.
        journal->push_back("render");
        engine::Scene::render(renderer);
    }
    // Also reached from the fixture's TearDown, when the director's reset drops the running scene,
    // so the journal has to exist until then.
    void onExit() override {
        journal->push_back("exit");
        engine::Scene::onExit();
    }

private:
    explicit JournalScene(Journal* j) : journal(j) {}
    Journal* journal;
};

// Reports its own destruction.
class Watched : public engine::RefCounted {
public:
    // The flag is written from the destructor, so the variable behind it must still be in scope
    // when the last reference goes. Tests with a local flag drain the pool before they return.
    explicit Watched(bool* destroyed) : flag(destroyed) {}
    ~Watched() override { *flag = true; }

private:
    bool* flag;
};

// The director is one instance shared by all tests, so the fixture resets it on both sides of each
// test. The renderer and the journals belong to the fixture; the director and the scenes only
// point at them.
class DirectorTest : public testing::Test {
protected:
    void SetUp() override {
        director.reset();
        renderer = std::make_unique<engine::Renderer>(std::make_unique<engine::NullBackend>());
        director.setRenderer(renderer.get());
    }
    void TearDown() override {
        // The reset comes before the renderer is destroyed because the director holds a plain
        // pointer to it. It also makes a running scene exit while the journals it writes to are
        // still alive.
        director.reset();
        renderer.reset();
    }
    // A running scene with one scheduled journal node in it.
    JournalNode* runJournalScene() {
        JournalScene* scene = JournalScene::create(&journal);
        JournalNode* node = JournalNode::create(&journal);
        scene->addChild(node);
        node->scheduleUpdate();
        director.runWithScene(scene);
        return node;
    }

    engine::Director& director = engine::Director::getInstance();
    std::unique_ptr<engine::Renderer> renderer;
    Journal journal;
    Journal secondJournal;  // for a second scene, which the fixture's reset still tells
};

TEST_F(DirectorTest, AFrameRunsActionsThenUpdatesThenDraws) {
    JournalNode* node = runJournalScene();
    node->runAction(JournalAction::create(&journal, "early"));
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(journal, (Journal{"action early", "update", "render"}));
    EXPECT_EQ(director.getTotalFrames(), 1u);
}

TEST_F(DirectorTest, InputQueuedBeforeAFrameIsDispatchedFirstInIt) {
    JournalNode* node = runJournalScene();
    node->runAction(JournalAction::create(&journal, "early"));
    // The Ref keeps the listener alive for the whole test, independently of the pool and the
    // dispatcher.
    engine::Ref<engine::EventListenerTouchAllAtOnce> listener(engine::EventListenerTouchAllAtOnce::create());
    listener->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::EventTouch*) {
        journal.push_back("touch");
    };
    engine::EventDispatcher& dispatcher = director.getEventDispatcher();
    dispatcher.addEventListenerWithSceneGraphPriority(listener.get(), node);
    dispatcher.queueTouch(engine::EventTouch::EventCode::Began, 1, engine::Vec2(10.0f, 10.0f));
    EXPECT_TRUE(journal.empty()) << "a queued touch waits for the frame";
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(journal, (Journal{"touch", "action early", "update", "render"}));
    // The callback captures this fixture, while the dispatcher belongs to the shared director, so
    // the listener is taken out before the fixture goes away.
    dispatcher.removeEventListener(listener.get());
}

TEST_F(DirectorTest, AnActionStartedDuringAFrameFirstStepsInTheNext) {
    JournalNode* node = runJournalScene();
    node->startActionInUpdate = 1;
    director.stepFrame(1.0f / 60.0f);
    // The update that starts the action comes after the frame's action step, so "late" is missing
    // here and leads the next frame.
    EXPECT_EQ(journal, (Journal{"update", "render"}));
    journal.clear();
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(journal, (Journal{"action late", "update", "render"}));
}

TEST_F(DirectorTest, ThePoolIsDrainedAfterTheFrameIsDrawn) {
    runJournalScene();
    // Clears the references left from creating the scene and node, so that the size of 1 below
    // counts the watched object alone. The scene survives because the director holds it.
    engine::AutoreleasePool::getInstance().drain();
    bool destroyed = false;
    (new Watched(&destroyed))->autorelease();
    EXPECT_EQ(engine::AutoreleasePool::getInstance().size(), 1u);
    director.stepFrame(1.0f / 60.0f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(engine::AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(DirectorTest, AStoppedLoopDoesNothingUntilStartedAgain) {
    JournalNode* node = runJournalScene();
    node->runAction(JournalAction::create(&journal, "early"));
    bool destroyed = false;
    (new Watched(&destroyed))->autorelease();

    director.stopAnimation();
    director.stepFrame(1.0f / 60.0f);
    EXPECT_TRUE(journal.empty());
    // A stopped loop skips the drain as well, so autoreleased objects wait until a frame really
    // runs.
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(director.getTotalFrames(), 0u);

    director.startAnimation();
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(journal, (Journal{"action early", "update", "render"}));
    EXPECT_TRUE(destroyed);
}

TEST_F(DirectorTest, WithoutARendererTheFrameStillRunsButDrawsNothing) {
    runJournalScene();
    director.setRenderer(nullptr);
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(journal, (Journal{"update"}));
}

TEST_F(DirectorTest, ABadDeltaTimeCountsAsZero) {
    runJournalScene();
    // Negative, not-a-number and infinite steps each become 0; the 0.25 afterwards shows that a
    // valid step passes unchanged and that the zero does not stick.
    for (float dt : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        director.stepFrame(dt);
        EXPECT_EQ(director.getDeltaTime(), 0.0f);
    }
    director.stepFrame(0.25f);
    EXPECT_EQ(director.getDeltaTime(), 0.25f);
}

TEST_F(DirectorTest, AReplacedSceneExitsAtOnceAndLivesToTheEndOfTheFrame) {
    engine::Scene* first = JournalScene::create(&journal);
    director.runWithScene(first);
    // Drops the creation reference, leaving the director's. The count then goes 1, 2 with the
    // retain below, still 2 after the replacement moves the director's reference to the pool, and
    // 1 once the frame has drained it.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_TRUE(first->isRunning());

    first->retain();  // watch its reference count across the replacement
    director.replaceScene(JournalScene::create(&secondJournal));
    EXPECT_EQ(journal, (Journal{"exit"}));
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(first->getReferenceCount(), 2u);  // ours, and the director's in the pool
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();

    EXPECT_TRUE(director.getRunningScene()->isRunning());
    // One "render" and no "exit": the new scene is drawn in the very next frame. Its own journal
    // keeps it apart from the first scene's entries.
    EXPECT_EQ(secondJournal, (Journal{"render"}));
}

TEST_F(DirectorTest, TheViewIsKeptAliveWhileSet) {
    engine::GLView* view = engine::GLView::create("kept");
    director.setOpenGLView(view);
    // Removes the creation reference, so the count of 1 below can only be the director's.
    engine::AutoreleasePool::getInstance().drain();
    ASSERT_EQ(director.getOpenGLView(), view);
    EXPECT_EQ(view->getReferenceCount(), 1u);
    view->setFrameSize(1280, 720);
    // 1280x720 and 1920x1080 have the same shape: 1080 × 1280 / 720 = 1920, so fixing the height
    // leaves the width as designed and nothing is cropped.
    view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
    EXPECT_EQ(director.getWinSize(), engine::Size(1920, 1080));
    EXPECT_EQ(director.getVisibleSize(), engine::Size(1920, 1080));
    // This gives up the director's reference, the only one left, so the raw view pointer is not
    // used afterwards.
    director.setOpenGLView(nullptr);
    EXPECT_EQ(director.getOpenGLView(), nullptr);
}

TEST_F(DirectorTest, ContentScaleIsSharedWithTextures) {
    director.setContentScaleFactor(2.0f / 3.0f);
    EXPECT_EQ(engine::getContentScaleFactor(), 0.6666667f);
    director.setOpenGLView(engine::GLView::create("scaled"));
    // Two thirds of 1920x1080.
    EXPECT_EQ(director.getWinSizeInPixels(), engine::Size(1280, 720));
    // The factor is also read outside the director, so a reset that left it alone would carry it
    // into later tests.
    director.reset();
    EXPECT_EQ(engine::getContentScaleFactor(), 1.0f);
}

TEST_F(DirectorTest, ResetDropsTheSceneAndRestoresTheDefaults) {
    runJournalScene();
    // Each setting is first moved off its default, otherwise the checks after the reset would pass
    // without it doing anything.
    director.setDisplayStats(true);
    director.setAnimationInterval(0.5f);
    director.stopAnimation();
    director.reset();
    EXPECT_EQ(journal, (Journal{"exit"}));
    EXPECT_EQ(director.getRunningScene(), nullptr);
    EXPECT_FALSE(director.isDisplayStats());
    EXPECT_EQ(director.getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_TRUE(director.isAnimating());
    // Only the director's pointer is cleared; the fixture still owns the renderer. TearDown resets
    // once more, so a second reset in a row has to work.
    EXPECT_EQ(director.getRenderer(), nullptr);
}

}  // namespace

namespace {

// Notes in the journal each time it hears of a new frame size, and the window it sees.
class FrameNode : public engine::Node {
public:
    static FrameNode* create(Journal* journal, std::string name) {
        auto* node = new FrameNode(journal, std::move(name));
        node->init();
        node->autorelease();
        return node;
    }
    void onFrameSizeChanged() override {
        // Asked of the director rather than the view, which shows that the new window size is
        // already in place when the nodes are told.
        const engine::Size win = engine::Director::getInstance().getWinSize();
        journal->push_back(name + " " + std::to_string(int(win.width)) + "x" + std::to_string(int(win.height)));
    }

private:
    FrameNode(Journal* j, std::string n) : journal(j), name(std::move(n)) {}
    Journal* journal;
    std::string name;
};

TEST_F(DirectorTest, ANewFrameSizeReachesEveryNodeOfTheSceneOnceParentsFirst) {
    engine::Ref<engine::GLView> view(engine::GLView::create("test"));
    view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
    // Set before the scene runs, so the journal holds only what the later setFrameSize calls
    // cause.
    director.setOpenGLView(view.get());
    engine::Scene* scene = engine::Scene::create();
    FrameNode* parent = FrameNode::create(&journal, "parent");
    parent->addChild(FrameNode::create(&journal, "child"));
    scene->addChild(parent);
    director.runWithScene(scene);

    view->setFrameSize(844, 390);
    // The height stays 1080 and the width is 844 × 1080 / 390 = 2337.2, rounded up to 2338. The
    // cast to int in the node would have cut it to 2337, so the rounding happens before the node
    // reads it.
    EXPECT_EQ(journal, (Journal{"parent 2338x1080", "child 2338x1080"}));
    EXPECT_EQ(scene->getContentSize(), engine::Size(2338, 1080));
    journal.clear();
    view->setFrameSize(844, 390);  // the same size: nothing changed
    engine::Ref<engine::GLView> other(engine::GLView::create("elsewhere"));
    other->setFrameSize(640, 480);  // not the director's view
    EXPECT_TRUE(journal.empty());
}

}  // namespace
