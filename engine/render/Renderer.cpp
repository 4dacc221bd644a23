#include "engine/render/Renderer.h"

#include <cassert>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/BackendResources.h"
#include "engine/render/null/NullBackend.h"

namespace engine {

namespace {

// Index arithmetic of one batch is 16-bit.
constexpr std::size_t kMaxBatchVertices = 65536;

// Live renderers, oldest first. A destroyed texture's handle goes back to the renderer
// that uploaded it (newest first when handles of two backends coincide), or else to the
// newest renderer's backend (render targets are made by the backend directly).
// Never destroyed: textures released during static destruction still reach it.
std::vector<Renderer*>& liveRenderers() {
    static auto* renderers = new std::vector<Renderer*>();
    return *renderers;
}

}  // namespace

struct Renderer::Impl {
    // One draw-call-to-be: a run of consecutive commands with the same state, as ranges of
    // the shared vertex and index arrays (offsets, so that growing the arrays is safe).
    struct Batch {
        DrawBatch::Primitive primitive = DrawBatch::Primitive::Triangles;
        float lineWidth = 1.0f;
        Texture2D* texture = nullptr;
        uint64_t program = 0;
        const std::vector<UniformValue>* uniforms = nullptr;
        BlendFunc blend;
        std::size_t firstVertex = 0;
        std::size_t vertexCount = 0;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
    };

    // Cleared after every flush but never shrunk: a steady frame allocates nothing.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;

    // Textures this renderer's backend uploaded, by handle, so that their handles can be
    // given back (and reset) when the renderer goes away before them.
    std::unordered_map<uint64_t, Texture2D*> uploaded;

    // The batch to append `vertexCount` vertices of this state to, opening a new one when
    // the state differs or the batch is full.
    Batch& batchFor(DrawBatch::Primitive primitive, float lineWidth, Texture2D* texture, uint64_t program,
                    const std::vector<UniformValue>* uniforms, BlendFunc blend, std::size_t vertexCount) {
        if (!batches.empty()) {
            Batch& last = batches.back();
            if (last.primitive == primitive && last.lineWidth == lineWidth && last.texture == texture &&
                last.program == program && last.uniforms == uniforms && last.blend == blend &&
                last.vertexCount + vertexCount <= kMaxBatchVertices) {
                return last;
            }
        }
        Batch& b = batches.emplace_back();
        b.primitive = primitive;
        b.lineWidth = lineWidth;
        b.texture = texture;
        b.program = program;
        b.uniforms = uniforms;
        b.blend = blend;
        b.firstVertex = vertices.size();
        b.firstIndex = indices.size();
        return b;
    }
};

Renderer::Renderer(std::unique_ptr<RenderBackend> backendIn) : backend(std::move(backendIn)), impl(std::make_unique<Impl>()) {
    assert(backend != nullptr && "Renderer needs a backend");
    if (!backend) {
        androidLog(LogPriority::Error, "engine", "Renderer: no backend given; drawing nothing");
        backend = std::make_unique<NullBackend>();
    }
    liveRenderers().push_back(this);
    Texture2D::setReleaseHook([](uint64_t handle) {
        std::vector<Renderer*>& renderers = liveRenderers();
        if (renderers.empty()) return;
        for (auto it = renderers.rbegin(); it != renderers.rend(); ++it) {
            Renderer* r = *it;
            if (r->impl->uploaded.erase(handle) != 0) {
                r->backend->releaseTexture(handle);
                return;
            }
        }
        renderers.back()->backend->releaseTexture(handle);
    });
}

Renderer::~Renderer() {
    // Textures outlive the renderer in the caches: free their GPU copies now and forget
    // the handles, so that a later renderer uploads them again.
    for (auto& [handle, texture] : impl->uploaded) {
        backend->releaseTexture(handle);
        texture->setBackendHandle(0);
    }
    impl->uploaded.clear();
    // Programs and render targets made by this backend forget their handles.
    forgetBackendResources(*backend);
    std::vector<Renderer*>& renderers = liveRenderers();
    std::erase(renderers, this);
    if (renderers.empty()) Texture2D::setReleaseHook(nullptr);
}

void Renderer::beginFrame(int widthPixels, int heightPixels, Color4F clearColor) {
    impl->vertices.clear();
    impl->indices.clear();
    impl->batches.clear();
    currentFrame = FrameStats{};
    backend->beginFrame(widthPixels, heightPixels);
    backend->bindTarget(0);
    backend->clear(clearColor, true, true);
}

void Renderer::endFrame() {
    flush();
    backend->endFrame();
    lastFrame = currentFrame;
}

void Renderer::beginPass(const glm::mat4& viewProjection, uint16_t cameraFlag) {
    // What was queued belongs to the previous pass and its view-projection.
    flush();
    currentViewProjection = viewProjection;
    currentCameraFlag = cameraFlag;
}

void Renderer::endPass() { flush(); }

void Renderer::addQuad(const QuadCommand& quad) {
    Impl::Batch& b = impl->batchFor(DrawBatch::Primitive::Triangles, 1.0f, quad.texture, quad.program,
                                    quad.uniforms, quad.blend, 4);
    const auto base = static_cast<uint16_t>(b.vertexCount);
    impl->vertices.insert(impl->vertices.end(), quad.vertices, quad.vertices + 4);
    // Corners are top-left, bottom-left, top-right, bottom-right: two counter-clockwise
    // triangles.
    const uint16_t quadIndices[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                     static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                     static_cast<uint16_t>(base + 3)};
    impl->indices.insert(impl->indices.end(), quadIndices, quadIndices + 6);
    b.vertexCount += 4;
    b.indexCount += 6;
}

void Renderer::addTriangles(Texture2D* texture, uint64_t program, BlendFunc blend, const Vertex* vertices,
                            std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount) {
    if (vertexCount == 0 || indexCount == 0) return;
    if (vertices == nullptr || indices == nullptr || vertexCount > kMaxBatchVertices || indexCount % 3 != 0) {
        assert(false && "addTriangles: bad geometry");
        androidLog(LogPriority::Error, "engine", "Renderer: triangles with bad geometry were dropped");
        return;
    }
    for (std::size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            assert(false && "addTriangles: index out of range");
            androidLog(LogPriority::Error, "engine", "Renderer: triangles with an index out of range were dropped");
            return;
        }
    }
    Impl::Batch& b = impl->batchFor(DrawBatch::Primitive::Triangles, 1.0f, texture, program, nullptr, blend,
                                    vertexCount);
    const std::size_t base = b.vertexCount;
    impl->vertices.insert(impl->vertices.end(), vertices, vertices + vertexCount);
    for (std::size_t i = 0; i < indexCount; ++i) impl->indices.push_back(static_cast<uint16_t>(base + indices[i]));
    b.vertexCount += vertexCount;
    b.indexCount += indexCount;
}

void Renderer::addLines(const Vertex* vertices, std::size_t vertexCount, float lineWidth) {
    assert(vertexCount % 2 == 0 && "addLines takes pairs of vertices");
    vertexCount -= vertexCount % 2;
    if (vertices == nullptr || vertexCount == 0) return;
    if (vertexCount > kMaxBatchVertices) {
        assert(false && "addLines: too many vertices");
        androidLog(LogPriority::Error, "engine", "Renderer: too many line vertices; dropped");
        return;
    }
    Impl::Batch& b = impl->batchFor(DrawBatch::Primitive::Lines, lineWidth, nullptr, 0, nullptr,
                                    BlendFunc::premultiplied(), vertexCount);
    const std::size_t base = b.vertexCount;
    impl->vertices.insert(impl->vertices.end(), vertices, vertices + vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) impl->indices.push_back(static_cast<uint16_t>(base + i));
    b.vertexCount += vertexCount;
    b.indexCount += vertexCount;
}

void Renderer::addCustom(std::function<void(Renderer&)> work) {
    if (!work) return;
    // Everything queued before it reaches the backend first; the work may queue and flush
    // commands of its own (render targets do).
    flush();
    work(*this);
}

void Renderer::flush() {
    if (impl->batches.empty()) return;
    for (const Impl::Batch& b : impl->batches) {
        DrawBatch draw;
        draw.vertices = impl->vertices.data() + b.firstVertex;
        draw.vertexCount = b.vertexCount;
        draw.indices = impl->indices.data() + b.firstIndex;
        draw.indexCount = b.indexCount;
        draw.primitive = b.primitive;
        draw.lineWidth = b.lineWidth;
        draw.texture = b.texture;
        draw.program = b.program;
        draw.uniforms = b.uniforms;
        draw.blend = b.blend;
        draw.viewProjection = currentViewProjection;
        if (b.texture != nullptr) {
            const uint64_t before = b.texture->getBackendHandle();
            backend->prepareTexture(*b.texture);
            const uint64_t after = b.texture->getBackendHandle();
            if (before == 0 && after != 0) impl->uploaded[after] = b.texture;
        }
        backend->draw(draw);
        ++currentFrame.drawCalls;
        currentFrame.vertices += static_cast<uint32_t>(b.vertexCount);
    }
    impl->vertices.clear();
    impl->indices.clear();
    impl->batches.clear();
}

}  // namespace engine
