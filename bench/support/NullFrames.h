// Frames for the benchmarks that time a frame's CPU work: a renderer on the null backend
// (nothing reaches a GPU) that draws a 1920 × 1080 frame as one orthographic pass.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>
#include <glm/mat4x4.hpp>

#include "engine/render/Renderer.h"
#include "support/AllocationCounter.h"

namespace engine {
class Node;
}

namespace bench {

class NullFrames {
public:
    static constexpr float kWidth = 1920.0f;
    static constexpr float kHeight = 1080.0f;

    NullFrames();

    const engine::FrameStats& lastFrameStats() const { return renderer.getLastFrameStats(); }

    // One frame: `root` visited in one pass.
    void draw(engine::Node& root);
    // One frame whose pass `addCommands(renderer)` fills.
    template <typename AddCommands>
    void drawWith(AddCommands addCommands) {
        begin();
        addCommands(renderer);
        end();
    }

    // Runs `frame` (which draws through these frames) once per iteration of `state`, then
    // `afterEach()` outside the count of allocations, and sets the counters draw_calls,
    // culled and allocs_per_frame per timed frame. Returns the number of timed frames
    // (at least 1, to divide by).
    template <typename Frame, typename AfterEach>
    double timeFrames(benchmark::State& state, Frame frame, AfterEach afterEach) {
        long long frameCount = 0;
        long long allocations = 0;
        uint64_t drawCalls = 0;
        uint64_t culled = 0;
        for (auto _ : state) {
            const long long before = heapAllocations();
            frame();
            allocations += heapAllocations() - before;
            ++frameCount;
            drawCalls += lastFrameStats().drawCalls;
            culled += lastFrameStats().culledCommands;
            afterEach();
        }
        const double n = frameCount > 0 ? double(frameCount) : 1.0;
        state.counters["draw_calls"] = double(drawCalls) / n;
        state.counters["culled"] = double(culled) / n;
        state.counters["allocs_per_frame"] = double(allocations) / n;
        return n;
    }
    template <typename Frame>
    double timeFrames(benchmark::State& state, Frame frame) {
        return timeFrames(state, frame, [] {});
    }

private:
    void begin();
    void end();

    engine::Renderer renderer;
    glm::mat4 projection;
};

}  // namespace bench
