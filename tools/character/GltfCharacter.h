// GltfCharacter: reads the character's GLB files back the way a game would (tinygltf's
// loader, joints matched by name) and poses them: joint matrices at a time of an
// animation, the skinned body, the head hung on its joint. The preview and the tests use
// it to look at what the build wrote; it is not the game's loader.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace character {

struct LoadedJoint {
    std::string name;
    int parent = -1;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct LoadedMesh {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::uvec4> joints;  // skin slots, body only
    std::vector<glm::vec4> weights;  // body only
    std::vector<uint32_t> indices;
};

struct LoadedBody {
    std::vector<LoadedJoint> joints;     // skeleton nodes, parents first
    std::vector<int> skinJoints;         // skin slot -> index into `joints`
    std::vector<glm::mat4> inverseBinds; // per skin slot
    LoadedMesh mesh;
    int jointIndex(const std::string& name) const;
};

struct Track {
    std::vector<float> times;
    std::vector<glm::vec4> values;  // quaternion x, y, z, w or translation x, y, z
};

struct LoadedAnimation {
    std::string name;
    float duration = 0;
    std::vector<std::string> nodeNames;  // every node of the file
    // Per body joint, matched by name; empty tracks leave the joint in its rest pose.
    std::vector<Track> rotations, translations;
};

std::optional<LoadedBody> loadBody(const std::filesystem::path& path, std::string& error);
// The head's mesh in its own frame (its node transforms applied).
std::optional<LoadedMesh> loadHead(const std::filesystem::path& path, std::string& error);
std::optional<LoadedAnimation> loadAnimation(const std::filesystem::path& path, const LoadedBody& body, std::string& error);

// Model-space joint matrices of `body` at `time` of `animation` (rest pose without one).
// `nearest` takes the nearest key frame, as the game plays; otherwise frames blend linearly.
std::vector<glm::mat4> poseJoints(const LoadedBody& body, const LoadedAnimation* animation, float time, bool nearest = false);

// The body's vertices and normals moved by the joint matrices.
LoadedMesh skinBody(const LoadedBody& body, const std::vector<glm::mat4>& jointMatrices);

// `mesh` moved by `transform`.
LoadedMesh transformed(const LoadedMesh& mesh, const glm::mat4& transform);

}  // namespace character
