// Scene: the root of a drawn tree. Its content size is the window's design size, centred
// anchor, placed by its bottom-left corner. `render` draws the tree once per camera: the
// scene's own default camera (flag Default, orthographic over the design size, depth 0)
// and every Camera that is a direct child, lowest depth first (ties: the default camera,
// then the children in drawing order). It does not do transitions.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();  // autoreleased
    bool init() override;
    // A scene covers the window: it takes the new window size.
    void onFrameSizeChanged() override;

    // The camera of flag Default that every scene has; not a child.
    Camera* getDefaultCamera() const { return defaultCamera.get(); }

    // Draws every camera pass into `renderer` (inside the renderer's frame).
    virtual void render(Renderer& renderer);

    std::string_view getTypeName() const override { return "Scene"; }

protected:
    friend class Factory;
    Scene() = default;

private:
    Ref<Camera> defaultCamera;
    Size defaultCameraSize;               // design size the default projection was made for
    std::vector<Camera*> passes;          // reused every frame, not retained
};

}  // namespace engine
