// Application: the base of the game's application object. The host creates the game's
// subclass through the library entry, then calls the four callbacks: context attributes
// before the surface exists, launch finished once, and entered background / will enter
// foreground in pairs. It does not run a loop itself; the host drives the Director.
#pragma once

namespace engine {

class Application {
public:
    // The one application object, or null before the game created it.
    static Application* getInstance();

    virtual ~Application();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // Notification of a new screen size in pixels; nothing by default.
    virtual void applicationScreenSizeChanged(int /*width*/, int /*height*/) {}

protected:
    Application();
};

}  // namespace engine
