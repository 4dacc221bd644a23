// FrameOutputs: the screenshots and tree dumps a run writes after given frames, from the
// command line (--screenshot, --dump-tree) and from the script's lines. A screenshot is
// taken when its frame is presented, a dump after its frame has run; a script's output
// is written at its real path inside the working directory, and one that would leave it
// is refused. Any output that could not be written fails the run. It does not step
// frames or decide when a frame is presented.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/host/Cli.h"
#include "engine/host/ScriptPlayer.h"

namespace engine {
class Gles3Backend;
}

namespace engine::host {

class FrameOutputs {
public:
    explicit FrameOutputs(const HostOptions& hostOptions) : options(hostOptions) {}

    // Before `frame` runs: the screenshots due when it is presented.
    void scheduleScreenshots(uint64_t frame, const std::vector<std::string>& fromScript);
    // The frame is presented: writes the screenshots due from its pixels.
    void takeScreenshots(Gles3Backend& backend);
    // Milliseconds spent writing this frame's screenshots (not the frame's own work).
    double getScreenshotMs() const { return screenshotMs; }
    // After `frame` has run: a word for each screenshot the frame did not give
    // (`drawsPixels` false: the null backend), then the tree dumps due.
    void writeAfterFrame(uint64_t frame, const std::vector<std::string>& dumpsFromScript, bool drawsPixels);
    // At the end of a run of `framesRun` frames: a word for each output still due.
    void warnUnwritten(uint64_t framesRun, const ScriptPlayer* script) const;

    // True when an output was refused or could not be written.
    bool hasFailed() const { return failed; }

private:
    // An output due after a frame: the name it was asked for (for messages) and the path
    // it is written to.
    struct ScheduledOutput {
        std::string name;
        std::string path;
    };
    // The options' outputs of this frame and the script's, placed.
    std::vector<ScheduledOutput> due(const std::vector<FileAtFrame>& fromOptions, uint64_t frame,
                                     const std::vector<std::string>& fromScript);

    const HostOptions& options;
    std::vector<ScheduledOutput> pendingScreenshots;  // written when this frame is presented
    double screenshotMs = 0.0;
    bool failed = false;
};

}  // namespace engine::host
