// Sprite3D: a node that shows a skinned 3D model read from a GLB file. The model is drawn
// in scene-graph order among the 2D nodes, through the renderer's custom-command path,
// with depth testing and back-face culling, skinned on the GPU by its pose (each joint's
// translation, rotation and scale, set by skeletal animations). Its node transform
// (3D position, rotation in degrees about x, y and z, scale) places it in the 2D world
// at the same unit scale: one model unit is one design unit before scaling.
//
// With the force-2D-queue flag on, a model clears the depth of the target before it
// draws, so that it is depth-tested against itself only (and the models attached below
// it, which share its depth); 2D nodes drawn before it stay visible where it does not
// cover them, and 2D nodes drawn after it lie above it. With the flag off, models share
// the pass's depth, cleared once per pass.
//
// It does not cull against the view, sort transparent faces, or light beyond the
// standard program's soft light. Once loaded it allocates nothing per frame.
//
//   Sprite3D* body = Sprite3D::create("3d/human/models/spy.c3b");
//   body->setTexture("3d/human/textures/male_white.png");
//   body->setForce2DQueue(true);
//   if (Node* neck = body->getAttachNode("HEAD_CONTAINER")) neck->addChild(head);
//   body->runAction(RepeatForever::create(Animate3D::create(Animation3D::create(path))));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/ModelData.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/AttachNode.h"
#include "engine/scene/Node.h"

namespace engine {

class Animation3D;

// The local pose of one node of a model: parent space ← node space.
struct JointPose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

class Sprite3D : public Node {
public:
    // Autoreleased, or null when the model file is missing or malformed (logged once).
    static Sprite3D* create(std::string_view modelPath);
    // The same with a texture file set.
    static Sprite3D* create(std::string_view modelPath, std::string_view texturePath);
    ~Sprite3D() override;

    virtual bool initWithFile(std::string_view modelPath);

    // The diffuse texture, through the texture cache (a missing file draws the model in
    // plain white); the previous texture is released.
    void setTexture(std::string_view texturePath);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture.get(); }

    // The child node that follows the joint (or node) of this name, made on first ask;
    // null when the model has no node of that name.
    Node* getAttachNode(std::string_view jointName);

    // The material drawn with (retained); null: the standard program, one pass.
    void setMaterial(Material* newMaterial) { material.reset(newMaterial); }
    Material* getMaterial() const { return material.get(); }

    void setForce2DQueue(bool force) { force2DQueue = force; }
    bool isForce2DQueue() const { return force2DQueue; }

    const std::string& getModelPath() const { return modelPath; }
    const ModelData* getModelData() const { return model.get(); }

    // --- Pose ------------------------------------------------------------------------
    // Index of the model's node of this name, or -1.
    int findJoint(std::string_view jointName) const;
    std::size_t getJointCount() const { return pose.size(); }
    const JointPose& getJointPose(std::size_t node) const { return pose[node]; }
    void setJointPose(std::size_t node, const JointPose& local);
    // Back to the rest pose of the file.
    void resetPose();
    // Recomputes the joints' model-space transforms, the palettes and the attachment
    // nodes when the pose changed since the last time; at most once per change.
    void updatePose();
    // Model space ← node space, as of the last updatePose.
    const glm::mat4& getJointTransform(std::size_t node) const { return jointToModel[node]; }
    // The palette of `skin` (mesh space ← bind space per joint), brought up to date.
    const std::vector<glm::mat4>& getJointPalette(std::size_t skin);

    // Set by the animate action that plays on this model: the animation shown in tree
    // dumps, and the serial of the action that last posed the model.
    void setPlayingAnimation(Animation3D* animation, uint64_t animateSerial);
    void clearPlayingAnimation(uint64_t animateSerial);
    Animation3D* getPlayingAnimation() const { return playingAnimation.get(); }
    uint64_t getLastAnimateSerial() const { return lastAnimateSerial; }

    void visit(Renderer& renderer, const glm::mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags) override;

    std::string_view getTypeName() const override { return "Sprite3D"; }
    // "model", "texture" and, while one plays, "animation" (its file).
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class Factory;
    Sprite3D() = default;

private:
    void drawModel(Renderer& renderer);
    bool sharesDepthWithAncestor() const;

    std::shared_ptr<const ModelData> model;
    std::string modelPath;
    Ref<Texture2D> texture;
    Ref<Material> material;
    bool force2DQueue = false;

    std::vector<JointPose> pose;           // local, per node
    std::vector<glm::mat4> jointToModel;   // per node
    std::vector<std::vector<glm::mat4>> palettes;  // per skin
    std::vector<Ref<AttachNode>> attachNodes;  // made so far; children while nobody removes them
    bool poseDirty = true;

    Ref<Animation3D> playingAnimation;
    uint64_t playingSerial = 0;
    uint64_t lastAnimateSerial = 0;

    glm::mat4 drawTransform{1.0f};  // world ← model of the draw being queued
};

}  // namespace engine
