// BoxMesh: the triangles of the character's boxes, with flat normals, UVs into the skin
// atlas and, for the body, the joints and weights each vertex moves with. Side faces are
// cut into rows where a box blends between joints, so that a bent knee or elbow stays
// closed instead of tearing. It builds geometry only; writing it is GlbWriter's part.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "tools/character/Recipe.h"
#include "tools/character/SkinAtlas.h"

namespace character {

struct MeshVertex {
    glm::vec3 position{0.0f};  // model units, bind pose
    glm::vec3 normal{0.0f};
    glm::vec2 uv{0.0f};
    std::array<uint8_t, 4> joints{};  // indices into the recipe's skeleton
    std::array<float, 4> weights{};   // sum to 1 for the body; all 0 for the head
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

// The skinned body. Fails, with `error` set, when a box's blends leave it no weight of
// its own or the mesh outgrows 16-bit indices.
std::optional<Mesh> buildBodyMesh(const Recipe& recipe, const SkinAtlas& atlas, std::string& error);

// The head, in the head joint's frame (not skinned).
std::optional<Mesh> buildHeadMesh(const Recipe& recipe, const SkinAtlas& atlas, std::string& error);

}  // namespace character
