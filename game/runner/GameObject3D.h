// GameObject3D: the humanoid character shown in 3D. A body model ("spy") with parts
// (components) hung on named joints of its skeleton, a skin texture chosen by name and one
// skeletal animation at a time, chosen by a small index from a fixed table. The runner
// wears one as its body and the start page shows one idling. It has no game logic and no
// per-frame work: it only poses itself through the animation it plays.
//
// Every model it makes (body and components) draws in the 2D queue, in scene-graph order
// with the 2D nodes around it.
//
//   GameObject3D* figure = GameObject3D::createGameObject3D("spy");
//   figure->addComponent("HEAD_CONTAINER", "3d/human/models/head/h-exp3.c3b", 1);
//   figure->setObjTexture("male_white");
//   figure->setAnimation(1, true);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Sprite3D.h"

class GameObject3D : public engine::Sprite3D {
public:
    // Node tag of a component that wears the body texture.
    static constexpr int kSkinTag = 1;
    // Action tag of the animation playing on the body.
    static constexpr int kAnimationActionTag = 1;
    // Key-frame blending from the previous animation into a new one, seconds.
    static constexpr float kTransitionSeconds = 0.25f;
    static constexpr const char* kBodyModel = "spy";
    static constexpr const char* kDefaultHeadModel = "head/h-exp3";
    static constexpr const char* kDefaultTexture = "male_black";
    static constexpr const char* kHeadAttachment = "HEAD_CONTAINER";
    static constexpr const char* kOutlineMaterial = "Shaders/materials/outline.material";
    static constexpr const char* kOutlineTechnique = "outline";

    // The body with nothing attached, no texture and no animation (autoreleased), or null
    // when the body model cannot be loaded. Every name gives the same body, "spy".
    static GameObject3D* createGameObject3D(const std::string& name);
    // A complete default character: dark skin, the default head, running.
    static GameObject3D* createGameObject3D();
    ~GameObject3D() override;

    // Loads the body; false when it cannot be loaded. `name` is not used.
    bool setupWithModels(const std::string& name);
    // Loads the body, gives it the "male_black" skin and the default head (not a
    // component; left off when it cannot be loaded) and starts the run cycle.
    bool setup();

    // Hangs the model file `componentPath` on the joint `attachmentName` with node tag
    // `componentTag`;
    // false, and nothing changes, when the joint or the model is missing.
    bool addComponent(const std::string& attachmentName, const std::string& componentPath, int componentTag);
    // The skin "3d/human/textures/<textureName>.png" on the body and on every component tagged
    // kSkinTag; other components keep theirs.
    void setObjTexture(const std::string& textureName);
    // Stops the animation playing and starts the one of `index` (see animationFile),
    // looping or once. An index without a file, or a file that cannot be loaded, leaves
    // the model standing in its last pose with no animation.
    void setAnimation(int index, bool loop);
    // The outline material on the body and every component; nothing changes when the
    // material cannot be loaded.
    void setOutline();

    // The animation file of `index`, or null for an index without one.
    static const char* animationFile(int index);
    // "3d/human/models/<name>.c3b" and "3d/human/textures/<name>.png".
    static std::string modelPath(std::string_view name);
    static std::string texturePath(std::string_view name);

    // The index of the animation started last, 0 when none was started.
    int getAnimationIndex() const { return animationIndex; }
    const std::vector<engine::Ref<engine::Sprite3D>>& getComponents() const { return components; }

    // Nothing to do each frame: the animation action poses the model.
    void update(float dt) override;

    std::string_view getTypeName() const override { return "GameObject3D"; }
    // Adds "animationIndex".
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class engine::Factory;
    GameObject3D() = default;

private:
    // The body and the look every model of the character starts with.
    bool loadBody();
    static void prepare(engine::Sprite3D* model);

    std::vector<engine::Ref<engine::Sprite3D>> components;  // in the order added
    int animationIndex = 0;
};
