// AppSceneDelegate: a listener for the root scene's rotation, background and foreground
// broadcasts. An object is registered with the root scene exactly for its lifetime: its
// destructor removes every entry of it, also those added again by hand.
// No screen of the game listens at present; the broadcasts are not sent by the
// application's own callbacks.
#pragma once

namespace mq {

class AppSceneDelegate {
public:
    virtual void deviceChangedRotation() {}
    virtual void willEnterForeground() {}
    virtual void didEnterBackground() {}

protected:
    AppSceneDelegate();
    // Not virtual, and protected so that nobody deletes a listener through this base.
    ~AppSceneDelegate();
    AppSceneDelegate(const AppSceneDelegate&) = delete;
    AppSceneDelegate& operator=(const AppSceneDelegate&) = delete;
};

}  // namespace mq
