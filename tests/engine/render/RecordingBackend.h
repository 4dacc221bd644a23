// Test backend: the null backend that also keeps a copy of every draw it was asked for,
// so that tests can look at batches, vertices and their order. Tests may append their own
// markers to `events` (for ordering against custom commands).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/null/NullBackend.h"

namespace enginetest {

struct RecordedDraw {
    std::vector<engine::Vertex> vertices;
    std::vector<uint16_t> indices;
    engine::DrawBatch::Primitive primitive = engine::DrawBatch::Primitive::Triangles;
    float lineWidth = 1.0f;
    engine::Texture2D* texture = nullptr;
    uint64_t program = 0;
    const std::vector<engine::UniformValue>* uniforms = nullptr;
    engine::BlendFunc blend;
    glm::mat4 viewProjection{1.0f};
    uint64_t target = 0;  // bound when drawn; 0: the frame
};

class RecordingBackend : public engine::NullBackend {
public:
    void draw(const engine::DrawBatch& batch) override {
        NullBackend::draw(batch);
        RecordedDraw d;
        d.vertices.assign(batch.vertices, batch.vertices + batch.vertexCount);
        d.indices.assign(batch.indices, batch.indices + batch.indexCount);
        d.primitive = batch.primitive;
        d.lineWidth = batch.lineWidth;
        d.texture = batch.texture;
        d.program = batch.program;
        d.uniforms = batch.uniforms;
        d.blend = batch.blend;
        d.viewProjection = batch.viewProjection;
        d.target = getCurrentTarget();
        draws.push_back(std::move(d));
        events.push_back("draw");
    }

    std::vector<RecordedDraw> draws;
    std::vector<std::string> events;
};

// A renderer over a recording backend, with the backend at hand.
struct RecordingRenderer {
    RecordingRenderer() {
        auto owned = std::make_unique<RecordingBackend>();
        backend = owned.get();
        renderer = std::make_unique<engine::Renderer>(std::move(owned));
    }
    RecordingBackend* backend = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace enginetest
