#include "engine/app/Director.h"

#include <cmath>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/app/AudioEngine.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {
// The frame a view-less director reports, as a new view would have it.
constexpr Size kDefaultFrame{1920.0f, 1080.0f};
constexpr Color4F kClearColor{0.0f, 0.0f, 0.0f, 1.0f};
}  // namespace

// Never destroyed: nodes released during static destruction would otherwise reach a
// director that is already gone.
Director& Director::getInstance() {
    static auto* director = new Director();
    return *director;
}

void Director::setOpenGLView(GLView* glView) {
    // Setting the same view again leaves its reference count alone. Otherwise the new view is
    // retained and stored before the old one is released, so the field never points at a view that
    // this release destroyed.
    if (glView == view) return;
    if (glView) glView->retain();
    GLView* old = view;
    view = glView;
    if (old) old->release();
}

void Director::setContentScaleFactor(float factor) { engine::setContentScaleFactor(factor); }

float Director::getContentScaleFactor() const { return engine::getContentScaleFactor(); }

Size Director::getWinSize() const { return view ? view->getDesignResolutionSize() : kDefaultFrame; }

Size Director::getWinSizeInPixels() const { return getWinSize() * getContentScaleFactor(); }

Size Director::getVisibleSize() const { return view ? view->getVisibleSize() : kDefaultFrame; }

Vec2 Director::getVisibleOrigin() const { return view ? view->getVisibleOrigin() : Vec2(); }

void Director::runWithScene(Scene* scene) {
    if (runningScene) {
        replaceScene(scene);
        return;
    }
    if (!scene) return;
    scene->retain();
    runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (scene == runningScene) return;
    Scene* old = runningScene;
    // With the field empty, runWithScene below takes its first-scene path instead of calling back
    // here. A null scene therefore just ends the old one and leaves none running.
    runningScene = nullptr;
    if (old) {
        old->onExit();
        // The pool holds our reference until the frame ends.
        old->autorelease();
    }
    runWithScene(scene);
}

void Director::stepFrame(float dt) {
    if (!animating) return;
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    lastDeltaTime = dt;
    ++totalFrames;

    getEventDispatcher().dispatchQueued();
    ActionManager::getInstance().update(dt);
    Scheduler::getInstance().update(dt);
    // The music's fades move with the frames, after the frame's updates chose the music.
    AudioEngine::update(dt);
    if (renderer && runningScene) {
        const Size frame = view ? view->getFrameSize() : kDefaultFrame;
        // Drawn where input is read: the view's viewport (ShowAll borders stay clear).
        const Rect viewport = view ? view->getViewport() : Rect(0.0f, 0.0f, frame.width, frame.height);
        renderer->beginFrame(static_cast<int>(frame.width), static_cast<int>(frame.height), kClearColor, viewport);
        runningScene->render(*renderer);
        renderer->endFrame();
    }
    AutoreleasePool::getInstance().drain();
}

namespace {
void collectSubtree(Node* node, std::vector<Ref<Node>>& out) {
    out.emplace_back(node);
    for (Node* child : node->getChildren()) collectSubtree(child, out);
}
}  // namespace

void Director::frameSizeChanged() {
    if (!runningScene) return;
    // Collected first, and held: a handler may rebuild part of the tree.
    std::vector<Ref<Node>> nodes;
    collectSubtree(runningScene, nodes);
    for (const Ref<Node>& node : nodes) node->onFrameSizeChanged();
}

EventDispatcher& Director::getEventDispatcher() {
    // Never destroyed, like the director: listeners may be removed during static destruction.
    static auto* dispatcher = new EventDispatcher();
    return *dispatcher;
}

void Director::reset() {
    if (runningScene) {
        Scene* old = runningScene;
        runningScene = nullptr;
        old->onExit();
        old->release();
    }
    // The scene has exited by now, so actions, updates, listeners or events that its onExit added
    // are dropped as well.
    ActionManager::getInstance().removeAllActions();
    Scheduler::getInstance().clear();
    getEventDispatcher().removeAllListeners();
    getEventDispatcher().clearQueue();
    AutoreleasePool::getInstance().drain();
    setOpenGLView(nullptr);
    renderer = nullptr;
    animationInterval = 1.0f / 60.0f;
    displayStats = false;
    animating = true;
    totalFrames = 0;
    lastDeltaTime = 0.0f;
    engine::setContentScaleFactor(1.0f);
}

}  // namespace engine
