// SdlAudio: the audio backend of the desktop host. It opens SDL's default output device
// (silence: the game plays no sound of its own yet) and pauses and resumes it with the
// application; end closes it. Without an audio device it stays silent and reports no
// error: the game runs the same either way.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/app/AudioEngine.h"

namespace engine::host {

class SdlAudio final : public AudioBackend {
public:
    // Always a backend; `isOpen()` says whether a device was had.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void pauseAll() override;
    void resumeAll() override;
    void end() override;

    bool isOpen() const { return device != 0; }
    bool isPaused() const { return paused; }

private:
    SdlAudio() = default;
    uint32_t device = 0;  // SDL_AudioDeviceID, 0 = none
    bool subsystemStarted = false;
    bool paused = false;
};

}  // namespace engine::host
