/*
 * Turns a moment in the game into a sound file and hands that file to the audio engine. Preloading
 * and playing both get the path from fileOf, so an effect is played under the same name it was
 * loaded with.
 */
#include "game/sound/GameSound.h"

#include "engine/app/AudioEngine.h"

namespace GameSound {

namespace {
// The list preloadEffects walks. A new effect must be added here as well as to the switch below,
// or it is not loaded ahead of its first use.
constexpr Effect kEffects[] = {Effect::Swipe,     Effect::Coin,       Effect::CrashStep,  Effect::CrashObstacle,
                               Effect::ButtonTap, Effect::LevelStart, Effect::SplashSting};
}  // namespace

const char* fileOf(Effect effect) {
    switch (effect) {
        case Effect::Swipe: return "sounds/swipe.ogg";
        case Effect::Coin: return "sounds/coin.ogg";
        case Effect::CrashStep: return "sounds/crash-step.ogg";
        case Effect::CrashObstacle: return "sounds/crash-obstacle.ogg";
        case Effect::ButtonTap: return "sounds/tap.ogg";
        case Effect::LevelStart: return "sounds/level-start.ogg";
        case Effect::SplashSting: return "sounds/splash.ogg";
    }
    // Every enumerator returns inside the switch, so only a value outside the enum gets this far.
    return "";
}

const char* fileOf(Music music) {
    switch (music) {
        case Music::StartPage: return "sounds/start-loop.ogg";
        case Music::Run: return "sounds/run-loop.ogg";
    }
    return "";
}

void preloadEffects() {
    for (const Effect effect : kEffects) engine::AudioEngine::preload(fileOf(effect));
}

void play(Effect effect) { engine::AudioEngine::playEffect(fileOf(effect)); }

void playMusic(Music music) { engine::AudioEngine::playMusic(fileOf(music)); }

void stopMusic() { engine::AudioEngine::stopMusic(); }

}  // namespace GameSound
