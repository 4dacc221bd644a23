// SplashScreen: the first screen: the maker's logo fading in on black. After its display
// time (3 s of frame time) it leaves and puts the start page on the root scene, once. It
// holds the logo's sprite sheet while it lives.
#pragma once

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppLayer.h"

class SplashScreen : public mq::AppLayer {
public:
    static constexpr const char* kLayerName = "SPLASH_SCREEN_LAYER";
    static constexpr const char* kSheet = "moonquill/moonquill.plist";
    static constexpr const char* kLogoFrame = "moonquill.png";
    static constexpr float kLogoFadeIn = 0.5f;  // seconds

    // The splash layer (autoreleased), or null when it cannot be made.
    static SplashScreen* createSplashScreen();
    ~SplashScreen() override;

    void setup();
    // Counts the display time down; the first frame on which it drops below 0 hands over.
    void update(float dt) override;
    void splashScreenReady();
    // Leaves, and adds the start page to the root scene.
    void closeSplashScreen();

    float getTimeLeft() const { return timeLeft; }
    // Black across the new window, the logo at its centre.
    void onFrameSizeChanged() override;

    std::string_view getTypeName() const override { return "SplashScreen"; }

protected:
    friend class engine::Factory;
    SplashScreen();

private:
    float displayTime = 3.0f;  // seconds the splash stays
    float timeLeft = 0.0f;     // seconds still to wait
    engine::LayerColor* black = nullptr;  // children; null when not made
    engine::Sprite* logo = nullptr;
};
