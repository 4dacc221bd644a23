/*
 * Stores one record per frame and does all the arithmetic when the report is asked for, so
 * recording stays cheap while memory grows with the length of the run.
 */
#include "engine/host/FrameTimings.h"

#include <algorithm>
#include <cstdio>

namespace engine::host {

void FrameTimings::record(double frameMs, uint32_t drawCalls, uint32_t vertices) {
    frames.push_back(Frame{frameMs, drawCalls, vertices});
}

std::string FrameTimings::report() const {
    char line[256];
    std::string out;
    std::snprintf(line, sizeof(line), "stats: frames %zu\n", frames.size());
    out += line;
    if (startupMs >= 0.0) {
        std::snprintf(line, sizeof(line), "stats: startup_to_first_frame_ms %.3f\n", startupMs);
        out += line;
    }
    // The means divide by the frame count and the ranks and last values need an element, so with
    // no frames the report ends here.
    if (frames.empty()) return out;

    std::vector<double> ms;
    double msSum = 0.0;
    // Summing in double keeps long runs from overflowing the 32-bit counts.
    double drawSum = 0.0;
    double vertexSum = 0.0;
    uint32_t drawMax = 0;
    uint32_t vertexMax = 0;
    for (const Frame& f : frames) {
        ms.push_back(f.ms);
        msSum += f.ms;
        drawSum += f.drawCalls;
        vertexSum += f.vertices;
        drawMax = std::max(drawMax, f.drawCalls);
        vertexMax = std::max(vertexMax, f.vertices);
    }
    std::sort(ms.begin(), ms.end());
    // Takes the element at the rank rounded down, without interpolating: with 10 frames, 0.95 * 9
    // = 8.55 picks index 8. It relies on ms being sorted and not empty.
    const auto rank = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
    const double n = static_cast<double>(frames.size());
    std::snprintf(line, sizeof(line), "stats: frame_ms mean %.3f median %.3f p95 %.3f max %.3f\n", msSum / n,
                  rank(0.5), rank(0.95), ms.back());
    out += line;
    std::snprintf(line, sizeof(line), "stats: draw_calls mean %.2f max %u last %u\n", drawSum / n, drawMax,
                  frames.back().drawCalls);
    out += line;
    std::snprintf(line, sizeof(line), "stats: vertices mean %.1f max %u last %u\n", vertexSum / n, vertexMax,
                  frames.back().vertices);
    out += line;
    return out;
}

}  // namespace engine::host
