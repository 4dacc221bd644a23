/*
 * Whether the WAV writer exists decides where sound goes: openFile may create it, openSound picks
 * a mixer or device accordingly, writeFrame feeds it and finish closes it. So openFile must run
 * before openSound. A missing mixer or device is only logged, while file trouble is reported to
 * the caller.
 */
#include "engine/host/SoundOutput.h"

#include "engine/app/AudioEngine.h"
#include "engine/audio/OpenAlAudio.h"
#include "engine/core/Log.h"

namespace engine::host {

namespace {

constexpr const char* kTag = "host";

}  // namespace

std::string SoundOutput::openFile() {
    if (!options.audioOut) return {};
    const std::string& path = *options.audioOut;
    if (!options.headless) return "--audio-out needs --headless: a window plays its sound on the sound device";
    std::string error;
    file = WavWriter::open(path, kAudioOutRate, 2, &error);
    if (!file) return "cannot create the sound output " + path + ": " + error;
    return {};
}

void SoundOutput::openSound() {
    std::string reason;
    if (file) {
        if (auto loopback = OpenAlAudio::openLoopback(kAudioOutRate, &reason)) {
            AudioEngine::setBackend(std::move(loopback));
        } else {
            androidLog(LogPriority::Warn, kTag, "no sound mixer (" + reason + "): " + *options.audioOut + " stays silent");
        }
        return;
    }
    if (options.headless) return;
    if (auto device = OpenAlAudio::openDevice(&reason)) {
        AudioEngine::setBackend(std::move(device));
    } else {
        androidLog(LogPriority::Info, kTag, reason + ": the game plays in silence");
    }
}

void SoundOutput::writeFrame(float dt, bool stepped) {
    if (!file) return;
    // Carrying the fraction stops rounding from adding up: a dt of 0.0101 s owes about 484.8
    // frames, so 484 are written and 0.8 waits for the next call.
    owedSoundFrames += static_cast<double>(dt) * kAudioOutRate;
    const auto frames = static_cast<std::size_t>(owedSoundFrames);
    owedSoundFrames -= static_cast<double>(frames);
    if (frames == 0) return;
    frameSound.resize(frames * 2);
    // Testing stepped first leaves the mixer untouched in a frame the game did not run; silence
    // keeps the file's length in step with time.
    if (stepped && AudioEngine::renderFrames(frameSound.data(), static_cast<int>(frames))) {
        file->append(frameSound.data(), frames);
    } else {
        file->appendSilence(frames);
    }
}

bool SoundOutput::finish() {
    if (!file) return true;
    const std::string failure = file->finish();
    // With the writer gone, later writeFrame calls do nothing and another finish returns true.
    file.reset();
    if (failure.empty()) return true;
    androidLog(LogPriority::Error, kTag, "cannot write the sound output " + *options.audioOut + ": " + failure);
    return false;
}

}  // namespace engine::host
