// ModelData: a skinned model as read from a GLB file, shared by every model node that
// shows it. It holds the node hierarchy of the file's default scene (parents before
// children, each with its name and rest pose), the meshes' triangles in one vertex and
// index array, and the skins whose joints move them; a mesh without a skin is moved by
// its own node as if it were its one joint. It uploads itself to each backend that draws
// it, once. Loading checks every count and range and gives null with one log line naming
// the file, never a crash. It does not animate or draw: Sprite3D does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/BackendResources.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// A node of the hierarchy in its rest pose.
struct ModelNode {
    std::string name;
    int parent = -1;  // index of a node before this one, or -1 for a root
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// Joints of one skin: node indices and their inverse bind matrices (bind ← node space).
struct ModelSkin {
    std::vector<int> joints;
    std::vector<glm::mat4> inverseBind;
};

// A run of triangles moved by one skin.
struct ModelPart {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    int skin = 0;
};

class ModelData : private BackendResourceHolder {
public:
    // Limits on what a file may hold.
    static constexpr std::size_t kMaxNodes = 1024;
    static constexpr std::size_t kMaxVertices = 1u << 20;
    static constexpr std::size_t kMaxIndices = 3u << 20;

    // The model of the resource file `path`, read once and shared; null (and one log line
    // naming the file, the first time) when it is missing or malformed.
    static std::shared_ptr<const ModelData> load(std::string_view path);
    // A model from GLB bytes, not cached; `nameForLog` names it in the log line.
    static std::shared_ptr<const ModelData> loadFromMemory(const uint8_t* data, std::size_t size,
                                                           std::string_view nameForLog);
    // Forgets every cached model and failure (models in use stay alive with their users).
    static void clearCache();

    ~ModelData() override;

    const std::string& getPath() const { return path; }
    const std::vector<ModelNode>& getNodes() const { return nodes; }
    const std::vector<ModelSkin>& getSkins() const { return skins; }
    const std::vector<ModelPart>& getParts() const { return parts; }
    const std::vector<MeshVertex>& getVertices() const { return vertices; }
    const std::vector<uint32_t>& getIndices() const { return indices; }
    // Index of the first node of this name, or -1.
    int findNode(std::string_view name) const;

    // The mesh in `backend`, uploaded on first use; 0 when it cannot be.
    uint64_t getMeshHandle(RenderBackend& backend) const;

    ModelData();  // empty; filled by the loader

private:
    friend struct ModelLoader;
    void forgetBackend(const RenderBackend& backend) override;

    std::string path;
    std::vector<ModelNode> nodes;
    std::vector<ModelSkin> skins;
    std::vector<ModelPart> parts;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    struct Uploaded {
        RenderBackend* backend;
        uint64_t handle;  // 0: could not be uploaded there (not tried again)
    };
    mutable std::vector<Uploaded> uploaded;
};

}  // namespace engine
