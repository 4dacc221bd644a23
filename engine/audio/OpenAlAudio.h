// OpenAlAudio: the audio backend on OpenAL (OpenAL Soft on the desktop and the phone, the
// browser's Web Audio through emscripten's OpenAL on the web page), which mixes on a
// thread of its own, so that a frame only hands it commands and never waits for sound.
//
// Sounds are decoded into buffers when first named (preload, or the first play) and kept;
// a sound that cannot be read logs one line naming the file and stays silent. Effects
// play on a fixed pool of voices made at opening, so that playing a loaded effect makes
// no allocation; when all are busy the oldest one is taken. Music plays on two voices of
// its own, which crossfade when the music changes.
//
// A loopback backend (headless runs writing --audio-out) has no device: the host asks it
// for each frame's samples, so the output follows the frames exactly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/app/AudioEngine.h"

namespace engine {

class OpenAlAudio final : public AudioBackend {
public:
    static constexpr int kEffectVoices = 24;
    static constexpr float kCrossfadeSeconds = 0.6f;
    // Larger sound files are refused unread (a loop of minutes is a few MiB).
    static constexpr std::size_t kMaxSoundFileBytes = std::size_t(8) << 20;

    // The system's default output device; null (with `reason`) when there is none.
    static std::unique_ptr<OpenAlAudio> openDevice(std::string* reason);
    // A device of no hardware that mixes stereo 16-bit frames at `sampleRate` on request
    // (renderFrames); null (with `reason`) when OpenAL cannot make one.
    static std::unique_ptr<OpenAlAudio> openLoopback(int sampleRate, std::string* reason);

    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    void pauseAll() override;
    void resumeAll() override;
    void end() override;
    void preload(std::string_view name) override;
    unsigned playEffect(std::string_view name, float gain) override;
    void stopEffect(unsigned id) override;
    void playMusic(std::string_view name) override;
    void stopMusic() override;
    void setEffectsVolume(float volume) override;
    void setMusicVolume(float volume) override;
    void setMuted(bool muted) override;
    void update(float dt) override;
    bool renderFrames(int16_t* out, int frames) override;

    // Effects now sounding, for tests.
    int playingEffects() const;

private:
    struct EffectVoice {
        unsigned source = 0;
        unsigned generation = 0;  // counts the plays on this voice, for the ids
        uint64_t startedAt = 0;   // order of the plays, to find the oldest
        float gain = 1.0f;
        bool pausedByBackground = false;
    };
    struct MusicVoice {
        unsigned source = 0;
        std::string name;   // empty when silent
        float level = 0.0f;  // the fade, 0..1
        float target = 0.0f;
        bool pausedByBackground = false;
    };
    // Transparent, so that a lookup by string_view makes no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    OpenAlAudio() = default;
    bool createVoices(std::string* reason);
    unsigned bufferFor(std::string_view name);
    unsigned loadBuffer(const std::string& name);
    void applyMusicGain(const MusicVoice& voice) const;
    bool isSounding(unsigned source) const;

    void* device = nullptr;   // ALCdevice
    void* context = nullptr;  // ALCcontext
    bool loopback = false;
    std::vector<float> mixed;  // a loopback's float mix, grown to the largest frame asked for
    std::array<EffectVoice, kEffectVoices> effects{};
    std::array<MusicVoice, 2> music{};
    int currentMusic = 0;
    std::unordered_map<std::string, unsigned, NameHash, std::equal_to<>> buffers;  // 0: the sound is unusable
    uint64_t plays = 0;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    bool paused = false;
};

}  // namespace engine
