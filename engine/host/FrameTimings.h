// FrameTimings: what --stats reports at exit: how long each frame's work took on the CPU,
// how many draw calls and vertices it sent, and the time from start-up to the end of the
// first frame. It measures nothing itself; the host's loop records each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::host {

class FrameTimings {
public:
    void setStartupMs(double ms) { startupMs = ms; }
    void record(double frameMs, uint32_t drawCalls, uint32_t vertices);
    std::size_t frameCount() const { return frames.size(); }

    // A few lines: frame count, start-up time, frame time mean / median / 95th
    // percentile / max in ms, and draw calls and vertices per frame (mean, max, last).
    std::string report() const;

private:
    struct Frame {
        double ms;
        uint32_t drawCalls;
        uint32_t vertices;
    };
    std::vector<Frame> frames;
    double startupMs = -1.0;  // negative: not measured
};

}  // namespace engine::host
