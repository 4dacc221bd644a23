#include "engine/app/AudioEngine.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    std::vector<std::string> callLog;
    bool recording = false;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    bool muted = false;

    // Only pauseAll, resumeAll and end are logged, and they are logged even without a backend.
    void record(const char* call) {
        if (recording) callLog.emplace_back(call);
    }
};

// Never destroyed: the game's application object ends the audio engine from its
// destructor, which may run during static destruction.
AudioState& state() {
    // Created on first use, so it is ready even for calls made during static initialisation.
    static auto* s = new AudioState();
    return *s;
}

float clampVolume(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void AudioEngine::pauseAll() {
    AudioState& s = state();
    s.record("pauseAll");
    if (s.backend) s.backend->pauseAll();
}

void AudioEngine::resumeAll() {
    AudioState& s = state();
    s.record("resumeAll");
    if (s.backend) s.backend->resumeAll();
}

// The backend is told to end before it is destroyed. Volumes and mute are kept, and later calls do
// nothing until setBackend() installs another.
void AudioEngine::end() {
    AudioState& s = state();
    s.record("end");
    if (s.backend) {
        s.backend->end();
        s.backend.reset();
    }
}

void AudioEngine::preload(std::string_view name) {
    // Without a backend the request is dropped, not queued for a later one.
    if (AudioBackend* backend = state().backend.get()) backend->preload(name);
}

unsigned AudioEngine::playEffect(std::string_view name, float gain) {
    AudioBackend* backend = state().backend.get();
    // Returns 0 when there is no backend to play the effect.
    return backend ? backend->playEffect(name, clampVolume(gain)) : 0;
}

void AudioEngine::stopEffect(unsigned id) {
    if (AudioBackend* backend = state().backend.get()) backend->stopEffect(id);
}

void AudioEngine::playMusic(std::string_view name) {
    if (AudioBackend* backend = state().backend.get()) backend->playMusic(name);
}

void AudioEngine::stopMusic() {
    if (AudioBackend* backend = state().backend.get()) backend->stopMusic();
}

void AudioEngine::setEffectsVolume(float volume) {
    AudioState& s = state();
    // Stored after clamping, so the getter returns the value in use, not the one passed in.
    s.effectsVolume = clampVolume(volume);
    if (s.backend) s.backend->setEffectsVolume(s.effectsVolume);
}

float AudioEngine::getEffectsVolume() { return state().effectsVolume; }

void AudioEngine::setMusicVolume(float volume) {
    AudioState& s = state();
    s.musicVolume = clampVolume(volume);
    if (s.backend) s.backend->setMusicVolume(s.musicVolume);
}

float AudioEngine::getMusicVolume() { return state().musicVolume; }

void AudioEngine::setMuted(bool muted) {
    AudioState& s = state();
    s.muted = muted;
    if (s.backend) s.backend->setMuted(muted);
}

bool AudioEngine::isMuted() { return state().muted; }

void AudioEngine::update(float dt) {
    if (AudioBackend* backend = state().backend.get()) backend->update(dt);
}

bool AudioEngine::renderFrames(int16_t* out, int frames) {
    AudioBackend* backend = state().backend.get();
    // Without a backend this returns false and leaves the buffer untouched, so the caller must not
    // expect silence to be written.
    return backend && backend->renderFrames(out, frames);
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = state();
    s.backend = std::move(backend);
    if (s.backend) {
        // Brings a new backend up to date with settings made earlier; a null backend skips this
        // and just leaves the engine silent.
        s.backend->setEffectsVolume(s.effectsVolume);
        s.backend->setMusicVolume(s.musicVolume);
        s.backend->setMuted(s.muted);
    }
}

bool AudioEngine::hasBackend() { return state().backend != nullptr; }

const std::vector<std::string>& AudioEngine::getCallLog() { return state().callLog; }

void AudioEngine::clearCallLog() { state().callLog.clear(); }

void AudioEngine::recordCalls(bool enabled) {
    AudioState& s = state();
    s.recording = enabled;
    // The log is emptied when recording is switched off as well as on, so read it before
    // disabling.
    s.callLog.clear();
}

}  // namespace engine
