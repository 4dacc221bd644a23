// Renderer: the frame's command queue. Nodes add commands while the scene is visited,
// camera pass by camera pass; at the end of each pass the queue is flushed to the
// backend, merging consecutive quads with the same texture, program, uniforms and blend
// into one draw call. It counts draw calls and vertices per frame for --stats.
// It does not sort by depth: commands draw in the order they were added.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/RenderBackend.h"

namespace engine {

struct QuadCommand {
    Texture2D* texture = nullptr;  // null: plain colour
    uint64_t program = 0;          // 0: default sprite program
    const std::vector<UniformValue>* uniforms = nullptr;  // must live until the flush
    BlendFunc blend;
    // Corners in world space: top-left, bottom-left, top-right, bottom-right.
    Vertex vertices[4];
};

struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t vertices = 0;
};

class Renderer {
public:
    explicit Renderer(std::unique_ptr<RenderBackend> backend);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    RenderBackend& getBackend() { return *backend; }

    void beginFrame(int widthPixels, int heightPixels, Color4F clearColor);
    void endFrame();
    const FrameStats& getLastFrameStats() const { return lastFrame; }

    // A camera pass: commands added until endPass are drawn with this view-projection;
    // nodes whose camera mask lacks `cameraFlag` are skipped by the visit.
    void beginPass(const glm::mat4& viewProjection, uint16_t cameraFlag);
    void endPass();
    uint16_t getCurrentCameraFlag() const { return currentCameraFlag; }
    const glm::mat4& getCurrentViewProjection() const { return currentViewProjection; }

    void addQuad(const QuadCommand& quad);
    // Arbitrary triangles or lines (labels, draw nodes); batched like quads when their
    // state matches.
    void addTriangles(Texture2D* texture, uint64_t program, BlendFunc blend, const Vertex* vertices,
                      std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount);
    void addLines(const Vertex* vertices, std::size_t vertexCount, float lineWidth);
    // Runs `work` at its place in the queue, after what was added before it is drawn
    // (render textures, 3D draws, state changes).
    void addCustom(std::function<void(Renderer&)> work);

    // Flushes the queued commands of the current pass to the backend.
    void flush();

private:
    std::unique_ptr<RenderBackend> backend;
    glm::mat4 currentViewProjection{1.0f};
    uint16_t currentCameraFlag = 1;
    FrameStats currentFrame;
    FrameStats lastFrame;
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
