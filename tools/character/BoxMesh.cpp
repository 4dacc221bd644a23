/*
 * Turns each box of a recipe into six rectangular grids of vertices, two triangles per cell, and
 * gathers them in one Mesh. For each face, addBox takes a frame from frameOf, the grid lines from
 * stops and the texture rectangle from the atlas, then appends vertices and indices. Body boxes
 * also pass through blendCuts, which adds rows, and through weightsAt and setWeights, which fill
 * the joint slots; head boxes skip all three. Boxes share the 16-bit index range of their mesh,
 * and the first failure drops the whole mesh.
 */
#include "tools/character/BoxMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace character {

namespace {

// A face's frame as seen from outside: outward normal, and the directions in which its
// texture's u (right) and v (down) grow.
struct FaceFrame {
    int normalAxis, normalSign;
    int rightAxis, rightSign;
    int downAxis, downSign;
};

// In each row, right crossed with up (the reverse of down) gives the outward normal. The index
// order in addBox relies on this: one flipped sign turns that face's triangles inside out and
// mirrors its texture.
FaceFrame frameOf(Face face) {
    switch (face) {
        case Face::Front: return {2, +1, 0, +1, 1, -1};
        case Face::Back: return {2, -1, 0, -1, 1, -1};
        case Face::Left: return {0, +1, 2, -1, 1, -1};
        case Face::Right: return {0, -1, 2, +1, 1, -1};
        case Face::Top: return {1, +1, 0, +1, 2, +1};
        case Face::Bottom: return {1, -1, 0, +1, 2, -1};
    }
    return {2, +1, 0, +1, 1, -1};
}

// The box's coordinates along `axis` in the order the face's direction runs.
std::vector<float> stops(const Box& box, int axis, int sign, const std::vector<float>& cuts) {
    // With y from 0 to 10, cuts at 4, 5 and 6 and sign -1, the result is 10, 6, 5, 4, 0. Cuts on
    // or outside the box's ends are left out, so the grid stays within the box.
    std::vector<float> s{box.min[axis]};
    if (axis == 1) {
        for (float c : cuts) {
            if (c > box.min.y && c < box.max.y) s.push_back(c);
        }
    }
    s.push_back(box.max[axis]);
    std::sort(s.begin(), s.end());
    // unique drops only neighbours that are equal, so it needs the sort before it. Two blends that
    // share a height would otherwise make a row of zero height.
    s.erase(std::unique(s.begin(), s.end()), s.end());
    if (sign < 0) std::reverse(s.begin(), s.end());
    return s;
}

// Heights where a body box's weights change slope: each blend's middle and ends.
std::vector<float> blendCuts(const Box& box) {
    std::vector<float> cuts;
    for (const Blend& b : box.blends) {
        cuts.push_back(b.at - b.span);
        cuts.push_back(b.at);
        cuts.push_back(b.at + b.span);
    }
    return cuts;
}

struct Influence {
    int joint;
    float weight;
};

// The box's joints at height y: each blend's joint takes half at its height, none `span`
// towards the box's own joint, all `span` beyond; the box's joint keeps the rest.
bool weightsAt(const Recipe& recipe, const Box& box, float y, std::vector<Influence>& out, std::string& error) {
    const int own = recipe.jointIndex(box.joint);
    const float ownY = recipe.joints[own].at.y;
    out.clear();
    float taken = 0.0f;
    for (const Blend& b : box.blends) {
        const int j = recipe.jointIndex(b.joint);
        // Whether the joint lies above or below the box's own joint decides the direction in which
        // its weight grows.
        const float side = recipe.joints[j].at.y > ownY ? 1.0f : -1.0f;
        // For a joint above, with the blend at 10 and a span of 2, y = 8 gives 0, y = 10 gives
        // 0.5, y = 11 gives 0.75 and y = 12 or more gives 1.
        const float w = std::clamp(0.5f + side * (y - b.at) / (2.0f * b.span), 0.0f, 1.0f);
        if (w > 0.0f) out.push_back({j, w});
        taken += w;
    }
    // The small tolerance lets rounding push the sum slightly past 1. A sum of 1 is allowed: the
    // box's own joint is then left out of the list.
    if (taken > 1.0f + 1e-6f) {
        error = "body box \"" + box.name + "\": its blends overlap and leave its joint no weight";
        return false;
    }
    if (1.0f - taken > 0.0f) out.push_back({own, 1.0f - taken});
    // setWeights writes one slot per influence and a MeshVertex has four, so a longer list must
    // stop here.
    if (out.size() > 4) {
        error = "body box \"" + box.name + "\": more than four joints move one vertex";
        return false;
    }
    return true;
}

void setWeights(MeshVertex& v, const std::vector<Influence>& influences) {
    std::vector<Influence> sorted = influences;
    // Heaviest joint first; the stable sort keeps equal weights in the order of the blends, so the
    // output is repeatable.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    float sum = 0.0f;
    for (const Influence& i : sorted) sum += i.weight;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        v.joints[k] = static_cast<uint8_t>(sorted[k].joint);
        // Dividing by the sum brings the weights back to a total of 1 after rounding in weightsAt.
        v.weights[k] = sorted[k].weight / sum;
    }
    // Unused slots: joint 0 with weight 0, as glTF asks of slots that move nothing.
    for (std::size_t k = sorted.size(); k < 4; ++k) {
        v.joints[k] = 0;
        v.weights[k] = 0.0f;
    }
}

bool addBox(const Recipe& recipe, const SkinAtlas& atlas, const Box& box, bool skinned, Mesh& mesh, std::string& error) {
    const std::vector<float> cuts = skinned ? blendCuts(box) : std::vector<float>{};
    std::vector<Influence> influences;
    for (Face face : allFaces) {
        const FaceFrame f = frameOf(face);
        const UvRect uv = atlas.uvRect(materialOf(box, face), face);
        const std::vector<float> across = stops(box, f.rightAxis, f.rightSign, cuts);
        const std::vector<float> down = stops(box, f.downAxis, f.downSign, cuts);
        const float plane = f.normalSign > 0 ? box.max[f.normalAxis] : box.min[f.normalAxis];
        glm::vec3 normal(0.0f);
        normal[f.normalAxis] = static_cast<float>(f.normalSign);

        const std::size_t first = mesh.vertices.size();
        // Checked before anything is added for this face. A mesh holds at most 65535 vertices, so
        // the highest index is 65534.
        if (first + across.size() * down.size() > std::numeric_limits<uint16_t>::max()) {
            error = "the mesh has more vertices than 16-bit indices can reach";
            return false;
        }
        for (std::size_t j = 0; j < down.size(); ++j) {
            for (std::size_t i = 0; i < across.size(); ++i) {
                MeshVertex v;
                v.position[f.normalAxis] = plane;
                v.position[f.rightAxis] = across[i];
                v.position[f.downAxis] = down[j];
                v.normal = normal;
                // Both differences carry the direction's sign, so u runs from 0 to 1 on reversed
                // axes too: from 4 to -4, x = 2 gives -2 / -8 = 0.25.
                const float u = (across[i] - across.front()) / (across.back() - across.front());
                const float w = (down[j] - down.front()) / (down.back() - down.front());
                v.uv = uv.origin + glm::vec2(u, w) * uv.size;
                if (skinned) {
                    if (!weightsAt(recipe, box, v.position.y, influences, error)) return false;
                    setWeights(v, influences);
                }
                // Faces share no vertices, since a corner needs a different normal and UV on each
                // face it touches.
                mesh.vertices.push_back(v);
            }
        }
        // Corners a (top-left), b (top-right), c (bottom-right), d (bottom-left) as seen
        // from outside: a-d-c and a-c-b turn counter-clockwise.
        const std::size_t n = across.size();
        // With two columns and first = 0, the top cell has a = 0, b = 1, d = 2, c = 3 and adds 0,
        // 2, 3, 0, 3, 1.
        for (std::size_t j = 0; j + 1 < down.size(); ++j) {
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const auto a = static_cast<uint16_t>(first + j * n + i);
                const auto b = static_cast<uint16_t>(a + 1);
                const auto d = static_cast<uint16_t>(a + n);
                const auto c = static_cast<uint16_t>(d + 1);
                mesh.indices.insert(mesh.indices.end(), {a, d, c, a, c, b});
            }
        }
    }
    return true;
}

}  // namespace

std::optional<Mesh> buildBodyMesh(const Recipe& recipe, const SkinAtlas& atlas, std::string& error) {
    Mesh mesh;
    for (const Box& box : recipe.body) {
        if (!addBox(recipe, atlas, box, true, mesh, error)) return std::nullopt;
    }
    return mesh;
}

std::optional<Mesh> buildHeadMesh(const Recipe& recipe, const SkinAtlas& atlas, std::string& error) {
    Mesh mesh;
    for (const Box& box : recipe.head) {
        if (!addBox(recipe, atlas, box, false, mesh, error)) return std::nullopt;
    }
    return mesh;
}

}  // namespace character
