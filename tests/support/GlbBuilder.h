// Small GLB files for the 3D tests, written with tinygltf's writer: nodes with rest
// poses, one mesh (skinned or moved by its node), animations. Every array goes into the
// one binary buffer through its own accessor.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/GltfReader.h"

namespace engine::test {

class GlbBuilder {
public:
    GlbBuilder() {
        model.asset.version = "2.0";
        model.buffers.emplace_back();
        model.scenes.emplace_back();
        model.defaultScene = 0;
    }

    // A node under `parent` (-1: a root of the scene); returns its index.
    int addNode(const std::string& name, int parent = -1, glm::vec3 translation = glm::vec3(0.0f),
                glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        tinygltf::Node node;
        node.name = name;
        if (translation != glm::vec3(0.0f)) node.translation = {translation.x, translation.y, translation.z};
        if (rotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) node.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
        model.nodes.push_back(node);
        const int index = int(model.nodes.size()) - 1;
        if (parent < 0) {
            model.scenes[0].nodes.push_back(index);
        } else {
            model.nodes[std::size_t(parent)].children.push_back(index);
        }
        return index;
    }

    struct Mesh {
        std::vector<float> positions;  // 3 a vertex
        std::vector<float> normals;    // 3 a vertex, optional
        std::vector<float> uvs;        // 2 a vertex, optional
        std::vector<uint8_t> joints;   // 4 a vertex, skinned meshes only
        std::vector<float> weights;    // 4 a vertex, skinned meshes only
        std::vector<uint16_t> indices;
    };

    // Puts `mesh` on node `node`; with `jointNodes` it is skinned by them, the inverse
    // bind matrices given (or identity).
    void setMesh(int node, const Mesh& mesh, const std::vector<int>& jointNodes = {},
                 std::vector<glm::mat4> inverseBind = {}) {
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] = addAccessor(mesh.positions, TINYGLTF_TYPE_VEC3);
        if (!mesh.normals.empty()) primitive.attributes["NORMAL"] = addAccessor(mesh.normals, TINYGLTF_TYPE_VEC3);
        if (!mesh.uvs.empty()) primitive.attributes["TEXCOORD_0"] = addAccessor(mesh.uvs, TINYGLTF_TYPE_VEC2);
        if (!mesh.joints.empty()) {
            primitive.attributes["JOINTS_0"] =
                addAccessor(mesh.joints, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
            primitive.attributes["WEIGHTS_0"] = addAccessor(mesh.weights, TINYGLTF_TYPE_VEC4);
        }
        primitive.indices = addAccessor(mesh.indices, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
        tinygltf::Mesh gltfMesh;
        gltfMesh.name = "mesh";
        gltfMesh.primitives.push_back(primitive);
        model.meshes.push_back(gltfMesh);
        model.nodes[std::size_t(node)].mesh = int(model.meshes.size()) - 1;
        if (!jointNodes.empty()) {
            tinygltf::Skin skin;
            skin.name = "skin";
            skin.joints = jointNodes;
            if (inverseBind.empty()) inverseBind.assign(jointNodes.size(), glm::mat4(1.0f));
            std::vector<float> flat;
            for (const glm::mat4& m : inverseBind) {
                const float* p = &m[0][0];
                flat.insert(flat.end(), p, p + 16);
            }
            skin.inverseBindMatrices = addAccessor(flat, TINYGLTF_TYPE_MAT4);
            model.skins.push_back(skin);
            model.nodes[std::size_t(node)].skin = int(model.skins.size()) - 1;
        }
    }

    struct Channel {
        int node;
        std::string path;  // "translation", "rotation", "scale"
        std::vector<float> times;
        std::vector<float> values;  // 3 or 4 a key
        std::string interpolation = "LINEAR";
    };

    void addAnimation(const std::string& name, const std::vector<Channel>& channels) {
        tinygltf::Animation animation;
        animation.name = name;
        for (const Channel& c : channels) {
            tinygltf::AnimationSampler sampler;
            sampler.input = addAccessor(c.times, TINYGLTF_TYPE_SCALAR);
            sampler.output = addAccessor(c.values, c.path == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3);
            sampler.interpolation = c.interpolation;
            animation.samplers.push_back(sampler);
            tinygltf::AnimationChannel channel;
            channel.sampler = int(animation.samplers.size()) - 1;
            channel.target_node = c.node;
            channel.target_path = c.path;
            animation.channels.push_back(channel);
        }
        model.animations.push_back(animation);
    }

    // The GLB file's bytes.
    std::string glb() const {
        tinygltf::TinyGLTF writer;
        std::ostringstream out;
        tinygltf::Model copy = model;
        writer.WriteGltfSceneToStream(&copy, out, false, true);
        return out.str();
    }

    tinygltf::Model model;

private:
    template <typename T>
    int addAccessor(const std::vector<T>& values, int type,
                    int componentType = TINYGLTF_COMPONENT_TYPE_FLOAT) {
        std::vector<unsigned char>& data = model.buffers[0].data;
        while (data.size() % 4 != 0) data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = values.size() * sizeof(T);
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        data.insert(data.end(), bytes, bytes + view.byteLength);
        model.bufferViews.push_back(view);
        tinygltf::Accessor accessor;
        accessor.bufferView = int(model.bufferViews.size()) - 1;
        accessor.componentType = componentType;
        accessor.type = type;
        const int components = type == TINYGLTF_TYPE_SCALAR ? 1
                               : type == TINYGLTF_TYPE_VEC2 ? 2
                               : type == TINYGLTF_TYPE_VEC3 ? 3
                               : type == TINYGLTF_TYPE_VEC4 ? 4
                                                             : 16;
        accessor.count = values.size() / std::size_t(components);
        if (type == TINYGLTF_TYPE_VEC3 && componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && accessor.count > 0) {
            // POSITION accessors must carry their bounds.
            accessor.minValues = {1e9, 1e9, 1e9};
            accessor.maxValues = {-1e9, -1e9, -1e9};
            for (std::size_t i = 0; i < accessor.count; ++i) {
                for (std::size_t c = 0; c < 3; ++c) {
                    const double v = double(values[i * 3 + c]);
                    accessor.minValues[c] = std::min(accessor.minValues[c], v);
                    accessor.maxValues[c] = std::max(accessor.maxValues[c], v);
                }
            }
        }
        model.accessors.push_back(accessor);
        return int(model.accessors.size()) - 1;
    }
};

// A GLB file of a JSON chunk alone (no binary chunk), for files the writer would not make.
inline std::string glbFromJson(std::string json) {
    while (json.size() % 4 != 0) json += ' ';
    auto word = [](uint32_t v) {
        std::string out(4, '\0');
        std::memcpy(out.data(), &v, 4);
        return out;
    };
    return "glTF" + word(2) + word(uint32_t(20 + json.size())) + word(uint32_t(json.size())) + "JSON" + json;
}

// A quad of side `size` centred on `centre` in the plane z = centre.z, facing +z, its
// four vertices weighted to joints (a, b) by (1 - share, share).
inline void addQuad(GlbBuilder::Mesh& mesh, glm::vec3 centre, float size, uint8_t a = 0, uint8_t b = 0,
                    float share = 0.0f) {
    const auto base = uint16_t(mesh.positions.size() / 3);
    const float h = size * 0.5f;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.positions.insert(mesh.positions.end(), {centre.x + corners[i][0], centre.y + corners[i][1], centre.z});
        mesh.normals.insert(mesh.normals.end(), {0.0f, 0.0f, 1.0f});
        mesh.uvs.insert(mesh.uvs.end(), {uvs[i][0], uvs[i][1]});
        mesh.joints.insert(mesh.joints.end(), {a, b, 0, 0});
        mesh.weights.insert(mesh.weights.end(), {1.0f - share, share, 0.0f, 0.0f});
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(uint16_t(base + i));
}

}  // namespace engine::test

namespace engine::test {

// A figure of two joints: "HIP" at the origin and "HEAD" 10 units above it (its child),
// under a root node "root", skinning a mesh on node "body": a quad of side 4 at (0, 5)
// on HIP, one at (0, 12) on HEAD, and a quad of side 2 at (2, 10) weighted half to each.
inline GlbBuilder twoJointFigure() {
    GlbBuilder b;
    const int root = b.addNode("root");
    const int hip = b.addNode("HIP", root);
    const int head = b.addNode("HEAD", hip, glm::vec3(0.0f, 10.0f, 0.0f));
    const int body = b.addNode("body");
    GlbBuilder::Mesh mesh;
    addQuad(mesh, glm::vec3(0.0f, 5.0f, 0.0f), 4.0f, 0, 0, 0.0f);
    addQuad(mesh, glm::vec3(0.0f, 12.0f, 0.0f), 4.0f, 1, 1, 0.0f);
    addQuad(mesh, glm::vec3(2.0f, 10.0f, 0.0f), 2.0f, 0, 1, 0.5f);
    glm::mat4 headInverse(1.0f);
    headInverse[3] = glm::vec4(0.0f, -10.0f, 0.0f, 1.0f);
    b.setMesh(body, mesh, {hip, head}, {glm::mat4(1.0f), headInverse});
    return b;
}

// Rotation of `degrees` about z as a quaternion's four values x, y, z, w.
inline std::vector<float> zRotation(float degrees) {
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
    return {q.x, q.y, q.z, q.w};
}

}  // namespace engine::test
