/*
 * Shows a logo fading in over black with a sound, counts down in update, then swaps itself for the
 * start page. The logo's sprite sheet is loaded by the constructor and unloaded by the destructor,
 * so it is there before setup asks for the logo frame and stays for the layer's life.
 */
#include "game/ui/SplashScreen.h"

#include "engine/actions/FadeActions.h"
#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppScene.h"
#include "game/sound/GameSound.h"
#include "game/ui/StartPage.h"

SplashScreen::SplashScreen() { mq::AppScene::getInstance()->loadSprites(kSheet); }

SplashScreen::~SplashScreen() { mq::AppScene::getInstance()->unloadSprites(kSheet); }

SplashScreen* SplashScreen::createSplashScreen() {
    return engine::Factory::make<SplashScreen>([](SplashScreen& splash) {
        if (!splash.init()) return false;
        splash.setName(kLayerName);
        splash.setup();
        return true;
    });
}

void SplashScreen::setup() {
    timeLeft = displayTime;
    black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
    const engine::Size win = engine::Director::getInstance().getWinSize();
    logo = engine::Sprite::createWithSpriteFrameName(kLogoFrame);
    if (logo != nullptr) {
        logo->setPosition(win.width * 0.5f, win.height * 0.5f);
        // Starts fully transparent so that the fade has something to raise; otherwise the logo
        // would show at once.
        logo->setOpacity(0);
        logo->runAction(engine::FadeIn::create(kLogoFadeIn));
    }
    GameSound::play(GameSound::Effect::SplashSting);
    // Black goes in first so that the logo draws over it. Either may be missing, and the countdown
    // still runs.
    if (black != nullptr) addChild(black);
    if (logo != nullptr) addChild(logo);
    scheduleUpdate();
}

void SplashScreen::onFrameSizeChanged() {
    mq::AppLayer::onFrameSizeChanged();
    const engine::Size win = engine::Director::getInstance().getWinSize();
    if (black != nullptr) black->setContentSize(win);
    if (logo != nullptr) logo->setPosition(win.width * 0.5f, win.height * 0.5f);
}

void SplashScreen::update(float dt) {
    // Counts elapsed time rather than frames, so the display time does not depend on the frame
    // rate.
    timeLeft -= dt;
    if (timeLeft < 0.0f) {
        // Before the hand-over, so that no second start page is ever made.
        unscheduleUpdate();
        splashScreenReady();
    }
}

void SplashScreen::splashScreenReady() { closeSplashScreen(); }

void SplashScreen::closeSplashScreen() {
    // Removing the layer may release it, so the next line uses no fields of this object.
    removeAppLayer();
    mq::AppScene::getInstance()->addAppLayer(StartPage::createStartPage(), 1);
}
