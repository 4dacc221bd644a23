/*
 * Fills triangles by brute force: each one is projected with a plain scale and offset, dropped if
 * its signed area shows its back, given a single shade, and tested pixel by pixel with barycentric
 * weights. The picture and the depth buffer have the same size and row order, so one x and y
 * address both. Depth stays from one draw() to the next, which lets separate meshes hide each
 * other in whatever order they come. line() neither reads nor writes depth, so it covers what is
 * already there and a later mesh covers it.
 */
#include "tools/character/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace character {

// Larger z is nearer, so depth starts at the lowest float and the first finite fragment at a pixel
// wins. The width is widened before the product, which keeps the multiplication out of int.
Canvas::Canvas(int width, int height, std::array<uint8_t, 4> background)
    : image(width, height), depth(static_cast<std::size_t>(width) * height, std::numeric_limits<float>::lowest()) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) std::copy(background.begin(), background.end(), image.at(x, y));
    }
}

void Canvas::line(int y, int x0, int x1, std::array<uint8_t, 4> colour) {
    if (y < 0 || y >= image.height) return;
    for (int x = std::max(0, x0); x <= std::min(image.width - 1, x1); ++x) std::copy(colour.begin(), colour.end(), image.at(x, y));
}

void Canvas::draw(const LoadedMesh& mesh, const pack::PixelImage& texture, glm::vec2 origin, float pixelsPerUnit) {
    const glm::vec3 light = glm::normalize(glm::vec3(-0.35f, 0.8f, 0.6f));
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        glm::vec2 s[3];
        float z[3];
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& p = mesh.positions[idx[k]];
            s[k] = origin + glm::vec2(p.x, -p.y) * pixelsPerUnit;
            z[k] = p.z;
        }
        // In picture rows (y down) a face turned towards the viewer runs clockwise.
        const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
        // With origin (0, 10) and scale 10, the corners (0,0), (1,0), (0,1) land on (0,10),
        // (10,10), (0,0) and give an area of -100, which is kept; swapping two corners gives +100.
        // Skipping zero as well keeps the division by area below defined.
        if (area >= 0.0f) continue;
        const glm::vec3 n = glm::normalize(mesh.normals[idx[0]] + mesh.normals[idx[1]] + mesh.normals[idx[2]]);
        const float shade = 0.62f + 0.38f * std::max(0.0f, glm::dot(n, light));
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        const int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        const int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                float w[3];
                for (int k = 0; k < 3; ++k) {
                    const glm::vec2& a = s[(k + 1) % 3];
                    const glm::vec2& b = s[(k + 2) % 3];
                    // Each weight is the signed area opposite corner k over the whole area; both
                    // are negative inside, so the quotient is positive. In the example above the
                    // pixel centre (2.5, 6.5) gets 0.4, 0.25 and 0.35, which add up to 1.
                    w[k] = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / area;
                }
                // A weight of exactly zero counts as inside, so two triangles that share an edge
                // leave no gap along it.
                if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
                const float d = w[0] * z[0] + w[1] * z[1] + w[2] * z[2];
                float& stored = depth[static_cast<std::size_t>(y) * image.width + x];
                if (d <= stored) continue;
                stored = d;
                const glm::vec2 uv = w[0] * mesh.uvs[idx[0]] + w[1] * mesh.uvs[idx[1]] + w[2] * mesh.uvs[idx[2]];
                // A coordinate of 1 would give the index one past the last texel: 1.0 * 64 is 64,
                // clamped to 63.
                const int tx = std::clamp(static_cast<int>(uv.x * texture.width), 0, texture.width - 1);
                const int ty = std::clamp(static_cast<int>(uv.y * texture.height), 0, texture.height - 1);
                const uint8_t* texel = texture.at(tx, ty);
                uint8_t* out = image.at(x, y);
                for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::min(255.0f, texel[c] * shade));
                out[3] = 255;
            }
        }
    }
}

}  // namespace character
