/*
 * Plays sounds on OpenAL sources that are all made at opening; a play only picks a source, sets
 * its buffer and gain and starts it. playEffect and playMusic get their sound from bufferFor,
 * which loads a name on first use and keeps the result. Music fades by targets: playMusic and
 * stopMusic set them, and update moves the levels there, so without updates no fade advances.
 * Between pauseAll and resumeAll the paused flag holds back both new plays and fades. After end()
 * the context is null, and playing and updating do nothing.
 */
#include "engine/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/audio/OggVorbisDecoder.h"
#include "engine/core/FileUtils.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <AL/alext.h>
#endif

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
// These belong to an extension and are looked up at run time. They stay null until openLoopback
// fills them, and it makes no backend unless all three are found, so renderFrames can call
// renderSamples without a check of its own.
LPALCLOOPBACKOPENDEVICESOFT loopbackOpenDevice = nullptr;
LPALCISRENDERFORMATSUPPORTEDSOFT isRenderFormatSupported = nullptr;
LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

// OpenAL Soft prints its warnings on stderr, and on a machine without sound cards the
// ALSA library prints a page of errors while it finds that out: keep the library quiet
// and skip the kernel's sound drivers where the kernel has no sound devices. What the
// user set in the environment stays.
void quietenOpenAlSoft() {
    // The last argument 0 keeps a value that is already set. Both variables must be in place
    // before the first OpenAL call, because the library reads them when it initialises.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    std::error_code ec;
    if (!std::filesystem::exists("/dev/snd", ec)) setenv("ALSOFT_DRIVERS", "-alsa,-oss", 0);
}
#endif

ALCdevice* asDevice(void* device) { return static_cast<ALCdevice*>(device); }

// The sound's voice pauses while the page is hidden; the page's audio context is
// suspended with it, so that the browser stops mixing.
void suspendPageAudio(bool suspend) {
#ifdef __EMSCRIPTEN__
    EM_ASM(
        {
            if (typeof AL === 'undefined' || !AL.currentCtx) return;
            const audio = AL.currentCtx.audioCtx;
            if ($0) {
                audio.suspend();
            } else {
                audio.resume();
            }
        },
        suspend ? 1 : 0);
#else
    (void)suspend;
#endif
}

}  // namespace

std::unique_ptr<OpenAlAudio> OpenAlAudio::openDevice(std::string* reason) {
#ifndef __EMSCRIPTEN__
    quietenOpenAlSoft();
#endif
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        *reason = "no sound output device";
        return nullptr;
    }
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
    // The object owns the device and the context before anything is checked: createVoices calls
    // end() when it fails, even for a null context, and that closes the device.
    audio->device = device;
    audio->context = alcCreateContext(device, nullptr);
    if (!audio->createVoices(reason)) return nullptr;
    return audio;
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::openLoopback(int sampleRate, std::string* reason) {
#ifdef __EMSCRIPTEN__
    (void)sampleRate;
    *reason = "the web page's OpenAL has no loopback device";
    return nullptr;
#else
    quietenOpenAlSoft();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        *reason = "OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    loopbackOpenDevice =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    isRenderFormatSupported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = loopbackOpenDevice ? loopbackOpenDevice(nullptr) : nullptr;
    if (device == nullptr || !renderSamples || !isRenderFormatSupported ||
        !isRenderFormatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        // No OpenAlAudio owns the device yet, so a refusal at this point has to close it by hand.
        if (device != nullptr) alcCloseDevice(device);
        *reason = "OpenAL cannot mix stereo at " + std::to_string(sampleRate) + " Hz into memory";
        return nullptr;
    }
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio());
    audio->device = device;
    audio->loopback = true;
    // Mixed as floats, which OpenAL Soft leaves undithered, so that silence is all zeros.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,            sampleRate,      ALC_HRTF_SOFT,        ALC_FALSE,
                                 0};
    audio->context = alcCreateContext(device, attributes);
    if (!audio->createVoices(reason)) return nullptr;
    return audio;
#endif
}

// Asks for the 24 effect sources and 2 music sources in one request, so the backend has either all
// 26 voices or none.
bool OpenAlAudio::createVoices(std::string* reason) {
    if (context == nullptr || !alcMakeContextCurrent(static_cast<ALCcontext*>(context))) {
        *reason = "OpenAL cannot make a context on the sound device";
        end();
        return false;
    }
    ALuint sources[kEffectVoices + 2] = {};
    alGetError();
    alGenSources(kEffectVoices + 2, sources);
    if (alGetError() != AL_NO_ERROR) {
        *reason = "OpenAL cannot make " + std::to_string(kEffectVoices + 2) + " voices";
        end();
        return false;
    }
    for (int i = 0; i < kEffectVoices; ++i) effects[static_cast<std::size_t>(i)].source = sources[i];
    music[0].source = sources[kEffectVoices];
    music[1].source = sources[kEffectVoices + 1];
    for (const ALuint source : sources) {
        // Every sound plays at the listener, unpanned.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    for (const MusicVoice& voice : music) alSourcei(voice.source, AL_LOOPING, AL_TRUE);
    return true;
}

OpenAlAudio::~OpenAlAudio() { end(); }

// Releases everything in the order OpenAL needs: sources before buffers, because a buffer still
// attached to a source cannot be deleted, then the context, then its device. Both pointers are
// nulled, so the destructor can run this again after an explicit end() or a failed opening.
void OpenAlAudio::end() {
    if (context != nullptr) {
        alcMakeContextCurrent(static_cast<ALCcontext*>(context));
        for (EffectVoice& voice : effects) {
            if (voice.source != 0) alDeleteSources(1, &voice.source);
            voice.source = 0;
        }
        for (MusicVoice& voice : music) {
            if (voice.source != 0) alDeleteSources(1, &voice.source);
            voice = MusicVoice{};
        }
        for (auto& [name, buffer] : buffers) {
            if (buffer != 0) alDeleteBuffers(1, &buffer);
        }
        buffers.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context));
        context = nullptr;
    }
    if (device != nullptr) {
        alcCloseDevice(asDevice(device));
        device = nullptr;
    }
}

// A paused voice counts as sounding, so playingEffects still includes the effects that pauseAll
// holds. A failed query leaves the state at AL_STOPPED.
bool OpenAlAudio::isSounding(unsigned source) const {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlAudio::pauseAll() {
    // A second call must not get past this test: it would find the voices already paused and clear
    // their marks, and resumeAll would then leave them silent.
    if (context == nullptr || paused) return;
    paused = true;
    for (EffectVoice& voice : effects) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        voice.pausedByBackground = state == AL_PLAYING;
        if (voice.pausedByBackground) alSourcePause(voice.source);
    }
    for (MusicVoice& voice : music) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        voice.pausedByBackground = state == AL_PLAYING;
        if (voice.pausedByBackground) alSourcePause(voice.source);
    }
    suspendPageAudio(true);
}

void OpenAlAudio::resumeAll() {
    if (context == nullptr || !paused) return;
    paused = false;
    suspendPageAudio(false);
    for (EffectVoice& voice : effects) {
        if (voice.pausedByBackground) alSourcePlay(voice.source);
        voice.pausedByBackground = false;
    }
    for (MusicVoice& voice : music) {
        if (voice.pausedByBackground) alSourcePlay(voice.source);
        voice.pausedByBackground = false;
    }
}

unsigned OpenAlAudio::loadBuffer(const std::string& name) {
    FileUtils& files = FileUtils::getInstance();
    const std::string fullPath = files.fullPathForFilename(name);
    if (fullPath.empty()) {
        files.reportFileProblem(name, "is missing: the sound stays silent");
        return 0;
    }
    const FileRead read = files.readFullPath(fullPath, kMaxSoundFileBytes);
    if (!read.ok()) {
        const std::string why = read.status == FileRead::Status::TooLarge
                                    ? "is larger than " + std::to_string(kMaxSoundFileBytes >> 20) + " MiB"
                                    : read.problem;
        files.reportFileProblem(name, why + ": the sound stays silent");
        return 0;
    }
    const DecodedSound sound = decodeOggVorbis(reinterpret_cast<const uint8_t*>(read.contents.data()), read.contents.size());
    if (!sound.ok()) {
        files.reportFileProblem(name, sound.problem + ": the sound stays silent");
        return 0;
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    // The size is in bytes, so 48000 samples give 96000. OpenAL copies the data, which lets the
    // decoded samples go when this method returns.
    alBufferData(buffer, sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sound.samples.data(),
                 static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)), sound.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        files.reportFileProblem(name, "cannot be handed to OpenAL: the sound stays silent");
        return 0;
    }
    return buffer;
}

// A failed load is stored as 0, just like a real buffer, so an unusable file is read and reported
// once and not at each play.
unsigned OpenAlAudio::bufferFor(std::string_view name) {
    if (context == nullptr) return 0;
    if (const auto found = buffers.find(name); found != buffers.end()) return found->second;
    std::string key(name);
    const unsigned buffer = loadBuffer(key);
    buffers.emplace(std::move(key), buffer);
    return buffer;
}

void OpenAlAudio::preload(std::string_view name) { bufferFor(name); }

// Returns an id for stopEffect, or 0 when nothing was started. While paused the sound is still
// loaded, but it is not played, then or later.
unsigned OpenAlAudio::playEffect(std::string_view name, float gain) {
    const unsigned buffer = bufferFor(name);
    if (buffer == 0 || paused) return 0;
    // A finished voice if there is one, else the one that started first.
    EffectVoice* chosen = &effects[0];
    for (EffectVoice& voice : effects) {
        if (!isSounding(voice.source)) {
            chosen = &voice;
            break;
        }
        if (voice.startedAt < chosen->startedAt) chosen = &voice;
    }
    // The voice must be stopped first: OpenAL refuses a new buffer on a source that is playing or
    // paused.
    alSourceStop(chosen->source);
    alSourcei(chosen->source, AL_BUFFER, static_cast<ALint>(buffer));
    chosen->gain = gain;
    alSourcef(chosen->source, AL_GAIN, gain * effectsVolume);
    alSourcePlay(chosen->source);
    chosen->startedAt = ++plays;
    // The id holds the voice and how often it has played, so that a stale id stops
    // nothing; never 0.
    chosen->generation = (chosen->generation + 1) & 0xffffffu;
    const auto slot = static_cast<unsigned>(chosen - effects.data());
    // The slot, counted from 1, sits in the low 8 bits and the generation in the 24 above. The
    // third play on effects[0] gives (3 << 8) | 1 = 769. stopEffect splits that into slot 1 and
    // generation 3, and ignores it once a fourth play has made the generation 4.
    return (chosen->generation << 8) | (slot + 1);
}

void OpenAlAudio::stopEffect(unsigned id) {
    const unsigned slot = (id & 0xffu);
    if (slot == 0 || slot > static_cast<unsigned>(kEffectVoices)) return;
    EffectVoice& voice = effects[slot - 1];
    if (voice.generation != (id >> 8) || context == nullptr) return;
    alSourceStop(voice.source);
    // Without this, resumeAll would start an effect that was stopped while paused.
    voice.pausedByBackground = false;
}

int OpenAlAudio::playingEffects() const {
    int count = 0;
    for (const EffectVoice& voice : effects) count += context != nullptr && isSounding(voice.source) ? 1 : 0;
    return count;
}

// The fade and the music volume multiply: level 0.5 at volume 0.8 gives a gain of 0.4.
void OpenAlAudio::applyMusicGain(const MusicVoice& voice) const {
    alSourcef(voice.source, AL_GAIN, voice.level * musicVolume);
}

// The two voices take turns: the current one is told to fade out, and the other is stopped, given
// the new buffer and made current. A third piece that arrives during a crossfade therefore cuts
// off the first one. Asking for the music already playing changes nothing, but after stopMusic its
// target is 0, so it starts afresh on the other voice.
void OpenAlAudio::playMusic(std::string_view name) {
    if (context == nullptr) return;
    MusicVoice& current = music[static_cast<std::size_t>(currentMusic)];
    if (current.name == name && current.target > 0.0f) return;
    const unsigned buffer = bufferFor(name);
    // With nothing audible the new music starts at full level; else the two crossfade.
    const bool anyAudible = music[0].level > 0.0f || music[1].level > 0.0f;
    current.target = 0.0f;
    currentMusic = 1 - currentMusic;
    MusicVoice& next = music[static_cast<std::size_t>(currentMusic)];
    alSourceStop(next.source);
    next.pausedByBackground = false;
    if (buffer == 0) {
        next.name.clear();
        next.level = next.target = 0.0f;
        return;
    }
    alSourcei(next.source, AL_BUFFER, static_cast<ALint>(buffer));
    next.name.assign(name);
    next.target = 1.0f;
    next.level = anyAudible ? 0.0f : 1.0f;
    applyMusicGain(next);
    if (!paused) {
        alSourcePlay(next.source);
    } else {
        // Starts with the others when the application returns.
        next.pausedByBackground = true;
    }
}

void OpenAlAudio::stopMusic() {
    for (MusicVoice& voice : music) voice.target = 0.0f;
}

// Moves each level by dt / 0.6 towards its target: with dt 0.15 the step is 0.25, so a full fade
// takes four updates. The test on dt also turns away NaN.
void OpenAlAudio::update(float dt) {
    if (context == nullptr || paused || !(dt > 0.0f)) return;
    const float step = dt / kCrossfadeSeconds;
    for (MusicVoice& voice : music) {
        if (voice.level == voice.target) continue;
        // min and max land the level exactly on its target, which the equality tests above and
        // below rely on. A step of 0.25 up from 0.9 gives 1, not 1.15.
        voice.level = voice.level < voice.target ? std::min(voice.target, voice.level + step)
                                                 : std::max(voice.target, voice.level - step);
        applyMusicGain(voice);
        if (voice.level == 0.0f && voice.target == 0.0f) {
            alSourceStop(voice.source);
            voice.name.clear();
        }
    }
}

void OpenAlAudio::setEffectsVolume(float volume) {
    effectsVolume = volume;
    if (context == nullptr) return;
    for (const EffectVoice& voice : effects) alSourcef(voice.source, AL_GAIN, voice.gain * effectsVolume);
}

void OpenAlAudio::setMusicVolume(float volume) {
    musicVolume = volume;
    if (context == nullptr) return;
    for (const MusicVoice& voice : music) applyMusicGain(voice);
}

// Sets the listener's gain and leaves the voices' own gains alone, so sounds run on unheard and
// come back at their former volumes.
void OpenAlAudio::setMuted(bool muted) {
    if (context != nullptr) alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

// Mixes the next interleaved stereo frames into out, which needs room for frames * 2 values. When
// it returns false, out is untouched.
bool OpenAlAudio::renderFrames(int16_t* out, int frames) {
    if (!loopback || context == nullptr || frames < 0) return false;
#ifdef __EMSCRIPTEN__
    (void)out;
    return false;
#else
    if (frames == 0) return true;
    mixed.resize(std::max(mixed.size(), static_cast<std::size_t>(frames) * 2));
    renderSamples(asDevice(device), mixed.data(), frames);
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * 2; ++i) {
        // Clamping comes first, because a mix beyond 1 would not fit in 16 bits. 1.0 becomes
        // 32767, -1.0 becomes -32767 and 0.5 becomes 16384.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mixed[i], -1.0f, 1.0f) * 32767.0f));
    }
    return true;
#endif
}

}  // namespace engine
