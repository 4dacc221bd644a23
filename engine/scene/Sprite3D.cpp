/*
 * Loads a skinned model and draws it as a scene node, posed joint by joint. Pose changes write
 * local joint values and raise `poseDirty`; `updatePose` later turns them into model-space
 * matrices, then skin palettes, and moves the attachment nodes. `visit` brings the pose up to date
 * before children are visited, and `draw` queues a callback that submits the mesh once per
 * material pass and model part. The arrays for joints and skins are sized in `initWithFile` and
 * indexed by the model's node and skin numbers from then on.
 */
#include "engine/scene/Sprite3D.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/actions/ActionManager.h"
#include "engine/core/Factory.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation3D.h"
#include "engine/scene/JsonString.h"

namespace engine {

namespace {

// Applies scale first, then rotation, then translation: with scale 2, no rotation and translation
// (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
glm::mat4 compose(const JointPose& p) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p.translation);
    m *= glm::mat4_cast(p.rotation);
    return glm::scale(m, p.scale);
}

bool isFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) return false;
        }
    }
    return true;
}

// The one pass of a model without a material.
const MaterialTechnique& standardTechnique() {
    // Built on the first call and kept, so the reference `drawModel` holds stays valid and all
    // models without a material share it.
    static const MaterialTechnique technique{"standard", {MaterialPass{}}};
    return technique;
}

}  // namespace

Sprite3D* Sprite3D::create(std::string_view modelPath) {
    return Factory::make<Sprite3D>([&](Sprite3D& sprite) { return sprite.initWithFile(modelPath); });
}

// Only the model decides between a sprite and null; the outcome of the texture lookup does not
// change what is returned.
Sprite3D* Sprite3D::create(std::string_view modelPath, std::string_view texturePath) {
    Sprite3D* sprite = create(modelPath);
    if (sprite) sprite->setTexture(texturePath);
    return sprite;
}

Sprite3D::~Sprite3D() {
    // The animate action tells this model when it stops; let it do so while the model is
    // still whole.
    ActionManager::getInstance().removeAllActionsFromTarget(this);
}

bool Sprite3D::initWithFile(std::string_view path) {
    if (!Node::init()) return false;
    model = ModelData::load(path);
    if (!model) return false;
    modelPath = std::string(path);
    const std::vector<ModelNode>& nodes = model->getNodes();
    // The arrays must have their sizes before `resetPose` and `updatePose` run, since both write
    // by index without growing them.
    pose.resize(nodes.size());
    jointToModel.assign(nodes.size(), glm::mat4(1.0f));
    palettes.resize(model->getSkins().size());
    for (std::size_t s = 0; s < palettes.size(); ++s) {
        palettes[s].assign(model->getSkins()[s].joints.size(), glm::mat4(1.0f));
    }
    resetPose();
    updatePose();
    return true;
}

void Sprite3D::setTexture(std::string_view texturePath) {
    setTexture(TextureCache::getInstance().addImage(texturePath));
}

void Sprite3D::setTexture(Texture2D* newTexture) { texture.reset(newTexture); }

// Gives one node per joint, or null for an unknown joint. `attachNodes` keeps a reference, so a
// node taken out of the tree survives and is added back here; one that has another parent by now
// stays there.
Node* Sprite3D::getAttachNode(std::string_view jointName) {
    const int node = findJoint(jointName);
    if (node < 0) return nullptr;
    for (const Ref<AttachNode>& attach : attachNodes) {
        if (attach->getJointNode() == node) {
            if (attach->getParent() == nullptr) addChild(attach.get());
            return attach.get();
        }
    }
    AttachNode* attach = AttachNode::create(node);
    if (!attach) return nullptr;
    attach->setName(std::string(jointName));
    addChild(attach);
    attachNodes.emplace_back(attach);
    // A joint pose set earlier in the frame may still be pending; computing it now gives the
    // caller a node already in place.
    updatePose();
    attach->followJoint(jointToModel[std::size_t(node)]);
    return attach;
}

int Sprite3D::findJoint(std::string_view jointName) const { return model ? model->findNode(jointName) : -1; }

// The pose is relative to the parent joint. It is only stored and flagged, so setting many joints
// costs one recomputation; an index out of range is ignored.
void Sprite3D::setJointPose(std::size_t node, const JointPose& local) {
    if (node >= pose.size()) return;
    pose[node] = local;
    poseDirty = true;
}

void Sprite3D::resetPose() {
    if (!model) return;
    const std::vector<ModelNode>& nodes = model->getNodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        pose[i].translation = nodes[i].translation;
        pose[i].rotation = nodes[i].rotation;
        pose[i].scale = nodes[i].scale;
    }
    poseDirty = true;
}

void Sprite3D::updatePose() {
    if (!model) return;
    if (poseDirty) {
        // Parents come before their children in the model's node list.
        const std::vector<ModelNode>& nodes = model->getNodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // A negative parent marks a root. With no rotation or scale, a root moved by (0, 1, 0)
            // and its child by (0, 2, 0) put the child at (0, 3, 0).
            const glm::mat4 above = nodes[i].parent >= 0 ? jointToModel[std::size_t(nodes[i].parent)] : glm::mat4(1.0f);
            const glm::mat4 joint = above * compose(pose[i]);
            // Key values are bounded, but a chain of large scales can still overflow: such a
            // joint stays on its parent rather than send infinities to the draw.
            jointToModel[i] = isFinite(joint) ? joint : above;
        }
        const std::vector<ModelSkin>& skins = model->getSkins();
        for (std::size_t s = 0; s < skins.size(); ++s) {
            const ModelSkin& skin = skins[s];
            for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                // The inverse bind matrix takes a vertex into the joint's own space, and the
                // joint's current matrix brings it back posed.
                palettes[s][j] = jointToModel[std::size_t(skin.joints[j])] * skin.inverseBind[j];
            }
        }
        poseDirty = false;
    }
    // Runs even when the pose is unchanged.
    for (const Ref<AttachNode>& attach : attachNodes) {
        attach->followJoint(jointToModel[std::size_t(attach->getJointNode())]);
    }
}

// `skin` is not checked and must be below the model's skin count. The reference is to the live
// palette, which later pose updates overwrite.
const std::vector<glm::mat4>& Sprite3D::getJointPalette(std::size_t skin) {
    updatePose();
    return palettes[skin];
}

void Sprite3D::setPlayingAnimation(Animation3D* animation, uint64_t animateSerial) {
    playingAnimation.reset(animation);
    playingSerial = animateSerial;
    lastAnimateSerial = animateSerial;
}

// Ignores an animation that has been replaced: if 8 took over from 7, a late stop from 7 leaves 8
// playing. `lastAnimateSerial` keeps its value after a clear.
void Sprite3D::clearPlayingAnimation(uint64_t animateSerial) {
    if (playingSerial != animateSerial) return;
    playingAnimation.reset();
    playingSerial = 0;
}

void Sprite3D::visit(Renderer& renderer, const glm::mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    // The attachment nodes must hold this frame's pose before the children are visited.
    updatePose();
    Node::visit(renderer, parentTransform, parentFlags);
}

void Sprite3D::draw(Renderer& renderer, const glm::mat4& worldTransform, uint32_t) {
    if (!model) return;
    drawTransform = worldTransform;
    // Captures one pointer, so the command is stored without allocating; it runs now, at
    // its place in the queue.
    renderer.addCustom([this](Renderer& r) { drawModel(r); });
}

// The nearest model above decides alone; plain nodes in between are skipped, and models further up
// are not asked.
bool Sprite3D::sharesDepthWithAncestor() const {
    for (const Node* n = getParent(); n != nullptr; n = n->getParent()) {
        if (const auto* above = dynamic_cast<const Sprite3D*>(n)) return above->isForce2DQueue();
    }
    return false;
}

void Sprite3D::drawModel(Renderer& renderer) {
    const uint64_t mesh = model->getMeshHandle(renderer.getBackend());
    if (mesh == 0) return;
    if (!force2DQueue) {
        renderer.needDepth();
    } else if (!sharesDepthWithAncestor()) {
        // A model in the 2D queue starts with fresh depth, unless the nearest model above is in
        // that queue too: clearing then would lose the depth it shares with that one.
        renderer.clearDepth();
    }
    updatePose();

    // Colour is premultiplied by opacity: red 255 at opacity 128 gives about 0.502 in both the red
    // and alpha channels.
    const float alpha = float(displayedOpacity) / 255.0f;
    const MaterialTechnique& technique = material ? material->getTechnique() : standardTechnique();
    MeshDraw draw;
    draw.mesh = mesh;
    draw.model = drawTransform;
    draw.viewProjection = renderer.getCurrentViewProjection();
    draw.texture = texture.get();
    draw.color[0] = float(displayedColor.r) / 255.0f * alpha;
    draw.color[1] = float(displayedColor.g) / 255.0f * alpha;
    draw.color[2] = float(displayedColor.b) / 255.0f * alpha;
    draw.color[3] = alpha;
    // Every part is drawn with one pass before the next pass begins, so 2 passes over 3 parts make
    // 6 draws in that order.
    for (const MaterialPass& pass : technique.passes) {
        draw.program = pass.program ? pass.program->getHandle(renderer.getBackend()) : 0;
        draw.uniforms = pass.uniforms.empty() ? nullptr : &pass.uniforms;
        draw.state = pass.state;
        for (const ModelPart& part : model->getParts()) {
            const std::vector<glm::mat4>& palette = palettes[std::size_t(part.skin)];
            draw.firstIndex = part.firstIndex;
            draw.indexCount = part.indexCount;
            draw.joints = palette.data();
            draw.jointCount = static_cast<uint32_t>(palette.size());
            renderer.drawMesh(draw);
        }
    }
}

void Sprite3D::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Node::describe(fields);
    fields.emplace_back("model", jsonQuote(modelPath));
    if (texture) fields.emplace_back("texture", jsonQuote(texture->getPath()));
    if (playingAnimation) fields.emplace_back("animation", jsonQuote(playingAnimation->getPath()));
}

}  // namespace engine
