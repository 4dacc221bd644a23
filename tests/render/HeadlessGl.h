// Shared fixture of the render tests: a small headless GLES 3 frame (64x64 by default)
// drawn by the real backend on Mesa's software renderer, with helpers to build quads
// in pixel coordinates and read pixels back. Without an EGL context a test fails (or
// skips where the run allows it, see GlRequired.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Math.h"
#include "engine/host/gl/HeadlessEglSurface.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "render/GlRequired.h"

namespace engine::test {

// An axis-aligned quad in target pixels (y up), premultiplied colour, texture corners
// (u0, v0) at the top-left and (u1, v1) at the bottom-right.
struct PixelQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Color4B colour{255, 255, 255, 255};
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float z = 0;
};

// Vertices and indices of quads in the order the renderer emits them: top-left,
// bottom-left, top-right, bottom-right; two triangles each.
struct QuadMesh {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    void add(const PixelQuad& q) {
        const auto base = static_cast<uint16_t>(vertices.size());
        auto vertex = [&](float x, float y, float u, float v) {
            Vertex out;
            out.x = x;
            out.y = y;
            out.z = q.z;
            out.r = q.colour.r;
            out.g = q.colour.g;
            out.b = q.colour.b;
            out.a = q.colour.a;
            out.u = u;
            out.v = v;
            vertices.push_back(out);
        };
        vertex(q.x0, q.y1, q.u0, q.v0);
        vertex(q.x0, q.y0, q.u0, q.v1);
        vertex(q.x1, q.y1, q.u1, q.v0);
        vertex(q.x1, q.y0, q.u1, q.v1);
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(base + i));
    }

    DrawBatch batch(const glm::mat4& viewProjection) const {
        DrawBatch b;
        b.vertices = vertices.data();
        b.vertexCount = vertices.size();
        b.indices = indices.data();
        b.indexCount = indices.size();
        b.viewProjection = viewProjection;
        return b;
    }
};

// Pixels with y up, origin at the bottom-left corner, depth -1..1 (z = 1 is nearest).
inline glm::mat4 pixelProjection(int width, int height) {
    return glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
}

inline Texture2D* makeTexture(int width, int height, const std::vector<Color4B>& texelsFromTop,
                              const SamplerSettings& sampler = {}) {
    Image image;
    image.width = width;
    image.height = height;
    for (const Color4B& c : texelsFromTop) image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b, c.a});
    Texture2D* texture = Texture2D::createWithImage(std::move(image), "test-texture");
    if (texture) texture->setSampler(sampler);
    return texture;
}

inline SamplerSettings nearest(TextureWrap s = TextureWrap::Clamp, TextureWrap t = TextureWrap::Clamp) {
    return {TextureFilter::Nearest, TextureFilter::Nearest, s, t};
}

inline ::testing::AssertionResult colourNear(Color4B actual, Color4B expected, int tolerance = 2) {
    auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
           << int(actual.a) << "), expected (" << int(expected.r) << "," << int(expected.g) << ","
           << int(expected.b) << "," << int(expected.a) << ") within " << tolerance;
}

// A headless backend with a frame of `size` pixels; null and the reason when EGL fails.
inline std::unique_ptr<Gles3Backend> makeHeadlessBackend(int width, int height, std::string* reason) {
    auto surface = HeadlessEglSurface::create(width, height, GLContextAttrs{}, reason);
    if (!surface) return nullptr;
    return Gles3Backend::create(std::move(surface), reason);
}

class HeadlessGlTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        std::string reason;
        backend = makeHeadlessBackend(kSize, kSize, &reason);
        if (!backend) PEBBLE_NO_GL("headless OpenGL ES 3", reason);
        backend->beginFrame(kSize, kSize);
    }

    void TearDown() override {
        // Textures made by a test die while their backend still lives.
        AutoreleasePool::getInstance().drain();
        backend.reset();
    }

    // Pixel at (x, y) counted from the top-left of the current target.
    Color4B pixel(int x, int y) {
        uint8_t rgba[4] = {};
        EXPECT_TRUE(backend->readPixels(x, y, 1, 1, rgba));
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    void draw(const QuadMesh& mesh, Texture2D* texture = nullptr, BlendFunc blend = {},
              uint64_t program = 0, const std::vector<UniformValue>* uniforms = nullptr,
              bool depthTest = false) {
        DrawBatch batch = mesh.batch(pixelProjection(backend->getTargetWidth(), backend->getTargetHeight()));
        batch.texture = texture;
        batch.blend = blend;
        batch.program = program;
        batch.uniforms = uniforms;
        batch.depthTest = depthTest;
        backend->draw(batch);
    }

    void drawQuad(const PixelQuad& quad, Texture2D* texture = nullptr, BlendFunc blend = {}) {
        QuadMesh mesh;
        mesh.add(quad);
        draw(mesh, texture, blend);
    }

    std::unique_ptr<Gles3Backend> backend;
};

}  // namespace engine::test
