// Animate3D: plays a skeletal animation (Animation3D) on a model (Sprite3D) over the
// animation's duration, posing every node of the model whose name an animated node has
// (others keep their pose). The quality decides how key frames are sampled: none leaves
// the pose alone, low takes the nearest key frame, high interpolates. A transition time
// blends, over that many seconds from the start, from the pose the model had when the
// action started (the previous animation's) into this one; restarting the same action
// (each round inside RepeatForever) does not blend again. It runs once, or inside
// RepeatForever for a loop, and stops by tag through the ActionManager like any action.
// On any node other than a Sprite3D it does nothing.
//
//   auto* animate = Animate3D::create(Animation3D::create("3d/human/animations/run.c3b"));
//   animate->setQuality(Animate3DQuality::Low);
//   animate->setTransitionTime(0.25f);
//   RepeatForever* loop = RepeatForever::create(animate);
//   loop->setTag(1);
//   model->runAction(loop);
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Ref.h"
#include "engine/scene/Animation3D.h"
#include "engine/scene/Sprite3D.h"

namespace engine {

class Animate3D : public ActionInterval {
public:
    // Autoreleased; null for a null animation.
    static Animate3D* create(Animation3D* animation);

    void setQuality(Animate3DQuality q) { quality = q; }
    Animate3DQuality getQuality() const { return quality; }
    // Seconds of blending from the previous pose (default 0: none).
    void setTransitionTime(float seconds) { transitionTime = seconds > 0.0f ? seconds : 0.0f; }
    float getTransitionTime() const { return transitionTime; }
    Animation3D* getAnimation() const { return animation.get(); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    friend class Factory;
    explicit Animate3D(Animation3D* animation);

    Ref<Animation3D> animation;
    Animate3DQuality quality = Animate3DQuality::High;
    float transitionTime = 0.0f;
    uint64_t serial;               // tells this action from every other on a model
    Sprite3D* model = nullptr;     // the target, when it is a model
    std::vector<int> curveNodes;   // per curve of the animation: the model's node, or -1
    std::vector<JointPose> from;   // per curve: the pose at the start, for the blend
    bool blending = false;
};

}  // namespace engine
