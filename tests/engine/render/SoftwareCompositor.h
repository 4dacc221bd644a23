// Test support: a tiny software rasteriser that turns triangles into a picture the way
// the GPU does for the renderer's flat-coloured quads, so that tests can tell whether a
// batched recording draws exactly what drawing every command in order would. A pixel
// takes a triangle when its centre is inside (a centre on an edge goes to one side of
// the edge only, as on the GPU), with the colour of the triangle's first vertex times a
// tint per texture, blended premultiplied source-over. It does not sample textures.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RecordingBackend.h"
#include "engine/render/Renderer.h"

namespace enginetest {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

class SoftwareCompositor {
public:
    SoftwareCompositor(int widthPixels, int heightPixels)
        : width(widthPixels), height(heightPixels), pixels(std::size_t(widthPixels) * heightPixels) {}

    // What a texture multiplies its vertices' colour by (white when not set).
    void setTint(const engine::Texture2D* texture, Rgba tint) { tints[texture] = tint; }

    void drawTriangles(const engine::Vertex* vertices, const uint16_t* indices, std::size_t indexCount,
                       const glm::mat4& viewProjection, const engine::Texture2D* texture) {
        for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
            drawTriangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], viewProjection,
                         texture);
        }
    }

    void drawQuad(const engine::QuadCommand& quad, const glm::mat4& viewProjection) {
        static constexpr uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
        drawTriangles(quad.vertices, kIndices, 6, viewProjection, quad.texture);
    }

    void drawRecording(const RecordingBackend& backend) {
        for (const RecordedDraw& d : backend.draws) {
            drawTriangles(d.vertices.data(), d.indices.data(), d.indices.size(), d.viewProjection, d.texture);
        }
    }

    const std::vector<Rgba>& getPixels() const { return pixels; }
    // Pixels that anything was drawn on.
    std::size_t coveredPixels() const {
        std::size_t covered = 0;
        for (const Rgba& p : pixels) covered += p.a > 0.0f ? 1 : 0;
        return covered;
    }

private:
    struct Point {
        double x, y;
    };

    Point toWindow(const engine::Vertex& v, const glm::mat4& m) const {
        const glm::vec4 clip = m * glm::vec4(v.x, v.y, v.z, 1.0f);
        return {(clip.x / clip.w + 1.0) * 0.5 * width, (clip.y / clip.w + 1.0) * 0.5 * height};
    }

    // Edge v0→v1 of a counter-clockwise triangle: positive on the inside. A centre on the
    // edge counts for left edges and horizontal top edges only, so that of two triangles
    // sharing an edge (walked in opposite directions) exactly one takes it.
    static bool inside(Point v0, Point v1, Point p) {
        const double e = (v1.x - v0.x) * (p.y - v0.y) - (v1.y - v0.y) * (p.x - v0.x);
        if (e != 0.0) return e > 0.0;
        const double dy = v1.y - v0.y;
        return dy < 0.0 || (dy == 0.0 && v1.x < v0.x);
    }

    void drawTriangle(const engine::Vertex& va, const engine::Vertex& vb, const engine::Vertex& vc,
                      const glm::mat4& m, const engine::Texture2D* texture) {
        Point a = toWindow(va, m);
        Point b = toWindow(vb, m);
        Point c = toWindow(vc, m);
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0.0) return;
        if (area < 0.0) std::swap(b, c);
        Rgba tint{1, 1, 1, 1};
        if (auto found = tints.find(texture); found != tints.end()) tint = found->second;
        const Rgba source{va.r / 255.0f * tint.r, va.g / 255.0f * tint.g, va.b / 255.0f * tint.b,
                          va.a / 255.0f * tint.a};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Point p{x + 0.5, y + 0.5};
                if (!inside(a, b, p) || !inside(b, c, p) || !inside(c, a, p)) continue;
                Rgba& d = pixels[std::size_t(y) * width + x];
                const float keep = 1.0f - source.a;
                d = {source.r + d.r * keep, source.g + d.g * keep, source.b + d.b * keep, source.a + d.a * keep};
            }
        }
    }

    int width;
    int height;
    std::vector<Rgba> pixels;
    std::map<const engine::Texture2D*, Rgba> tints;
};

}  // namespace enginetest
