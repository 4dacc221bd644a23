// AudioEngine: the sound service as the game uses it: pause every sound, resume every
// sound, and end (release everything). The host installs a device backend (SDL audio);
// tests install a recording backend. With no backend the calls do nothing. Tests can
// also have the calls recorded by name; a running game records nothing, so that its
// background and foreground cycles do not grow a list for ever.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void end() = 0;
};

class AudioEngine {
public:
    static void pauseAll();
    static void resumeAll();
    // Releases the backend's resources; a later call reopens nothing until a backend is
    // installed again.
    static void end();

    // Replaces the backend (the old one is destroyed without `end`); null removes it.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static bool hasBackend();
    // Starts (true) or stops (false) recording the calls, with an empty log either way;
    // off at start.
    static void recordCalls(bool enabled);
    // Names of the calls made while recording ("pauseAll", "resumeAll", "end"), for tests.
    static const std::vector<std::string>& getCallLog();
    static void clearCallLog();
};

}  // namespace engine
