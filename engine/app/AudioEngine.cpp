/*
 * Forwards sound calls to a replaceable backend held in one process-wide state object, created on
 * first use. The backend is owned here, and each call does nothing to the sound when none is
 * installed. An optional log of call names sits beside it.
 */
#include "engine/app/AudioEngine.h"

namespace engine {

namespace {
struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    std::vector<std::string> callLog;
    bool recording = false;

    void record(const char* call) {
        if (recording) callLog.emplace_back(call);
    }
};

// Never destroyed: the game's application object ends the audio engine from its
// destructor, which may run during static destruction.
AudioState& state() {
    static auto* s = new AudioState();
    return *s;
}
}  // namespace

void AudioEngine::pauseAll() {
    AudioState& s = state();
    // Recorded before the backend check, so the log fills even with no backend installed.
    s.record("pauseAll");
    if (s.backend) s.backend->pauseAll();
}

void AudioEngine::resumeAll() {
    AudioState& s = state();
    s.record("resumeAll");
    if (s.backend) s.backend->resumeAll();
}

void AudioEngine::end() {
    AudioState& s = state();
    s.record("end");
    if (s.backend) {
        s.backend->end();
        // Dropping the backend after its end() means a second call does not reach it again.
        s.backend.reset();
    }
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) { state().backend = std::move(backend); }

bool AudioEngine::hasBackend() { return state().backend != nullptr; }

const std::vector<std::string>& AudioEngine::getCallLog() { return state().callLog; }

void AudioEngine::clearCallLog() { state().callLog.clear(); }

void AudioEngine::recordCalls(bool enabled) {
    AudioState& s = state();
    s.recording = enabled;
    s.callLog.clear();
}

}  // namespace engine
