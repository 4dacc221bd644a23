#include "game/sound/SoundSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/app/AudioEngine.h"
#include "engine/app/Director.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/core/UserDefault.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"

namespace SoundSettings {

namespace {
// Before the scene graph's listeners, so that no screen can keep the key from it.
constexpr int kMuteKeyPriority = -1;

// A kept volume out of range (an edited file) falls back to the default.
float keptVolume(const char* key, float fallback) {
    const float volume = engine::UserDefault::getInstance().getFloatForKey(key, fallback);
    return std::isfinite(volume) && volume >= 0.0f && volume <= 1.0f ? volume : fallback;
}
}  // namespace

void apply() {
    const engine::LaunchOptions& launch = engine::LaunchOptions::current();
    engine::AudioEngine::setEffectsVolume(
        launch.soundVolume.value_or(keptVolume(kEffectsVolumeKey, kDefaultEffectsVolume)));
    engine::AudioEngine::setMusicVolume(launch.musicVolume.value_or(keptVolume(kMusicVolumeKey, kDefaultMusicVolume)));
    engine::AudioEngine::setMuted(engine::UserDefault::getInstance().getBoolForKey(kMutedKey, false));
}

void toggleMute() {
    const bool muted = !engine::AudioEngine::isMuted();
    engine::AudioEngine::setMuted(muted);
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setBoolForKey(kMutedKey, muted);
    if (!store.flush()) engine::debugLogf("SoundSettings: the mute could not be kept");
    engine::debugLogf(muted ? "Sound muted" : "Sound on");
}

void listenForMuteKey() {
    // Kept for the process (like the root scene); registered anew each launch, since a
    // dispatcher cleared in between has let it go.
    static engine::EventListenerKeyboard* listener = nullptr;
    if (listener == nullptr) {
        listener = engine::EventListenerKeyboard::create();
        listener->retain();
        listener->onKeyReleased = [](engine::KeyCode key, engine::EventKeyboard*) {
            if (key == engine::KeyCode::M) toggleMute();
        };
    }
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    dispatcher.removeEventListener(listener);
    dispatcher.addEventListenerWithFixedPriority(listener, kMuteKeyPriority);
}

}  // namespace SoundSettings
