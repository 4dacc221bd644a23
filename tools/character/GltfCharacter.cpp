/*
 * Reads character GLBs into plain arrays and computes posed geometry from them. loadBody comes
 * first, since loadAnimation matches its channels to that body's joints by name; poseJoints then
 * turns a body, a time and an optional animation into joint matrices, and skinBody applies these
 * to the vertices. loadHead flattens a scene of unskinned meshes into one, using transformed to
 * apply each node's placement. Accessors are checked by accessorFits before element reads from
 * them, because element does no bounds checks of its own.
 */
#include "tools/character/GltfCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "tools/character/TinyGltf.h"

namespace character {

namespace {

// The loader's warnings are dropped; only a failed load is reported.
std::optional<tinygltf::Model> loadModel(const std::filesystem::path& path, std::string& error) {
    tinygltf::TinyGLTF gltf;
    tinygltf::Model model;
    std::string err, warn;
    if (!gltf.LoadBinaryFromFile(&model, &err, &warn, path.string())) {
        error = path.string() + ": not a readable GLB (" + err + ")";
        return std::nullopt;
    }
    return model;
}

// Element `i` of an accessor as up to four numbers, whatever its component type.
glm::vec4 element(const tinygltf::Model& model, const tinygltf::Accessor& accessor, std::size_t i) {
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    const tinygltf::Buffer& buffer = model.buffers[view.buffer];
    const int components = tinygltf::GetNumComponentsInType(accessor.type);
    const int size = tinygltf::GetComponentSizeInBytes(accessor.componentType);
    // The stride is the view's own if it sets one, otherwise the packed size of an element, so
    // interleaved and packed data read alike.
    const int stride = accessor.ByteStride(view);
    const unsigned char* p = buffer.data.data() + view.byteOffset + accessor.byteOffset + i * stride;
    glm::vec4 out(0.0f);
    // Reading stops after four components, so a 4x4 matrix would give its first column only;
    // loadBody copies matrices itself for that reason.
    for (int c = 0; c < std::min(components, 4); ++c) {
        const unsigned char* q = p + c * size;
        switch (accessor.componentType) {
            // Values are copied out with memcpy because the address need not be aligned for the
            // type.
            case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, q, 4); out[c] = f; break; }
            // Integers come out as plain numbers, not scaled to the range 0 to 1, which joint and
            // vertex indices need.
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[c] = *q; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t s; std::memcpy(&s, q, 2); out[c] = s; break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { uint32_t u; std::memcpy(&u, q, 4); out[c] = static_cast<float>(u); break; }
            default: break;
        }
    }
    return out;
}

// Follows the chain from accessor to view to buffer and checks each index before using it. An
// index of -1, tinygltf's mark for an absent reference, fails at the first test.
bool accessorFits(const tinygltf::Model& model, int index) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) return false;
    const tinygltf::Accessor& a = model.accessors[index];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size())) return false;
    const tinygltf::BufferView& v = model.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(model.buffers.size())) return false;
    const int stride = a.ByteStride(v);
    // An empty accessor with a valid stride fits. It is settled here because count - 1 would wrap
    // around for a count of 0.
    if (stride <= 0 || a.count == 0) return a.count == 0 && stride > 0;
    // The last element needs only its own size, not a full stride: three float 3-vectors at stride
    // 16 end at 2 * 16 + 12 = 44 bytes.
    const std::size_t last = a.byteOffset + (a.count - 1) * stride +
                             tinygltf::GetNumComponentsInType(a.type) * tinygltf::GetComponentSizeInBytes(a.componentType);
    return last <= v.byteLength && v.byteOffset + v.byteLength <= model.buffers[v.buffer].data.size();
}

glm::mat4 nodeMatrix(const tinygltf::Node& node) {
    // A full matrix takes precedence over separate translation, rotation and scale.
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(node.matrix[i]);
        return m;
    }
    glm::mat4 m(1.0f);
    if (node.translation.size() == 3) m = glm::translate(m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    if (node.rotation.size() == 4) {
        // glm's constructor takes w first while glTF stores it last, hence index 3 in front.
        m = m * glm::mat4_cast(glm::quat(float(node.rotation[3]), float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2])));
    }
    // Each factor is multiplied on the right, so a point is scaled first, then rotated, then
    // moved.
    if (node.scale.size() == 3) m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// Appends all primitives of the mesh to one set of arrays. After a failure `out` may hold part of
// the data, so callers discard it.
bool readMesh(const tinygltf::Model& model, const tinygltf::Mesh& mesh, bool skinned, LoadedMesh& out, std::string& error) {
    for (const tinygltf::Primitive& prim : mesh.primitives) {
        auto attribute = [&](const char* name) -> const tinygltf::Accessor* {
            // An absent attribute and one whose data does not fit both give null, and so share one
            // error message.
            const auto it = prim.attributes.find(name);
            if (it == prim.attributes.end() || !accessorFits(model, it->second)) return nullptr;
            return &model.accessors[it->second];
        };
        const tinygltf::Accessor* pos = attribute("POSITION");
        const tinygltf::Accessor* nrm = attribute("NORMAL");
        const tinygltf::Accessor* uv = attribute("TEXCOORD_0");
        const tinygltf::Accessor* jnt = skinned ? attribute("JOINTS_0") : nullptr;
        const tinygltf::Accessor* wgt = skinned ? attribute("WEIGHTS_0") : nullptr;
        // Indices are required: a primitive without them has index -1 and is turned away here.
        if (!pos || !nrm || !uv || (skinned && (!jnt || !wgt)) || !accessorFits(model, prim.indices)) {
            error = "mesh \"" + mesh.name + "\" lacks an attribute or its indices";
            return false;
        }
        // Indices count from the start of their own primitive. If 24 vertices are already stored,
        // index 3 of the next primitive becomes 27.
        const std::size_t base = out.positions.size();
        const std::size_t n = pos->count;
        if (nrm->count != n || uv->count != n || (skinned && (jnt->count != n || wgt->count != n))) {
            error = "mesh \"" + mesh.name + "\" has attributes of different lengths";
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            out.positions.push_back(glm::vec3(element(model, *pos, i)));
            out.normals.push_back(glm::vec3(element(model, *nrm, i)));
            out.uvs.push_back(glm::vec2(element(model, *uv, i)));
            if (skinned) {
                out.joints.push_back(glm::uvec4(element(model, *jnt, i)));
                out.weights.push_back(element(model, *wgt, i));
            }
        }
        const tinygltf::Accessor& idx = model.accessors[prim.indices];
        for (std::size_t i = 0; i < idx.count; ++i) {
            const auto k = static_cast<uint32_t>(element(model, idx, i).x);
            // Compared with this primitive's own count, before the base is added; otherwise a bad
            // index could land on a vertex of another primitive.
            if (k >= n) {
                error = "mesh \"" + mesh.name + "\" has an index past its vertices";
                return false;
            }
            out.indices.push_back(static_cast<uint32_t>(base + k));
        }
    }
    return true;
}

// Returns an empty track when the data does not fit, which loadAnimation takes as a reason to skip
// the channel.
Track readTrack(const tinygltf::Model& model, const tinygltf::AnimationSampler& sampler) {
    Track t;
    if (!accessorFits(model, sampler.input) || !accessorFits(model, sampler.output)) return t;
    const tinygltf::Accessor& in = model.accessors[sampler.input];
    const tinygltf::Accessor& out = model.accessors[sampler.output];
    // Each key needs exactly one value. Cubic spline samplers store three values per key and
    // therefore end up as empty tracks.
    if (in.count != out.count) return t;
    for (std::size_t i = 0; i < in.count; ++i) {
        t.times.push_back(element(model, in, i).x);
        t.values.push_back(element(model, out, i));
    }
    return t;
}

// Needs a track with at least one key and ascending times. Times before the first key or after the
// last get that end's value, so nothing is extrapolated.
glm::vec4 sample(const Track& track, float time, bool nearest, bool quaternion) {
    const auto it = std::upper_bound(track.times.begin(), track.times.end(), time);
    if (it == track.times.begin()) return track.values.front();
    if (it == track.times.end()) return track.values.back();
    // upper_bound finds the first key later than `time`, so the key before it starts the interval.
    // With keys at 0, 0.5 and 1, time 0.6 gives i = 1 and s = 0.2.
    const std::size_t i = static_cast<std::size_t>(it - track.times.begin()) - 1;
    const float s = (time - track.times[i]) / (track.times[i + 1] - track.times[i]);
    // Picks the closer key without blending; exactly halfway goes to the later one.
    if (nearest) return s < 0.5f ? track.values[i] : track.values[i + 1];
    if (!quaternion) return glm::mix(track.values[i], track.values[i + 1], s);
    const glm::quat a(track.values[i].w, track.values[i].x, track.values[i].y, track.values[i].z);
    const glm::quat b(track.values[i + 1].w, track.values[i + 1].x, track.values[i + 1].y, track.values[i + 1].z);
    // slerp keeps the result at unit length and takes the shorter way round, which mixing the four
    // numbers separately would not do.
    const glm::quat q = glm::slerp(a, b, s);
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

// Returns the first joint of that name, or -1, which loadAnimation uses to pass over nodes the
// body lacks.
int LoadedBody::jointIndex(const std::string& name) const {
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::optional<LoadedBody> loadBody(const std::filesystem::path& path, std::string& error) {
    const auto model = loadModel(path, error);
    if (!model) return std::nullopt;
    const auto fail = [&](const std::string& what) {
        error = path.string() + ": " + what;
        return std::nullopt;
    };
    if (model->skins.size() != 1) return fail("should hold exactly one skin");
    const tinygltf::Skin& skin = model->skins[0];
    // Skin index 0 is enough to look for, as the file has just been shown to hold exactly one
    // skin.
    const auto meshNode = std::find_if(model->nodes.begin(), model->nodes.end(), [](const tinygltf::Node& n) { return n.mesh >= 0 && n.skin == 0; });
    if (meshNode == model->nodes.end()) return fail("has no skinned mesh node");

    // Skeleton nodes in an order with parents first, from the skin's joints.
    std::vector<int> parentOf(model->nodes.size(), -1);
    for (std::size_t n = 0; n < model->nodes.size(); ++n) {
        for (int c : model->nodes[n].children) {
            if (c >= 0 && c < static_cast<int>(parentOf.size())) parentOf[c] = static_cast<int>(n);
        }
    }
    LoadedBody body;
    std::vector<int> nodeToJoint(model->nodes.size(), -1);
    // Gives a node its joint number after its parent has one. If the skin lists child 5 before
    // parent 4, the joints become 4, 5 and skinJoints becomes 1, 0. Nodes already numbered return
    // at once, so no joint is added twice.
    std::function<void(int)> visit = [&](int node) {
        if (nodeToJoint[node] >= 0) return;
        const int parentNode = parentOf[node];
        // A parent outside the skin does not count: the joint becomes a root with parent -1.
        const bool parentIsJoint = parentNode >= 0 && std::find(skin.joints.begin(), skin.joints.end(), parentNode) != skin.joints.end();
        if (parentIsJoint) visit(parentNode);
        LoadedJoint j;
        j.name = model->nodes[node].name;
        j.parent = parentIsJoint ? nodeToJoint[parentNode] : -1;
        const tinygltf::Node& src = model->nodes[node];
        if (src.translation.size() == 3) j.translation = glm::vec3(src.translation[0], src.translation[1], src.translation[2]);
        if (src.rotation.size() == 4) j.rotation = glm::quat(float(src.rotation[3]), float(src.rotation[0]), float(src.rotation[1]), float(src.rotation[2]));
        // The number is taken just before the push, after the parent's visit may have lengthened
        // the list.
        nodeToJoint[node] = static_cast<int>(body.joints.size());
        body.joints.push_back(j);
    };
    for (int node : skin.joints) {
        if (node < 0 || node >= static_cast<int>(model->nodes.size())) return fail("has a skin joint that is no node");
        visit(node);
    }
    // Vertices and inverse bind matrices use the skin's own order, while poses use the
    // parents-first order. This table leads from the first to the second.
    for (int node : skin.joints) body.skinJoints.push_back(nodeToJoint[node]);
    // skinBody reads one matrix per skin slot, so the counts must be equal.
    if (!accessorFits(*model, skin.inverseBindMatrices) || model->accessors[skin.inverseBindMatrices].count != skin.joints.size()) {
        return fail("has no inverse bind matrix for each joint");
    }
    const tinygltf::Accessor& ibm = model->accessors[skin.inverseBindMatrices];
    const tinygltf::BufferView& view = model->bufferViews[ibm.bufferView];
    // The copy below steps 64 bytes per matrix, 16 floats of 4 bytes, so other types or strides
    // are refused.
    if (ibm.type != TINYGLTF_TYPE_MAT4 || ibm.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || ibm.ByteStride(view) != 64) {
        return fail("has inverse bind matrices that are not packed float 4x4 matrices");
    }
    for (std::size_t i = 0; i < ibm.count; ++i) {
        glm::mat4 m;
        std::memcpy(glm::value_ptr(m), model->buffers[view.buffer].data.data() + view.byteOffset + ibm.byteOffset + i * 64, 64);
        body.inverseBinds.push_back(m);
    }
    if (meshNode->mesh >= static_cast<int>(model->meshes.size())) return fail("has a mesh node without its mesh");
    // Kept apart from `error` so that fail can put the file's path in front.
    std::string meshError;
    if (!readMesh(*model, model->meshes[meshNode->mesh], true, body.mesh, meshError)) return fail(meshError);
    // Checks all four slots, even those with zero weight, because skinBody looks up each slot's
    // matrix without a check.
    for (const glm::uvec4& j : body.mesh.joints) {
        for (int c = 0; c < 4; ++c) {
            if (j[c] >= body.skinJoints.size()) return fail("has a vertex bound to a joint the skin lacks");
        }
    }
    return body;
}

// Walks the default scene from its roots and writes each mesh it meets with the node's placement
// already applied, so the result needs no node tree. A mesh used by two nodes appears twice.
std::optional<LoadedMesh> loadHead(const std::filesystem::path& path, std::string& error) {
    const auto model = loadModel(path, error);
    if (!model) return std::nullopt;
    LoadedMesh out;
    std::function<bool(int, const glm::mat4&)> visit = [&](int node, const glm::mat4& parent) {
        const tinygltf::Node& n = model->nodes[node];
        // The parent's matrix stands on the left, so the node's own placement is applied first.
        const glm::mat4 m = parent * nodeMatrix(n);
        if (n.mesh >= 0 && n.mesh < static_cast<int>(model->meshes.size())) {
            LoadedMesh part;
            if (!readMesh(*model, model->meshes[n.mesh], false, part, error)) return false;
            part = transformed(part, m);
            const auto base = static_cast<uint32_t>(out.positions.size());
            out.positions.insert(out.positions.end(), part.positions.begin(), part.positions.end());
            out.normals.insert(out.normals.end(), part.normals.begin(), part.normals.end());
            out.uvs.insert(out.uvs.end(), part.uvs.begin(), part.uvs.end());
            // Shifted by the number of vertices gathered from earlier nodes; the base is taken
            // before this part is appended.
            for (uint32_t i : part.indices) out.indices.push_back(base + i);
        }
        for (int c : n.children) {
            // A child index outside the node list is passed over, whereas a bad root index below
            // fails the load.
            if (c >= 0 && c < static_cast<int>(model->nodes.size()) && !visit(c, m)) return false;
        }
        return true;
    };
    // A file that names no default scene is read from its first one.
    const int sceneIndex = model->defaultScene >= 0 ? model->defaultScene : 0;
    if (sceneIndex >= static_cast<int>(model->scenes.size())) {
        error = path.string() + ": has no scene";
        return std::nullopt;
    }
    for (int node : model->scenes[sceneIndex].nodes) {
        if (node < 0 || node >= static_cast<int>(model->nodes.size()) || !visit(node, glm::mat4(1.0f))) {
            error = path.string() + ": " + (error.empty() ? "has a scene node that is no node" : error);
            return std::nullopt;
        }
    }
    // Catches scenes whose nodes carry no mesh at all.
    if (out.indices.empty()) {
        error = path.string() + ": has no triangles";
        return std::nullopt;
    }
    return out;
}

std::optional<LoadedAnimation> loadAnimation(const std::filesystem::path& path, const LoadedBody& body, std::string& error) {
    const auto model = loadModel(path, error);
    if (!model) return std::nullopt;
    if (model->animations.size() != 1) {
        error = path.string() + ": should hold exactly one animation";
        return std::nullopt;
    }
    const tinygltf::Animation& a = model->animations[0];
    LoadedAnimation out;
    out.name = a.name;
    // Every node's name is kept, including those that match no joint of the body.
    for (const tinygltf::Node& n : model->nodes) out.nodeNames.push_back(n.name);
    // One slot per body joint, so poseJoints can index both lists directly; an empty track means
    // that joint keeps its own value.
    out.rotations.resize(body.joints.size());
    out.translations.resize(body.joints.size());
    for (const tinygltf::AnimationChannel& c : a.channels) {
        // Channels with a bad node, sampler or joint name are skipped, not treated as failures.
        if (c.target_node < 0 || c.target_node >= static_cast<int>(model->nodes.size())) continue;
        if (c.sampler < 0 || c.sampler >= static_cast<int>(a.samplers.size())) continue;
        const int joint = body.jointIndex(model->nodes[c.target_node].name);
        if (joint < 0) continue;
        Track t = readTrack(*model, a.samplers[c.sampler]);
        if (t.times.empty()) continue;
        // The duration is the latest last key among the tracks read: tracks ending at 0.8 and 1.2
        // give 1.2.
        out.duration = std::max(out.duration, t.times.back());
        if (c.target_path == "rotation") out.rotations[joint] = std::move(t);
        if (c.target_path == "translation") out.translations[joint] = std::move(t);
    }
    return out;
}

// A null animation gives the pose stored in the body's nodes. The animation must have been loaded
// for this body, since its tracks are indexed by joint number.
std::vector<glm::mat4> poseJoints(const LoadedBody& body, const LoadedAnimation* animation, float time, bool nearest) {
    std::vector<glm::mat4> global(body.joints.size());
    for (std::size_t j = 0; j < body.joints.size(); ++j) {
        const LoadedJoint& joint = body.joints[j];
        glm::vec3 t = joint.translation;
        glm::quat r = joint.rotation;
        if (animation) {
            if (!animation->translations[j].times.empty()) t = glm::vec3(sample(animation->translations[j], time, nearest, false));
            if (!animation->rotations[j].times.empty()) {
                const glm::vec4 q = sample(animation->rotations[j], time, nearest, true);
                // Normalised because stored or blended values may be slightly off unit length,
                // which would bring scaling into the matrix.
                r = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
            }
        }
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), t) * glm::mat4_cast(r);
        // Joints are ordered with parents first, so the parent's global matrix is already
        // finished.
        global[j] = joint.parent >= 0 ? global[joint.parent] * local : local;
    }
    return global;
}

LoadedMesh skinBody(const LoadedBody& body, const std::vector<glm::mat4>& jointMatrices) {
    std::vector<glm::mat4> skinMatrices;
    // Each matrix takes a vertex from the bind pose into the joint's frame and on to the joint's
    // posed place. With joints still at their bind placement the two cancel and the mesh stays as
    // it was.
    for (std::size_t s = 0; s < body.skinJoints.size(); ++s) skinMatrices.push_back(jointMatrices[body.skinJoints[s]] * body.inverseBinds[s]);
    LoadedMesh out = body.mesh;
    for (std::size_t i = 0; i < out.positions.size(); ++i) {
        glm::mat4 m(0.0f);
        // If one joint moves up by 4 with weight 0.75 and the other stays still with weight 0.25,
        // the vertex moves up by 3. Weights are expected to sum to 1.
        for (int c = 0; c < 4; ++c) m += body.mesh.weights[i][c] * skinMatrices[body.mesh.joints[i][c]];
        out.positions[i] = glm::vec3(m * glm::vec4(body.mesh.positions[i], 1.0f));
        // The fourth component is 0, so translation does not affect the direction; blending can
        // shorten it, hence the normalising.
        out.normals[i] = glm::normalize(glm::vec3(m * glm::vec4(body.mesh.normals[i], 0.0f)));
    }
    return out;
}

LoadedMesh transformed(const LoadedMesh& mesh, const glm::mat4& transform) {
    LoadedMesh out = mesh;
    // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching x by
    // 2 turns (1, 1, 0) into (0.5, 1, 0) before normalising. The transform must be invertible. UVs
    // and indices stay as copied.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (std::size_t i = 0; i < out.positions.size(); ++i) {
        out.positions[i] = glm::vec3(transform * glm::vec4(mesh.positions[i], 1.0f));
        out.normals[i] = glm::normalize(normalMatrix * mesh.normals[i]);
    }
    return out;
}

}  // namespace character
