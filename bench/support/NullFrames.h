// Frames for the benchmarks that time a frame's CPU work: a renderer on the null backend
// (nothing reaches a GPU) that draws a 1920 × 1080 frame as one orthographic pass.
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/render/Renderer.h"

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

private:
    void begin();
    void end();

    engine::Renderer renderer;
    glm::mat4 projection;
};

}  // namespace bench
