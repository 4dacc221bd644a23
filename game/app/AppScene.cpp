/*
 * Holds the screens as children of a single scene, along with the state they share: the counted
 * sprite sheets and the list of listeners. A screen enters through addAppLayer, which hands over
 * to the layer's own animation. When its exit ends, the layer detaches itself and calls back into
 * releaseUnusedTextures. Loads and unloads of a sheet must use the same path string, because the
 * count is kept by that string.
 */
#include "game/app/AppScene.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/Factory.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "game/app/AppLayer.h"
#include "game/app/AppSceneDelegate.h"

namespace mq {

namespace {
AppScene* instance = nullptr;
}

AppScene* AppScene::getInstance() {
    if (!instance) {
        AppScene* scene = engine::Factory::make<AppScene>([](AppScene& made) { return made.init(); });
        // A failed init leaves instance null, so this call gives null and the next one tries
        // again.
        if (scene == nullptr) return nullptr;
        scene->setup();
        instance = scene;
    }
    return instance;
}

AppScene::~AppScene() {
    // The game never destroys its root scene; tests and a second launch do, and a
    // dangling singleton would crash the next getInstance().
    if (instance == this) instance = nullptr;
}

void AppScene::addAppLayer(AppLayer* layer, int zOrder) {
    // A screen that could not be made (its factory gave null) is simply not shown.
    if (layer == nullptr) return;
    // The layer is already a child when layerWillAppear runs, so that hook can reach its parent.
    // animateIn comes last and overwrites any scale or opacity the hook has set.
    addChild(layer, zOrder);
    layer->layerWillAppear();
    layer->animateIn();
}

void AppScene::removeAppLayer(AppLayer* layer) {
    layer->layerWillDisappear();
    layer->animateOut();
}

void AppScene::removeAppLayerWithName(std::string_view layerName) {
    if (AppLayer* layer = getLayerWithName(layerName)) removeAppLayer(layer);
}

AppLayer* AppScene::getLayerWithName(std::string_view layerName) const {
    for (engine::Node* child : getChildren()) {
        // The first match ends the search: if that child is no AppLayer, the cast gives null even
        // when a later child has the same name.
        if (child->getName() == layerName) return dynamic_cast<AppLayer*>(child);
    }
    return nullptr;
}

void AppScene::loadSprites(const std::string& path) {
    auto found = std::find_if(sheets.rbegin(), sheets.rend(),
                              [&](const SpriteSheet& s) { return s.name == path; });
    if (found != sheets.rend()) {
        ++found->count;
        return;
    }
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(path);
    sheets.push_back({path, 1});
}

void AppScene::unloadSprites(const std::string& path) {
    auto found = std::find_if(sheets.rbegin(), sheets.rend(),
                              [&](const SpriteSheet& s) { return s.name == path; });
    if (found == sheets.rend()) return;
    // A sheet loaded twice has count 2: the first unload leaves 1 and stops here, the second
    // reaches 0 and goes on to remove the frames.
    if (--found->count > 0) return;
    // The base() of a reverse iterator points one element past it, so stepping on by one first
    // gives the forward iterator to the found entry itself.
    sheets.erase(std::next(found).base());
    engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(path);
}

void AppScene::releaseUnusedTextures() {
    // Several screens leaving in one frame thus share a single pending release, the latest.
    stopActionByTag(kReleaseTexturesTag);
    engine::Action* release = engine::CallFunc::create([] { engine::TextureCache::getInstance().removeUnusedTextures(); });
    release->setTag(kReleaseTexturesTag);
    runAction(release);
}

void AppScene::resetDeviceOrientation() {
    engine::GLView* view = engine::Director::getInstance().getOpenGLView();
    engine::Application* application = engine::Application::getInstance();
    if (!view || !application) return;
    const engine::Size frame = view->getFrameSize();
    const float longer = std::max(frame.width, frame.height);
    const float shorter = std::min(frame.width, frame.height);
    // A frame of 1920 × 1080 is reported as 1080 wide and 1920 high, since isLandscape is false.
    const float width = isLandscape() ? longer : shorter;
    const float height = isLandscape() ? shorter : longer;
    application->applicationScreenSizeChanged(static_cast<int>(std::trunc(width)),
                                              static_cast<int>(std::trunc(height)));
}

void AppScene::setDesignRatio(float width, float height) {
    designSize = engine::Size(width, height);
    designCenter = engine::Vec2(width * 0.5f, height * 0.5f);
}

void AppScene::addDelegate(AppSceneDelegate* delegate) { delegates.push_back(delegate); }

void AppScene::removeDelegate(AppSceneDelegate* delegate) {
    auto found = std::find(delegates.begin(), delegates.end(), delegate);
    // Takes out one entry only; a listener added twice needs two calls.
    if (found != delegates.end()) delegates.erase(found);
}

// Indexed walks: a listener may unregister itself (or another) while being told, and
// a listener that is gone must not be called.
void AppScene::deviceChangedRotation() {
    for (std::size_t i = 0; i < delegates.size(); ++i) delegates[i]->deviceChangedRotation();
}

void AppScene::willEnterForeground() {
    for (std::size_t i = 0; i < delegates.size(); ++i) delegates[i]->willEnterForeground();
}

void AppScene::didEnterBackground() {
    for (std::size_t i = 0; i < delegates.size(); ++i) delegates[i]->didEnterBackground();
}

}  // namespace mq
