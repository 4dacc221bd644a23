// AppScene: the one root scene. Its child list is the stack of screens (app layers, found
// again by node name); it keeps a counted register of sprite sheets so that screens can
// share a sheet whose frames leave the cache only when the last user lets go; and it
// broadcasts rotation, background and foreground to registered listeners. It does not
// decide which screen comes next: the layers do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace mq {

class AppLayer;
class AppSceneDelegate;

class AppScene : public engine::Scene {
public:
    struct SpriteSheet {
        std::string name;  // the sheet's plist path exactly as the caller passed it
        int32_t count = 0; // loads not yet matched by an unload; at least 1 while listed
    };

    // Created on first use and kept alive by being the running scene; the pointer itself
    // holds no reference.
    static AppScene* getInstance();
    ~AppScene() override;

    // Adds the layer and starts its in-animation; a null layer is ignored.
    void addAppLayer(AppLayer* layer, int zOrder);
    // Starts the layer's out-animation; the layer detaches itself when it ends. Unlike
    // AppLayer::removeAppLayer, it does not switch the layer's input off first.
    void removeAppLayer(AppLayer* layer);
    void removeAppLayerWithName(std::string_view layerName);
    // First child, in the current child order, whose node name equals `layerName`.
    AppLayer* getLayerWithName(std::string_view layerName) const;

    void loadSprites(const std::string& path);
    void unloadSprites(const std::string& path);
    // Lets go, in the next frame, of the textures nothing uses any more: a screen that left
    // in this frame is gone by then. Called whenever a screen leaves.
    void releaseUnusedTextures();
    const std::vector<SpriteSheet>& getSheets() const { return sheets; }

    bool isLandscape() const { return false; }
    bool isPortrait() const { return !isLandscape(); }
    // Tells the application the frame size in the orientation the game keeps.
    void resetDeviceOrientation();
    void setDesignRatio(float width, float height);
    void setDesignPolicy(int32_t policy) { designPolicy = policy; }

    void addDelegate(AppSceneDelegate* delegate);
    void removeDelegate(AppSceneDelegate* delegate);
    const std::vector<AppSceneDelegate*>& getDelegates() const { return delegates; }
    void deviceChangedRotation();
    void willEnterForeground();
    void didEnterBackground();

    std::string_view getTypeName() const override { return "AppScene"; }

protected:
    friend class engine::Factory;
    AppScene() = default;
    void setup() {}

private:
    static constexpr int kReleaseTexturesTag = 0x7e7;  // the pending release of textures
    std::vector<SpriteSheet> sheets;
    std::vector<AppSceneDelegate*> delegates;
    int32_t designPolicy = 0;
    engine::Size designSize;
    engine::Vec2 designCenter;
};

}  // namespace mq
