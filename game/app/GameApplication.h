// GameApplication: the game's application object. At launch it sets up the render view
// (1920 × 1080 design, fixed height, 60 frames per second), picks the art directories by
// screen density, creates the object catalogue, runs the root scene, loads the interface
// sheets and shows the first screen. Background and foreground only stop and restart the
// frame loop and the sounds.
#pragma once

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/LaunchOptions.h"

namespace mq {
class AppLayer;
}

class GameApplication : public engine::Application {
public:
    struct DensitySettings {
        float contentScaleFactor;
        std::vector<std::string> searchPaths;  // density directories, then the fixed ones
    };
    // The content scale factor and search paths for a screen density in dots per inch.
    static DensitySettings densitySettings(int dpi);
    // The screen the game opens with (autoreleased), or null when it cannot be made.
    static mq::AppLayer* firstScreen(engine::LaunchOptions::Start start);

    GameApplication() = default;
    ~GameApplication() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
