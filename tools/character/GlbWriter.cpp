/*
 * Builds a tinygltf model in memory for a body, a head or an animation and saves it as one binary
 * file. BufferBuilder packs the number arrays into the model's single buffer and hands back
 * accessor indices, which meshes, skins and animation samplers then refer to. glTF links its parts
 * by position in lists, so the order in which nodes, materials and skins are added matters. The
 * body puts its mesh node before the joints, while an animation file starts with the joints, which
 * shifts their node numbers by one between the two.
 */
#include "tools/character/GlbWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "tools/character/TinyGltf.h"

namespace character {

namespace {

constexpr const char* generatorName = "pebble-character";

// Appends typed arrays to the model's one buffer, each in its own 4-byte-aligned buffer
// view, and describes them with accessors.
class BufferBuilder {
public:
    // The buffer is created only once, so a second builder on the same model carries on where the
    // first stopped. writeBody does this for the inverse bind matrices after addMesh has stored
    // the geometry.
    explicit BufferBuilder(tinygltf::Model& m) : model(m) {
        if (model.buffers.empty()) model.buffers.emplace_back();
    }

    // Takes the total size in bytes and the number of elements separately, and returns the new
    // accessor's index. A target of 0 is passed for data that is neither vertex attributes nor
    // indices, such as keyframes and bind matrices.
    int add(const void* data, std::size_t bytes, std::size_t count, int componentType, int type, int target,
            std::vector<double> minValues = {}, std::vector<double> maxValues = {}) {
        // Padding comes before the offset is taken: if the buffer ends at byte 6, two zeros are
        // added and the new view starts at 8. The padding belongs to no view.
        std::vector<unsigned char>& buffer = model.buffers[0].data;
        while (buffer.size() % 4 != 0) buffer.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buffer.size();
        view.byteLength = bytes;
        view.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), p, p + bytes);
        model.bufferViews.push_back(view);

        tinygltf::Accessor accessor;
        accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
        accessor.byteOffset = 0;
        accessor.componentType = componentType;
        accessor.count = count;
        accessor.type = type;
        accessor.minValues = std::move(minValues);
        accessor.maxValues = std::move(maxValues);
        model.accessors.push_back(accessor);
        return static_cast<int>(model.accessors.size()) - 1;
    }

    // Floats with `components` per element, with their per-component bounds when asked.
    int addFloats(const std::vector<float>& values, int components, int type, int target, bool bounds) {
        // The array must hold whole elements; a remainder would be stored but not counted.
        const std::size_t count = values.size() / components;
        std::vector<double> lo, hi;
        if (bounds) {
            // Starting from the opposite extremes makes the first value of each component replace
            // both bounds.
            lo.assign(components, std::numeric_limits<double>::max());
            hi.assign(components, std::numeric_limits<double>::lowest());
            for (std::size_t i = 0; i < values.size(); ++i) {
                // The remainder picks the component: in a list of 3-vectors, value 4 is the y of
                // the second element.
                lo[i % components] = std::min<double>(lo[i % components], values[i]);
                hi[i % components] = std::max<double>(hi[i % components], values[i]);
            }
        }
        return add(values.data(), values.size() * sizeof(float), count, TINYGLTF_COMPONENT_TYPE_FLOAT, type, target,
                   std::move(lo), std::move(hi));
    }

private:
    tinygltf::Model& model;
};

tinygltf::Model newModel() {
    tinygltf::Model model;
    // glTF requires the asset version in every file.
    model.asset.version = "2.0";
    model.asset.generator = generatorName;
    return model;
}

// The skeleton's joints as nodes from `firstNode` on, with their bind translations.
void addJointNodes(const Recipe& recipe, tinygltf::Model& model) {
    // Joint j becomes node first + j. This is 1 + j in the body, where the mesh node comes first,
    // and j in an animation file.
    const int first = static_cast<int>(model.nodes.size());
    for (std::size_t j = 0; j < recipe.joints.size(); ++j) {
        tinygltf::Node node;
        node.name = recipe.joints[j].name;
        const glm::vec3 t = localBindTranslation(recipe, static_cast<int>(j));
        // A missing translation means zero in glTF, so a zero one is left out.
        if (t != glm::vec3(0.0f)) node.translation = {t.x, t.y, t.z};
        model.nodes.push_back(node);
    }
    // A second pass, after all the nodes exist, so a joint may be listed before its parent. Joint
    // 0 is skipped as the root; every other joint must name a parent found in the recipe, because
    // the index is used unchecked.
    for (std::size_t j = 1; j < recipe.joints.size(); ++j) {
        const int parent = recipe.jointIndex(recipe.joints[j].parent);
        model.nodes[first + parent].children.push_back(first + static_cast<int>(j));
    }
}

// One plain material: the game supplies the texture.
void addMaterial(tinygltf::Model& model) {
    tinygltf::Material material;
    material.name = "skin";
    // glTF's default metallic factor is 1, so it has to be set for the surface not to look like
    // metal.
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 1.0;
    model.materials.push_back(material);
}

// Splits the vertices into one tightly packed array per attribute and returns the mesh's index.
// The primitive uses material 0, so addMaterial has to run for the same model.
int addMesh(tinygltf::Model& model, const Mesh& mesh, const std::string& name, bool skinned) {
    BufferBuilder buffers(model);
    std::vector<float> positions, normals, uvs, weights;
    std::vector<uint8_t> joints;
    for (const MeshVertex& v : mesh.vertices) {
        positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
        normals.insert(normals.end(), {v.normal.x, v.normal.y, v.normal.z});
        uvs.insert(uvs.end(), {v.uv.x, v.uv.y});
        joints.insert(joints.end(), v.joints.begin(), v.joints.end());
        weights.insert(weights.end(), v.weights.begin(), v.weights.end());
    }
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = 0;
    // Only positions ask for bounds here, as glTF requires minimum and maximum values on the
    // POSITION accessor.
    primitive.attributes["POSITION"] = buffers.addFloats(positions, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    primitive.attributes["NORMAL"] = buffers.addFloats(normals, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    primitive.attributes["TEXCOORD_0"] = buffers.addFloats(uvs, 2, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    if (skinned) {
        // Four one-byte joint indices make one element, so the byte size is four times the count:
        // 24 vertices take 96 bytes.
        primitive.attributes["JOINTS_0"] = buffers.add(joints.data(), joints.size(), mesh.vertices.size(),
                                                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4,
                                                       TINYGLTF_TARGET_ARRAY_BUFFER);
        primitive.attributes["WEIGHTS_0"] = buffers.addFloats(weights, 4, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    }
    primitive.indices = buffers.add(mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t), mesh.indices.size(),
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                    TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    tinygltf::Mesh m;
    m.name = name;
    m.primitives.push_back(primitive);
    model.meshes.push_back(m);
    return static_cast<int>(model.meshes.size()) - 1;
}

bool save(tinygltf::Model& model, const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = path.parent_path().string() + ": cannot be created (" + ec.message() + ")";
        return false;
    }
    // The four flags mean: images not embedded, buffers embedded, no pretty printing, binary
    // output. Embedding the buffers keeps the geometry inside the one GLB.
    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToFile(&model, path.string(), false, true, false, true)) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

bool writeBody(const Recipe& recipe, const Mesh& mesh, const std::string& meshName, const std::filesystem::path& path,
               std::string& error) {
    tinygltf::Model model = newModel();
    addMaterial(model);
    const int meshIndex = addMesh(model, mesh, meshName, true);

    // Node 0 draws the mesh; the joints follow. A skinned mesh ignores its node's transform.
    tinygltf::Node meshNode;
    meshNode.name = meshName;
    meshNode.mesh = meshIndex;
    // Refers to the skin by its future index; the skin itself is added further down, before
    // saving.
    meshNode.skin = 0;
    model.nodes.push_back(meshNode);
    addJointNodes(recipe, model);

    // Bind pose: every joint unrotated at its recipe position, so the inverse bind matrix
    // only moves the joint back to the origin.
    std::vector<float> inverseBinds;
    for (const Joint& j : recipe.joints) {
        // For a joint at (0, 12, 0) the matrix moves by (0, -12, 0), so a vertex at height 15 lies
        // at height 3 in the joint's frame.
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), -j.at);
        // glm and glTF both store matrices column by column, so the 16 floats can be copied as
        // they are.
        inverseBinds.insert(inverseBinds.end(), glm::value_ptr(m), glm::value_ptr(m) + 16);
    }
    tinygltf::Skin skin;
    skin.name = "skeleton";
    // Node 1 is the recipe's joint 0, the root.
    skin.skeleton = 1;
    // Skin slot j is recipe joint j, which lets the joint indices in the vertices be used
    // unchanged. The inverse bind matrices above follow the same order.
    for (std::size_t j = 0; j < recipe.joints.size(); ++j) skin.joints.push_back(1 + static_cast<int>(j));
    skin.inverseBindMatrices = BufferBuilder(model).addFloats(inverseBinds, 16, TINYGLTF_TYPE_MAT4, 0, false);
    model.skins.push_back(skin);

    tinygltf::Scene scene;
    scene.name = meshName;
    // The mesh node and the root joint are the scene's roots; the other joints are reached as
    // children.
    scene.nodes = {0, 1};
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    return save(model, path, error);
}

bool writeHead(const Mesh& mesh, const std::string& meshName, const std::filesystem::path& path, std::string& error) {
    tinygltf::Model model = newModel();
    addMaterial(model);
    tinygltf::Node node;
    node.name = meshName;
    node.mesh = addMesh(model, mesh, meshName, false);
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.name = meshName;
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    return save(model, path, error);
}

// The file holds joints but no mesh or skin. Adding the joints to an empty model makes a joint's
// number also its node number, which the channels below rely on.
bool writeAnimation(const Recipe& recipe, const BakedAnimation& animation, const std::filesystem::path& path,
                    std::string& error) {
    tinygltf::Model model = newModel();
    addJointNodes(recipe, model);
    BufferBuilder buffers(model);
    // One time accessor serves every sampler, and it carries bounds because glTF requires them on
    // sampler inputs.
    const int times = buffers.addFloats(animation.times, 1, TINYGLTF_TYPE_SCALAR, 0, true);

    tinygltf::Animation out;
    out.name = animation.name;
    // Adds a sampler and the channel that points to it. The values must hold one element per key
    // time, since the two accessors are paired by position.
    auto channel = [&](int joint, const char* pathName, const std::vector<float>& values, int type, int components) {
        tinygltf::AnimationSampler sampler;
        sampler.input = times;
        sampler.output = buffers.addFloats(values, components, type, 0, false);
        sampler.interpolation = "LINEAR";
        out.samplers.push_back(sampler);
        tinygltf::AnimationChannel c;
        c.sampler = static_cast<int>(out.samplers.size()) - 1;
        c.target_node = joint;
        c.target_path = pathName;
        out.channels.push_back(c);
    };
    for (std::size_t j = 0; j < animation.rotations.size(); ++j) {
        std::vector<float> values;
        // glTF stores quaternions as x, y, z, w, with the scalar part last.
        for (const glm::quat& q : animation.rotations[j]) values.insert(values.end(), {q.x, q.y, q.z, q.w});
        channel(static_cast<int>(j), "rotation", values, TINYGLTF_TYPE_VEC4, 4);
    }
    // Only joints present in this map get a translation channel; the others keep the translation
    // of their node.
    for (const auto& [j, translations] : animation.translations) {
        std::vector<float> values;
        for (const glm::vec3& t : translations) values.insert(values.end(), {t.x, t.y, t.z});
        channel(j, "translation", values, TINYGLTF_TYPE_VEC3, 3);
    }
    model.animations.push_back(out);

    tinygltf::Scene scene;
    scene.name = animation.name;
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    return save(model, path, error);
}

}  // namespace character
