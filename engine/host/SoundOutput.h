// SoundOutput: where a run's sound goes. A headless run opens no sound device: it mixes
// into the --audio-out WAV file (each frame adds exactly its time of sound, a frame spent
// in the background adds silence) or plays nothing. A window plays on the default device,
// or silently when there is none. It does not step the game or own the audio engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/Cli.h"
#include "engine/host/WavWriter.h"

namespace engine::host {

class SoundOutput {
public:
    static constexpr int kAudioOutRate = 48000;  // Hz, stereo 16-bit

    explicit SoundOutput(const HostOptions& hostOptions) : options(hostOptions) {}

    // Creates the --audio-out file; "" when fine (or none asked), else what went wrong.
    std::string openFile();
    // Gives the audio engine its backend: the file's mixer, the sound device or none.
    void openSound();
    // After a frame of `dt` seconds; `stepped` false for a frame the game did not run.
    void writeFrame(float dt, bool stepped);
    // Completes the file; false (and one log line) when it could not be written.
    bool finish();

private:
    const HostOptions& options;
    std::unique_ptr<WavWriter> file;
    std::vector<int16_t> frameSound;  // one frame's mixed samples, reused
    double owedSoundFrames = 0.0;     // the fraction of a sample frame carried to the next frame
};

}  // namespace engine::host
