/*
 * Loads glTF models into nodes, skins, vertices, indices and parts, and shares the results. The
 * bytes are parsed through GltfReader, then a ModelLoader fills a fresh ModelData, which is handed
 * out only if the whole build succeeds. The scene's nodes must be collected first, because skins
 * and rigid meshes refer to them by their new index. Loading by path also goes through a cache,
 * which remembers failed names so that their log line is not repeated. A loaded model uploads its
 * mesh when a backend first asks for it and keeps the handle until it is destroyed or told to
 * forget that backend.
 */
#include "engine/render/ModelData.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/GltfReader.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "engine";

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Shared pointers let a model outlive its cache entry while someone still uses it. `failed` only
// silences repeated log lines: a failed name is tried again on each load.
struct Cache {
    std::unordered_map<std::string, std::shared_ptr<const ModelData>> models;  // by resolved path
    std::unordered_set<std::string> failed;                                     // names as asked
};

Cache& cache() {
    // Never destroyed: models released at exit would reach into a dead cache otherwise.
    static auto* instance = new Cache();
    return *instance;
}

}  // namespace

// Builds a ModelData from a read document; every failure names what was wrong.
struct ModelLoader {
    // The three references belong to the caller and must outlive the loader. `error` is the string
    // gltf::readMemory writes to as well, so the caller logs one text whichever step failed.
    const tinygltf::Model& file;
    ModelData& out;
    std::string& error;
    std::vector<int> newIndexOf;  // file node → node of `out`, -1 when not in the scene

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Goes through nodes rather than meshes, so a mesh used by two nodes is added twice, each time
    // with that node's skin. After a failure `out` may be partly filled, and the callers drop it.
    bool build() {
        if (!collectNodes()) return false;
        std::unordered_map<int, int> skinOf;  // file skin → skin of `out`
        for (std::size_t i = 0; i < file.nodes.size(); ++i) {
            const int node = newIndexOf[i];
            if (node < 0 || file.nodes[i].mesh < 0) continue;
            int skin = -1;
            if (file.nodes[i].skin >= 0) {
                // Nodes that use the same file skin share one skin in `out`, which also lets
                // addPrimitive join their neighbouring runs into one part.
                auto known = skinOf.find(file.nodes[i].skin);
                if (known != skinOf.end()) {
                    skin = known->second;
                } else {
                    if (!addSkin(file.nodes[i].skin)) return false;
                    skin = int(out.skins.size()) - 1;
                    skinOf.emplace(file.nodes[i].skin, skin);
                }
            } else {
                // A mesh of its own node: that node is its one joint.
                ModelSkin rigid;
                rigid.joints.push_back(node);
                // Identity, because the vertices are already in the space of the node that moves
                // them.
                rigid.inverseBind.emplace_back(1.0f);
                out.skins.push_back(std::move(rigid));
                skin = int(out.skins.size()) - 1;
            }
            if (!addMesh(file.nodes[i].mesh, skin, file.nodes[i].skin >= 0)) return false;
        }
        if (out.parts.empty()) return fail("no triangles in the default scene");
        // Has to wait until all meshes are added, since it sums over the vertices of the whole
        // model.
        smoothNormals();
        return true;
    }

    // Vertices at one place, moved by the same joint, share the average of their normals.
    void smoothNormals() {
        struct Key {
            float x, y, z;
            uint8_t joint;
            bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z && joint == o.joint; }
        };
        struct KeyHash {
            std::size_t operator()(const Key& k) const {
                const std::hash<float> h;
                return ((h(k.x) * 31 + h(k.y)) * 31 + h(k.z)) * 31 + k.joint;
            }
        };
        std::unordered_map<Key, glm::vec3, KeyHash> sums;
        // Positions must be exactly equal to share a key, and only the first of the joint slots
        // takes part.
        auto keyOf = [](const MeshVertex& v) { return Key{v.position[0], v.position[1], v.position[2], v.joints[0]}; };
        // At a hard edge, two vertices with normals (1, 0, 0) and (0, 1, 0) sum to (1, 1, 0), and
        // both end up with about (0.71, 0.71, 0).
        for (const MeshVertex& v : out.vertices) sums[keyOf(v)] += glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
        for (MeshVertex& v : out.vertices) {
            const glm::vec3 sum = sums[keyOf(v)];
            const float length = glm::length(sum);
            // Normals that cancel out, such as (0, 0, 1) and (0, 0, -1), leave no direction to
            // normalize, so the vertex keeps its own normal.
            const glm::vec3 n = length > 1e-6f ? sum / length : glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
            v.smoothNormal[0] = n.x;
            v.smoothNormal[1] = n.y;
            v.smoothNormal[2] = n.z;
        }
    }

    // The default scene's nodes, depth first, parents before children.
    bool collectNodes() {
        if (file.nodes.size() > ModelData::kMaxNodes) return fail("too many nodes");
        newIndexOf.assign(file.nodes.size(), -1);
        std::vector<int> roots;
        if (!file.scenes.empty()) {
            const int scene = file.defaultScene >= 0 && std::size_t(file.defaultScene) < file.scenes.size()
                                  ? file.defaultScene
                                  : 0;
            roots = file.scenes[std::size_t(scene)].nodes;
        } else {
            // Without scenes, the roots are the nodes that no node lists as a child. If nodes 0
            // and 1 list each other there is no root, nothing is collected, and build fails for
            // want of triangles.
            std::vector<bool> isChild(file.nodes.size(), false);
            for (const tinygltf::Node& node : file.nodes) {
                for (int child : node.children) {
                    if (child >= 0 && std::size_t(child) < file.nodes.size()) isChild[std::size_t(child)] = true;
                }
            }
            for (std::size_t i = 0; i < file.nodes.size(); ++i) {
                if (!isChild[i]) roots.push_back(int(i));
            }
        }
        struct Visit {
            int fileNode;
            int parent;
        };
        std::vector<Visit> pending;
        // Pushed in reverse because the last entry is popped first: roots 0 and 3 go in as 3, 0,
        // so node 0 and all below it are done before 3. Children are pushed the same way.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) pending.push_back({*it, -1});
        while (!pending.empty()) {
            const Visit visit = pending.back();
            pending.pop_back();
            if (visit.fileNode < 0 || std::size_t(visit.fileNode) >= file.nodes.size()) {
                return fail("a scene refers to a node that does not exist");
            }
            // A node reached twice would make the hierarchy a graph (or a loop).
            if (newIndexOf[std::size_t(visit.fileNode)] >= 0) return fail("a node has two parents");
            const tinygltf::Node& source = file.nodes[std::size_t(visit.fileNode)];
            ModelNode node;
            node.name = source.name;
            node.parent = visit.parent;
            if (!restPose(source, node)) return false;
            // Taken before the push, so it is the place the node is about to get. Children become
            // pending only after their parent is stored, so a parent's index is lower than its
            // children's.
            newIndexOf[std::size_t(visit.fileNode)] = int(out.nodes.size());
            out.nodes.push_back(std::move(node));
            const int self = int(out.nodes.size()) - 1;
            for (auto child = source.children.rbegin(); child != source.children.rend(); ++child) {
                pending.push_back({*child, self});
            }
        }
        return true;
    }

    // The pose comes either from a matrix or from separate parts, and a part the file leaves out
    // keeps the ModelNode default.
    bool restPose(const tinygltf::Node& source, ModelNode& node) {
        if (source.matrix.size() == 16) {
            glm::mat4 m(1.0f);
            // glTF and glm both store matrices column by column, so the values copy across without
            // transposing.
            for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(source.matrix[std::size_t(i)]);
            glm::vec3 skew;
            glm::vec4 perspective;
            if (!glm::decompose(m, node.scale, node.rotation, node.translation, skew, perspective)) {
                return fail("node \"" + source.name + "\" has a matrix that is not a transform");
            }
        } else {
            if (source.translation.size() == 3) {
                node.translation = {float(source.translation[0]), float(source.translation[1]),
                                    float(source.translation[2])};
            }
            if (source.rotation.size() == 4) {
                // glTF stores a quaternion as x, y, z, w, while this constructor takes w first.
                node.rotation = glm::quat(float(source.rotation[3]), float(source.rotation[0]),
                                          float(source.rotation[1]), float(source.rotation[2]));
            }
            if (source.scale.size() == 3) {
                node.scale = {float(source.scale[0]), float(source.scale[1]), float(source.scale[2])};
            }
        }
        const glm::vec4 q(node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w);
        // A rotation of almost no length cannot be normalized and is refused. One that is merely
        // not of unit length, such as (0, 0, 0, 2), passes and becomes (0, 0, 0, 1).
        const float length = std::sqrt(glm::dot(q, q));
        if (!finite(node.translation) || !finite(node.scale) || !std::isfinite(length) || length < 1e-6f) {
            return fail("node \"" + source.name + "\" has a transform that is not finite");
        }
        node.rotation = glm::normalize(node.rotation);
        return true;
    }

    // Translates the joints from file indices to indices in out.nodes. Their order must stay that
    // of the file, because vertices and inverse bind matrices refer to a joint by its position in
    // the skin.
    bool addSkin(int index) {
        if (index < 0 || std::size_t(index) >= file.skins.size()) return fail("a node refers to a missing skin");
        const tinygltf::Skin& source = file.skins[std::size_t(index)];
        if (source.joints.empty() || source.joints.size() > kMaxMeshJoints) {
            return fail("skin \"" + source.name + "\" has " + std::to_string(source.joints.size()) +
                        " joints (1 to " + std::to_string(kMaxMeshJoints) + " allowed)");
        }
        ModelSkin skin;
        for (int joint : source.joints) {
            if (joint < 0 || std::size_t(joint) >= file.nodes.size() || newIndexOf[std::size_t(joint)] < 0) {
                return fail("skin \"" + source.name + "\" has a joint outside the scene");
            }
            skin.joints.push_back(newIndexOf[std::size_t(joint)]);
        }
        // The matrices are optional in glTF, and identity stands in for them when they are absent.
        skin.inverseBind.assign(skin.joints.size(), glm::mat4(1.0f));
        if (source.inverseBindMatrices >= 0) {
            std::vector<float> values;
            std::string why;
            if (!gltf::readFloats(file, source.inverseBindMatrices, 16, values, why)) {
                return fail("inverse bind matrices: " + why);
            }
            // The copies below read 16 floats per joint, so 3 joints need exactly 48 values.
            if (values.size() != skin.joints.size() * 16) return fail("inverse bind matrices do not match the joints");
            for (float v : values) {
                if (!std::isfinite(v)) return fail("inverse bind matrices are not finite");
            }
            for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                skin.inverseBind[j] = glm::make_mat4(values.data() + j * 16);
            }
        }
        out.skins.push_back(std::move(skin));
        return true;
    }

    // `skinned`: moved by a skin of the file, so its vertices name their joints.
    bool addMesh(int index, int skin, bool skinned) {
        if (index < 0 || std::size_t(index) >= file.meshes.size()) return fail("a node refers to a missing mesh");
        const tinygltf::Mesh& mesh = file.meshes[std::size_t(index)];
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            // Points, lines, strips and fans are passed over without an error, so a mesh may add
            // nothing. A mode of -1 means none was set and counts as triangles, the glTF default.
            if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES) continue;
            if (!addPrimitive(mesh.name, primitive, skin, skinned)) return false;
        }
        return true;
    }

    static int attribute(const tinygltf::Primitive& primitive, const char* name) {
        auto found = primitive.attributes.find(name);
        return found == primitive.attributes.end() ? -1 : found->second;
    }

    // Reads the arrays and compares their lengths with the positions before appending anything, so
    // the vertex loop can index them without further checks.
    bool addPrimitive(const std::string& meshName, const tinygltf::Primitive& primitive, int skin,
                      bool skinned) {
        const std::size_t jointCount = out.skins[std::size_t(skin)].joints.size();
        const std::string where = "mesh \"" + meshName + "\": ";
        std::string why;
        std::vector<float> positions;
        if (!gltf::readFloats(file, attribute(primitive, "POSITION"), 3, positions, why)) {
            return fail(where + "positions: " + why);
        }
        const std::size_t count = positions.size() / 3;
        if (count == 0) return true;
        // Counts the vertices of earlier primitives too, so the limit holds for the whole model.
        if (out.vertices.size() + count > ModelData::kMaxVertices) return fail(where + "too many vertices");
        std::vector<float> normals;
        if (const int at = attribute(primitive, "NORMAL"); at >= 0) {
            if (!gltf::readFloats(file, at, 3, normals, why)) return fail(where + "normals: " + why);
            if (normals.size() != positions.size()) return fail(where + "normals do not match the positions");
        }
        std::vector<float> uvs;
        if (const int at = attribute(primitive, "TEXCOORD_0"); at >= 0) {
            if (!gltf::readFloats(file, at, 2, uvs, why)) return fail(where + "texture coordinates: " + why);
            if (uvs.size() != count * 2) return fail(where + "texture coordinates do not match the positions");
        }
        // Joints and weights count only under a skin; a rigid mesh follows its node, and a
        // skinned one without them its skin's first joint.
        const bool ownSkin = skinned && attribute(primitive, "JOINTS_0") >= 0;
        std::vector<uint32_t> joints;
        std::vector<float> weights;
        if (ownSkin) {
            if (!gltf::readUnsigned(file, attribute(primitive, "JOINTS_0"), 4, joints, why)) {
                return fail(where + "joints: " + why);
            }
            if (!gltf::readFloats(file, attribute(primitive, "WEIGHTS_0"), 4, weights, why)) {
                return fail(where + "weights: " + why);
            }
            if (joints.size() != count * 4 || weights.size() != count * 4) {
                return fail(where + "joints or weights do not match the positions");
            }
        }
        std::vector<uint32_t> primitiveIndices;
        if (primitive.indices >= 0) {
            if (!gltf::readUnsigned(file, primitive.indices, 1, primitiveIndices, why)) {
                return fail(where + "indices: " + why);
            }
        } else {
            // Without an index list the vertices form triangles in their stored order, so
            // numbering them 0, 1, 2 and on lets the rest follow a single path.
            primitiveIndices.resize(count);
            for (std::size_t i = 0; i < count; ++i) primitiveIndices[i] = uint32_t(i);
        }
        if (primitiveIndices.size() % 3 != 0) return fail(where + "an index count that is not whole triangles");
        if (out.indices.size() + primitiveIndices.size() > ModelData::kMaxIndices) {
            return fail(where + "too many indices");
        }

        // File indices count from this primitive's own first vertex, and base shifts them into the
        // shared list: with 100 vertices already stored, index 2 becomes 102. It must be taken
        // before the loop appends.
        const auto base = uint32_t(out.vertices.size());
        for (std::size_t i = 0; i < count; ++i) {
            MeshVertex v;
            for (int c = 0; c < 3; ++c) {
                v.position[c] = positions[i * 3 + std::size_t(c)];
                if (!std::isfinite(v.position[c])) return fail(where + "a position is not finite");
                // A bad position refuses the model, but a normal or texture coordinate that is not
                // finite only becomes 0.
                if (!normals.empty()) v.normal[c] = std::isfinite(normals[i * 3 + std::size_t(c)]) ? normals[i * 3 + std::size_t(c)] : 0.0f;
            }
            if (!uvs.empty()) {
                v.u = std::isfinite(uvs[i * 2]) ? uvs[i * 2] : 0.0f;
                v.v = std::isfinite(uvs[i * 2 + 1]) ? uvs[i * 2 + 1] : 0.0f;
            }
            if (ownSkin) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    const uint32_t joint = joints[i * 4 + std::size_t(k)];
                    float weight = weights[i * 4 + std::size_t(k)];
                    if (!std::isfinite(weight) || weight < 0.0f) weight = 0.0f;
                    // A joint number matters only if its weight does: in a skin of 10 joints, a
                    // slot naming joint 200 with weight 0 is accepted and stored as joint 0.
                    if (weight > 0.0f && joint >= jointCount) return fail(where + "a vertex names a joint the skin lacks");
                    v.joints[k] = static_cast<uint8_t>(joint < jointCount ? joint : 0);
                    v.weights[k] = weight;
                    sum += weight;
                }
                if (sum > 0.0f) {
                    // Makes the weights add up to 1: 2, 1, 1, 0 has the sum 4 and becomes 0.5,
                    // 0.25, 0.25, 0.
                    for (float& weight : v.weights) weight /= sum;
                } else {
                    v.weights[0] = 1.0f;  // unweighted: follows the skin's first joint
                }
            }
            out.vertices.push_back(v);
        }
        const auto first = uint32_t(out.indices.size());
        for (uint32_t index : primitiveIndices) {
            // Compared with this primitive's own count before base is added, so an index cannot
            // reach the vertices of another primitive.
            if (index >= count) return fail(where + "an index past the vertices");
            out.indices.push_back(base + index);
        }
        // Consecutive runs of one skin draw as one part.
        if (!out.parts.empty() && out.parts.back().skin == skin &&
            out.parts.back().firstIndex + out.parts.back().indexCount == first) {
            // Two neighbouring primitives of one skin with 30 and 12 indices leave a single part
            // of 42.
            out.parts.back().indexCount += uint32_t(primitiveIndices.size());
        } else if (!primitiveIndices.empty()) {
            out.parts.push_back({first, uint32_t(primitiveIndices.size()), skin});
        }
        return true;
    }
};

ModelData::ModelData() = default;

// Calls into each recorded backend, so a backend that goes away before the model must have been
// passed to forgetBackend first.
ModelData::~ModelData() {
    for (const Uploaded& u : uploaded) {
        if (u.handle != 0) u.backend->releaseMesh(u.handle);
    }
}

// Leaves the cache alone: each call builds a new model, and each failure is logged.
std::shared_ptr<const ModelData> ModelData::loadFromMemory(const uint8_t* data, std::size_t size,
                                                           std::string_view nameForLog) {
    tinygltf::Model file;
    std::string error;
    auto model = std::make_shared<ModelData>();
    model->path = std::string(nameForLog);
    if (gltf::readMemory(data, size, file, error)) {
        ModelLoader loader{file, *model, error, {}};
        if (loader.build()) return model;
    }
    androidLog(LogPriority::Error, kLogTag, "model " + std::string(nameForLog) + " not loaded: " + error);
    return nullptr;
}

// Models are keyed by resolved path, so two names for one file share a model. Failures are keyed
// by the name as asked, since a missing file has no resolved path.
std::shared_ptr<const ModelData> ModelData::load(std::string_view path) {
    Cache& c = cache();
    const std::string name(path);
    const std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (!full.empty()) {
        auto found = c.models.find(full);
        if (found != c.models.end()) return found->second;
    }
    // Read before the insertions below, which would make a first failure look already reported.
    const bool reported = c.failed.count(name) != 0;
    if (full.empty()) {
        if (!reported) androidLog(LogPriority::Error, kLogTag, "model " + name + " not loaded: missing");
        c.failed.insert(name);
        return nullptr;
    }
    const std::vector<uint8_t> bytes = FileUtils::getInstance().getDataFromFile(path);
    tinygltf::Model file;
    std::string error;
    auto model = std::make_shared<ModelData>();
    model->path = name;
    bool loaded = false;
    if (bytes.empty()) {
        error = "empty or unreadable";
    } else if (gltf::readMemory(bytes.data(), bytes.size(), file, error)) {
        ModelLoader loader{file, *model, error, {}};
        loaded = loader.build();
    }
    if (!loaded) {
        if (!reported) androidLog(LogPriority::Error, kLogTag, "model " + name + " not loaded: " + error);
        c.failed.insert(name);
        return nullptr;
    }
    // A success removes the mark, so a later failure under this name is logged again.
    c.failed.erase(name);
    c.models.emplace(full, model);
    return model;
}

// Models still held elsewhere live on, but the next load of their path reads the file again and
// gives a separate ModelData.
void ModelData::clearCache() {
    cache().models.clear();
    cache().failed.clear();
}

// Names need not be unique; the first match in parents-before-children order wins, and -1 means
// none.
int ModelData::findNode(std::string_view name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name == name) return int(i);
    }
    return -1;
}

// Uploads once per backend and then returns the remembered handle. A handle of 0 is remembered
// too, so createMesh is not called again for that backend until forgetBackend drops the record.
uint64_t ModelData::getMeshHandle(RenderBackend& backend) const {
    for (const Uploaded& u : uploaded) {
        if (u.backend == &backend) return u.handle;
    }
    const uint64_t handle = backend.createMesh(vertices.data(), vertices.size(), indices.data(), indices.size());
    uploaded.push_back({&backend, handle});
    return handle;
}

// Drops the record without calling releaseMesh, so the old handle is not used again. A later
// getMeshHandle with this backend uploads the mesh afresh.
void ModelData::forgetBackend(const RenderBackend& backend) {
    std::erase_if(uploaded, [&backend](const Uploaded& u) { return u.backend == &backend; });
}

}  // namespace engine
