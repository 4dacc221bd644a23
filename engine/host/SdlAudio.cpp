#include "engine/host/SdlAudio.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine::host {

namespace {
void writeSilence(void* /*userdata*/, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<std::size_t>(length));
}
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open() {
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    // Without sound devices ALSA cannot play, and its library prints a page of errors
    // while it finds that out; the sound servers (which SDL tries first) may still work.
    // A driver already chosen (SDL_AUDIODRIVER, or the host's hint) decides on its own.
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    std::error_code ec;
    if ((!chosen || !*chosen) && !std::filesystem::exists("/dev/snd", ec)) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio,dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return audio;
    audio->subsystemStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = writeSilence;
    SDL_AudioSpec obtained{};
    audio->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audio->device != 0) SDL_PauseAudioDevice(audio->device, 0);  // opened paused
    return audio;
}

SdlAudio::~SdlAudio() { end(); }

void SdlAudio::pauseAll() {
    if (device != 0) SDL_PauseAudioDevice(device, 1);
    paused = true;
}

void SdlAudio::resumeAll() {
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    paused = false;
}

void SdlAudio::end() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
}

}  // namespace engine::host
