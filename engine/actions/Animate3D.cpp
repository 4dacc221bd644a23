/*
 * Plays an Animation3D on a Sprite3D by writing sampled joint poses to it. Starting resolves
 * curves to joints and records their current poses; each update then samples the curves at the
 * elapsed time, blends from the recorded poses if another animation came before, and refreshes the
 * model. curveNodes and from run parallel to the animation's curves.
 */
#include "engine/actions/Animate3D.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Factory.h"

namespace engine {

namespace {

// Starts at 1 because startWithTarget reads a last serial of 0 as no earlier animation.
uint64_t gNextSerial = 1;

}  // namespace

Animate3D* Animate3D::create(Animation3D* animation) {
    if (!animation) return nullptr;
    return Factory::makeConstructed<Animate3D>(animation);
}

Animate3D::Animate3D(Animation3D* anim)
    : ActionInterval(anim->getDuration()), animation(anim), serial(gNextSerial++) {}

void Animate3D::startWithTarget(Node* newTarget) {
    ActionInterval::startWithTarget(newTarget);
    model = dynamic_cast<Sprite3D*>(newTarget);
    // On any other kind of node the action still runs its time, but update changes nothing.
    if (!model) return;
    const std::vector<Animation3D::Curve>& curves = animation->getCurves();
    // Sizes repeat from round to round, so the vectors keep their storage.
    curveNodes.resize(curves.size());
    from.resize(curves.size());
    for (std::size_t c = 0; c < curves.size(); ++c) {
        curveNodes[c] = model->findJoint(curves[c].nodeName);
        if (curveNodes[c] >= 0) from[c] = model->getJointPose(std::size_t(curveNodes[c]));
    }
    const uint64_t previous = model->getLastAnimateSerial();
    // A restart of this same action finds its own serial and does not blend.
    blending = transitionTime > 0.0f && previous != 0 && previous != serial;
    model->setPlayingAnimation(animation.get(), serial);
}

void Animate3D::stop() {
    if (model) model->clearPlayingAnimation(serial);
    model = nullptr;
    ActionInterval::stop();
}

void Animate3D::update(float t) {
    if (!model || quality == Animate3DQuality::None) return;
    const float time = std::clamp(t, 0.0f, 1.0f) * getDuration();
    // A pose of no duration (one key frame) is taken at once: there is no time to blend in.
    const float weight = blending && getDuration() > 0.0f ? std::min(time / transitionTime, 1.0f) : 1.0f;
    // With a transitionTime of 0.2, time 0.05 gives weight 0.25, a quarter of the way from the
    // recorded pose; once 1 is reached, blending stays off until the next start.
    if (weight >= 1.0f) blending = false;
    const std::vector<Animation3D::Curve>& curves = animation->getCurves();
    for (std::size_t c = 0; c < curves.size(); ++c) {
        if (curveNodes[c] < 0) continue;
        const Animation3D::Curve& curve = curves[c];
        // Starting from the joint's current pose leaves channels without keys as they are.
        JointPose pose = model->getJointPose(std::size_t(curveNodes[c]));
        if (!curve.translation.empty()) pose.translation = Animation3D::sample(curve.translation, time, quality);
        if (!curve.rotation.empty()) pose.rotation = Animation3D::sample(curve.rotation, time, quality);
        if (!curve.scale.empty()) pose.scale = Animation3D::sample(curve.scale, time, quality);
        if (weight < 1.0f) {
            const JointPose& start = from[c];
            pose.translation = glm::mix(start.translation, pose.translation, weight);
            pose.rotation = glm::slerp(start.rotation, pose.rotation, weight);
            pose.scale = glm::mix(start.scale, pose.scale, weight);
        }
        model->setJointPose(std::size_t(curveNodes[c]), pose);
    }
    // Attached nodes follow at once, not only when the model is next drawn.
    model->updatePose();
}

}  // namespace engine
