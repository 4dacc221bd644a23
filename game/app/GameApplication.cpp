/*
 * Turns the application callbacks into calls on the engine and the game. The launch runs in a
 * fixed order: view and frame rate, then art scale and search paths, then the catalogue and sound,
 * and last the root scene with its sheets and first screen. The later steps load files and so rely
 * on the paths set earlier.
 */
#include "game/app/GameApplication.h"

#include "engine/app/AudioEngine.h"
#include "engine/app/Device.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/FileUtils.h"
#include "game/app/AppScene.h"
#include "game/level/AutoPlayer.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "game/sound/GameSound.h"
#include "game/sound/SoundSettings.h"
#include "game/ui/SplashScreen.h"
#include "game/ui/StartPage.h"

namespace {
constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;
constexpr float kFrameInterval = 1.0f / 60.0f;
}  // namespace

GameApplication::DensitySettings GameApplication::densitySettings(int dpi) {
    DensitySettings settings;
    // Both bounds are inclusive: 240 dpi gets 1/3 and 241 gets 2/3, 326 gets 2/3 and 327 gets 1.
    // The factor is the number of the first directory divided by 3, so the two must change
    // together.
    if (dpi <= 240) {
        settings = {1.0f / 3.0f, {"graphics/1.0"}};
    } else if (dpi <= 326) {
        settings = {2.0f / 3.0f, {"graphics/2.0", "graphics/1.0"}};
    } else {
        settings = {1.0f, {"graphics/3.0", "graphics/2.0", "graphics/1.0"}};
    }
    for (const char* fixed : {"Sprite3DTest", "Shaders", "Shaders3D"}) {
        settings.searchPaths.emplace_back(fixed);
    }
    return settings;
}

// The splash normally; for working on screens and levels the host may ask for the start
// page or a run straight away.
mq::AppLayer* GameApplication::firstScreen(engine::LaunchOptions::Start start) {
    switch (start) {
    case engine::LaunchOptions::Start::StartPage: return StartPage::createStartPage();
    case engine::LaunchOptions::Start::Game: return Game::createGameLayer();
    case engine::LaunchOptions::Start::Splash: break;
    }
    // Reached for Splash, and also for a value outside the enumeration.
    return SplashScreen::createSplashScreen();
}

GameApplication::~GameApplication() { engine::AudioEngine::end(); }

void GameApplication::initGLContextAttrs() {
    engine::GLView::setGLContextAttrs(engine::GLContextAttrs{
        .redBits = 8,
        .greenBits = 8,
        .blueBits = 8,
        .alphaBits = 8,
        .depthBits = 24,
        .stencilBits = 8,
        .multisamplingCount = 0,
    });
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::getInstance();
    engine::GLView* view = director.getOpenGLView();
    // A view that was set before launch is kept.
    if (!view) {
        view = engine::GLView::create("pebbleHoppers");
        director.setOpenGLView(view);
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameInterval);
    // The height stays 1080 units and the width follows the window's shape: a 2:1 window shows
    // 2160 units rather than 1920.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FixedHeight);

    const int dpi = engine::Device::getDPI();
    DensitySettings density = densitySettings(dpi);
    director.setContentScaleFactor(density.contentScaleFactor);
    engine::FileUtils::getInstance().setSearchPaths(std::move(density.searchPaths));

    // The catalogue's first use reads every runner, obstacle and pickup definition.
    AppData::getInstance()->dpi = static_cast<float>(dpi);

    // The player's sound settings, the mute key and the effects, ready before any screen.
    SoundSettings::apply();
    SoundSettings::listenForMuteKey();
    GameSound::preloadEffects();

    mq::AppScene* scene = mq::AppScene::getInstance();
    // getInstance keeps only a bare pointer, so the director has to take the scene for it to stay
    // alive.
    director.runWithScene(scene);
    // The launch code does not unload these two sheets, so their count stays at 1 or more while
    // screens load and unload them in pairs.
    scene->loadSprites("interface/buttons.plist");
    scene->loadSprites("interface/percentage.plist");
    scene->addAppLayer(firstScreen(engine::LaunchOptions::current().start), 1);
    if (engine::LaunchOptions::current().autoplay) {
        // A child of the scene rather than of the first screen, so it stays when that screen
        // leaves.
        if (AutoPlayer* player = AutoPlayer::create()) scene->addChild(player);
    }
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance().stopAnimation();
    engine::AudioEngine::pauseAll();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance().startAnimation();
    engine::AudioEngine::resumeAll();
}
