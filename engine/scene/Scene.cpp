/*
 * Draws the scene once per camera. init() makes a default camera covering the window; render()
 * refits it if the window size changed, gathers it with the visible cameras among the direct
 * children, orders them by depth and visits the whole tree in a separate pass for each.
 */
#include "engine/scene/Scene.h"

#include <new>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/render/Renderer.h"

namespace engine {

Scene* Scene::create() {
    return Factory::make<Scene>([](Scene& scene) { return scene.init(); });
}

bool Scene::init() {
    if (!Node::init()) return false;
    const Size win = Director::getInstance().getWinSize();
    setContentSize(win);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    // A size of 1 stands in for a missing dimension, as a zero-width projection would divide by
    // zero. The real size is remembered below, so render() notices when a usable one arrives.
    defaultCamera.reset(Camera::createOrthographic(win.width > 0.0f ? win.width : 1.0f,
                                                   win.height > 0.0f ? win.height : 1.0f));
    if (!defaultCamera) return false;
    defaultCameraSize = win;
    return true;
}

// The camera is left alone here; render() refits it on the next frame.
void Scene::onFrameSizeChanged() { setContentSize(Director::getInstance().getWinSize()); }

void Scene::render(Renderer& renderer) {
    // The design size can change after the scene was made (a new design resolution).
    const Size win = Director::getInstance().getWinSize();
    if (!(win == defaultCameraSize) && win.width > 0.0f && win.height > 0.0f) {
        defaultCamera->setProjectionMatrix(
            glm::ortho(0.0f, win.width, 0.0f, win.height, Camera::kDefaultNearPlane, Camera::kDefaultFarPlane));
        defaultCameraSize = win;
    }

    passes.clear();
    passes.push_back(defaultCamera.get());
    for (Node* child : getChildren()) {
        if (auto* camera = dynamic_cast<Camera*>(child); camera != nullptr && camera->isVisible()) {
            passes.push_back(camera);
        }
    }
    // Stable by depth: equal depths keep the default camera first, then drawing order.
    for (std::size_t i = 1; i < passes.size(); ++i) {
        Camera* moving = passes[i];
        std::size_t j = i;
        // The strict comparison keeps ties in order: depths 0 (default), -1, 0 become -1, 0
        // (default), 0.
        while (j > 0 && moving->getDepth() < passes[j - 1]->getDepth()) {
            passes[j] = passes[j - 1];
            --j;
        }
        passes[j] = moving;
    }

    const glm::mat4 identity(1.0f);
    for (Camera* camera : passes) {
        renderer.beginPass(camera->getViewProjectionMatrix(), static_cast<uint16_t>(camera->getCameraFlag()));
        visit(renderer, identity, 0);
        renderer.endPass();
    }
}

}  // namespace engine
