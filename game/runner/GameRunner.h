// GameRunner: the player's character in a run. A game object whose collision shapes come
// from its runner definition ("settings/runners.xml") and whose body is a 3D character
// (GameObject3D) trailing running dust. It neither steers nor moves forward: every running
// frame the game layer hands it the world's angle and the active block, and it turns a
// tenth of the way towards the matching tilt and stands at the block's height. At game
// over it plays a fall once and its dust stops. It also holds its definition record,
// GameRunner::Parameters.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/scene/ParticleSystem.h"
#include "game/objects/AnimationBuilder.h"
#include "game/objects/Collision.h"
#include "game/objects/GameObject.h"
#include "game/objects/Geometrics.h"
#include "game/runner/GameObject3D.h"

class GameBlock;

class GameRunner : public GameObject {
public:
    struct Parameters {
        std::string id;
        // Stored, not used by the runner. (0, 0) in a default record; a record read from
        // a file without "anchor-x" / "anchor-y" gets 0.5 for each.
        engine::Vec2 anchor;
        AnimationBuilder::AnimationParameters animation;  // stored, not used by the runner
        std::vector<Collision::Parameters> collisions;    // reverse file order
        Geometrics::Rectangle bounds;  // box around the shapes and the origin

        Parameters() = default;
        // Keys "id", "anchor-x", "anchor-y", "animation" (a map) and "collisions-running".
        explicit Parameters(const engine::ValueMap& map);
        bool operator==(const Parameters&) const = default;
    };

    static constexpr const char* kBodyName = "spy";
    static constexpr const char* kHeadAttachment = "HEAD_CONTAINER";
    static constexpr const char* kHeadModel = "3d/human/models/head/h-exp3.c3b";
    static constexpr int kHeadTag = 1;
    static constexpr const char* kTexture = "male_white";
    static constexpr float kModelScale = 3.0f;
    // Height of the model's origin above the runner's (the active block's top edge). The
    // character's soles lie on its origin, so they stand on the top edge of the grass;
    // lower, they sink behind the block, which is drawn over the runner.
    static constexpr float kModelY = 0.0f;
    // Degrees about x, y and z: the character, which faces +z, turned to face the
    // direction of travel (screen right), seen a little from behind its right side.
    static constexpr float kModelTurnY = 100.0f;
    static constexpr int kRunAnimation = 1;
    static constexpr int kDeathAnimation = 3;
    static constexpr const char* kParticleFile = "settings/particles/running.plist";
    static constexpr engine::Vec2 kParticlePosition{-10.0f, 5.0f};  // in the model's space
    // The dust system turns back by the model's turn about the vertical axis, so that its
    // puffs lie in the screen's plane and drift back from the feet, not edge-on.
    static constexpr float kParticleGlobalZ = -1000.0f;  // under the body and the blocks
    static constexpr float kParticleScreenScale = 1.5f;  // relative to the runner

    // The runner of definition `id` (autoreleased), or null when the node cannot be
    // initialised. An id the definitions lack gives a runner without shapes; a missing
    // body model gives one with shapes but no body and no dust.
    static GameRunner* createGameRunner(const std::string& id);
    ~GameRunner() override;

    // Position (0, 0).
    void setupDefaultParameters();
    // Shapes from the definition, then the body (head, skin, pose, run cycle) and its dust.
    void build();

    // One step towards the tilt that matches the world's angle and the active block's
    // slope (radians, counter-clockwise): turnFactor of the remaining difference, the
    // short way round. `activeBlock` may be null (a flat block).
    void setEnviromentAngle(float environmentAngle, const GameBlock* activeBlock);
    // Stands at the active block's height and places the shapes there. `dt` is not used.
    void update(float dt) override;
    using GameObject::update;
    // The body's animation (GameObject3D's table); the fall (kDeathAnimation) also stops
    // the dust, whose particles live out their life. Nothing without a body.
    void setAnimation(int index, bool loop);

    float getTurnFactor() const { return turnFactor; }
    float getTargetAngle() const { return targetAngle; }
    const std::string& getRunnerId() const { return runnerId; }
    GameObject3D* getModel() const { return model; }
    engine::ParticleSystem* getRunningParticles() const { return runningParticles; }

    std::string_view getTypeName() const override { return "GameRunner"; }
    // Adds "runnerId", "targetAngle" and "animationIndex" (0 without a body).
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class engine::Factory;
    GameRunner() = default;

private:
    float turnFactor = 0.1f;
    GameObject3D* model = nullptr;                       // child of the runner
    engine::ParticleSystem* runningParticles = nullptr;  // child of the model
    std::string runnerId;
    float targetAngle = 0.0f;  // radians, counter-clockwise
};
