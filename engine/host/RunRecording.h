// RunRecording: a run's --record file. It opens the file before the run, heads it with
// the options that replay it, writes every touch and key the dispatcher takes (at the
// frame the host is running), each frame's time, lifecycle changes and frame resizes,
// and closes it with the number of frames run. Without --record every call does nothing.
// It does not replay scripts (ScriptPlayer) or format lines (InputRecorder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/host/Cli.h"
#include "engine/host/InputRecorder.h"

namespace engine::host {

class RunRecording {
public:
    explicit RunRecording(const HostOptions& hostOptions) : options(hostOptions) {}

    // Creates the file; "" when fine (or none asked), else what went wrong.
    std::string open();
    // The loop starts with a frame of `width` × `height` pixels; input is recorded at
    // `*frameBeingRun`, which must outlive the recording.
    void start(int width, int height, const uint64_t* frameBeingRun);
    void frameTime(uint64_t frame, float seconds);
    void lifecycle(uint64_t frame, bool background);
    void resize(uint64_t frame, int width, int height);
    void endFrame();
    // Closes the file (`framesRun` noted when the loop ran); false (and one log line)
    // when it could not be written.
    bool finish(bool loopStarted, uint64_t framesRun);

private:
    void record(const EventDispatcher::QueuedInput& input);

    const HostOptions& options;
    std::unique_ptr<InputRecorder> recorder;
    const uint64_t* frame = nullptr;
};

}  // namespace engine::host
