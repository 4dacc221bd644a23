// AudioEngine: the sound service as the game uses it: preload sounds, play effects (each
// play gives an id that can stop it), play one music loop at a time (a change crossfades),
// effect and music volume, mute, and pause all / resume all / end for the application's
// lifecycle. The host installs a device backend (OpenAL, engine/audio); tests install a
// recording one. With no backend the calls do nothing but keep the settings, which a
// backend installed later takes over.
//
// Tests can also have the lifecycle calls recorded by name; a running game records
// nothing, so that its background and foreground cycles do not grow a list for ever.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void end() = 0;

    // The sounds; a backend that plays none keeps these defaults. Names are resource
    // names ("sounds/coin.ogg").
    virtual void preload(std::string_view /*name*/) {}
    // 0 when nothing plays (a sound that cannot be read, no free voice).
    virtual unsigned playEffect(std::string_view /*name*/, float /*gain*/) { return 0; }
    virtual void stopEffect(unsigned /*id*/) {}
    // Loops `name`; another loop playing fades out while it fades in.
    virtual void playMusic(std::string_view /*name*/) {}
    virtual void stopMusic() {}
    virtual void setEffectsVolume(float /*volume*/) {}
    virtual void setMusicVolume(float /*volume*/) {}
    virtual void setMuted(bool /*muted*/) {}
    // Moves the music's fades on by `dt` seconds (once a frame).
    virtual void update(float /*dt*/) {}
    // A loopback backend mixes `frames` stereo 16-bit frames into `out` (2 × frames
    // samples); false for a backend that plays on a device of its own.
    virtual bool renderFrames(int16_t* /*out*/, int /*frames*/) { return false; }
};

class AudioEngine {
public:
    static void pauseAll();
    static void resumeAll();
    // Releases the backend's resources; a later call reopens nothing until a backend is
    // installed again.
    static void end();

    static void preload(std::string_view name);
    static unsigned playEffect(std::string_view name, float gain = 1.0f);
    static void stopEffect(unsigned id);
    static void playMusic(std::string_view name);
    static void stopMusic();
    // Volumes are clamped to 0..1; they and the mute apply to what plays already.
    static void setEffectsVolume(float volume);
    static float getEffectsVolume();
    static void setMusicVolume(float volume);
    static float getMusicVolume();
    static void setMuted(bool muted);
    static bool isMuted();
    static void update(float dt);
    // See AudioBackend::renderFrames; false without a loopback backend.
    static bool renderFrames(int16_t* out, int frames);

    // Replaces the backend (the old one is destroyed without `end`) and hands it the
    // current volumes and mute; null removes it.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static bool hasBackend();
    // Starts (true) or stops (false) recording the lifecycle calls, with an empty log
    // either way; off at start.
    static void recordCalls(bool enabled);
    // Names of the calls made while recording ("pauseAll", "resumeAll", "end"), for tests.
    static const std::vector<std::string>& getCallLog();
    static void clearCallLog();
};

}  // namespace engine
