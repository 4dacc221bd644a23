// ParticleSystem: a node that emits textured, coloured quads from a particle-editor
// property list and moves them each frame, drawn as one batch with the system's texture
// and blend. Two emitter kinds: gravity (speed along an angle, gravity, radial and
// tangential acceleration) and radius (particles circle the emitter while their radius
// runs from a start to an end value). Where particles live once emitted depends on the
// position type: free particles stay in the world where they were born (a trail behind
// a moving emitter), relative ones move with the system's parent, grouped ones with the
// system itself.
// Particles live in a pool sized once from the file's particle count, so a running system
// allocates nothing per frame. Randomness comes from an injectable generator (the
// engine's by default), so a seeded run draws the same particles every time. A missing or
// malformed file gives no system and one log line naming the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Random;

class ParticleSystem : public Node {
public:
    // Largest pool a file may ask for; a file asking for more is refused.
    static constexpr int kMaxParticles = 10000;
    // Duration value of a system that emits for ever.
    static constexpr float kDurationInfinity = -1.0f;
    // Size value meaning "the end size is the start size".
    static constexpr float kStartSizeEqualToEndSize = -1.0f;
    // End-radius value meaning "the radius stays at its start value".
    static constexpr float kStartRadiusEqualToEndRadius = -1.0f;

    enum class EmitterMode { Gravity = 0, Radius = 1 };
    enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

    // An autoreleased, running system loaded from a particle property list (resolved
    // through FileUtils), or null with one log line when the file is missing or
    // malformed. A texture file named in it is taken relative to the plist's folder,
    // through the search paths first (density folders), then beside the plist itself.
    static ParticleSystem* create(const std::string& plistFile);
    // The same from an already-read dictionary; `fileForLog` is the name of the plist it
    // came from, for log lines and as the folder a texture file name is relative to.
    static ParticleSystem* createWithDictionary(const ValueMap& dictionary, const std::string& fileForLog);

    ~ParticleSystem() override;

    // --- Emission -----------------------------------------------------------------------
    // Stops emitting; particles already out live out their life.
    void stopSystem();
    // Starts emitting again from a fresh elapsed time (living particles stay).
    void resetSystem();
    // Emitting now (false once stopped or once a finite duration has run out).
    bool isActive() const { return active; }
    // Particles alive now.
    int getParticleCount() const { return particleCount; }
    // Size of the pool: the most particles alive at once.
    int getTotalParticles() const { return totalParticles; }
    // Particles per second.
    float getEmissionRate() const { return emissionRate; }
    void setEmissionRate(float perSecond);
    // Seconds of emission, or kDurationInfinity.
    float getDuration() const { return duration; }
    void setDuration(float seconds);
    // Seconds since emission (re)started.
    float getElapsed() const { return elapsed; }
    // Life of a particle in seconds, and the variance: each particle lives life ± var.
    float getLife() const { return life; }
    void setLife(float seconds);
    float getLifeVar() const { return lifeVar; }
    void setLifeVar(float seconds);

    // When on, the system removes itself from its parent once it has stopped emitting
    // and its last particle has died.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }

    void setPositionType(PositionType type) { positionType = type; }
    PositionType getPositionType() const { return positionType; }
    EmitterMode getEmitterMode() const { return emitterMode; }

    // The generator drawn from (not owned; must outlive the system); null goes back to
    // the engine's process-wide one.
    void setRandom(Random* generator);

    // --- Appearance ---------------------------------------------------------------------
    Texture2D* getTexture() const { return texture.get(); }
    void setTexture(Texture2D* newTexture);
    BlendFunc getBlendFunc() const { return blendFunc; }
    void setBlendFunc(BlendFunc blend) { blendFunc = blend; }
    // Where new particles start, in the system's own space, with a random offset of up
    // to ± the variance on each axis.
    Vec2 getSourcePosition() const { return sourcePosition; }
    void setSourcePosition(Vec2 offset) { sourcePosition = offset; }
    Vec2 getPositionVariance() const { return positionVariance; }
    void setPositionVariance(Vec2 variance) { positionVariance = variance; }

    // --- Node ---------------------------------------------------------------------------
    void onEnter() override;
    // Advances emission and every living particle by dt seconds.
    void update(float dt) override;
    void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags) override;

    std::string_view getTypeName() const override { return "ParticleSystem"; }
    // "particles": the live count; "active": whether it still emits; "file": the plist.
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class Factory;
    ParticleSystem();
    // `resolvedFile`: the plist's full path, beside which a texture file is looked for
    // last (may be empty); `fileForLog`: the plist's name as asked for.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& resolvedFile,
                            const std::string& fileForLog);
    bool loadTexture(const ValueMap& dictionary, const std::string& resolvedFile, const std::string& fileForLog);
    // The steps of initWithDictionary; `read` remembers the first value that is not a number.
    class NumberReader;
    bool readCapacity(NumberReader& read);
    void readLooks(NumberReader& read);
    void readEmitterMode(NumberReader& read);
    void chooseBlend(float source, float destination);
    void makeQuads();

    struct Particle {
        Vec2 position;      // relative to the emitter's birth place (see `origin`)
        // Where the emitter was at birth: in world space (free) or the parent's (relative).
        glm::vec3 origin{0.0f};
        Color4F color;
        Color4F colorDelta;  // per second
        float size = 0.0f;
        float sizeDelta = 0.0f;
        float rotation = 0.0f;
        float rotationDelta = 0.0f;
        float timeToLive = 0.0f;
        // Gravity mode.
        Vec2 direction;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
        // Radius mode.
        float angle = 0.0f;
        float radiansPerSecond = 0.0f;
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    };

    // Emits one particle into the next free slot of the pool, born at `origin`.
    void addParticle(const glm::vec3& origin);
    void initParticle(Particle& particle);
    // Where the emitter is now in the space its particles are kept in.
    glm::vec3 currentOrigin() const;
    float draw01();
    float drawMinus1To1();

    // The pool (sized once) and the quads drawn from it (sized once too).
    std::vector<Particle> particles;
    std::vector<Vertex> quadVertices;
    std::vector<uint16_t> quadIndices;
    int particleCount = 0;
    int totalParticles = 0;

    // Emission.
    bool active = true;
    bool autoRemoveOnFinish = false;
    float duration = kDurationInfinity;
    float elapsed = 0.0f;
    float emissionRate = 0.0f;
    float emitCounter = 0.0f;
    EmitterMode emitterMode = EmitterMode::Gravity;
    PositionType positionType = PositionType::Free;
    Random* generator = nullptr;

    // Particle properties with their variances.
    float life = 0.0f, lifeVar = 0.0f;
    float angle = 0.0f, angleVar = 0.0f;
    float startSize = 0.0f, startSizeVar = 0.0f;
    float endSize = 0.0f, endSizeVar = 0.0f;
    float startSpin = 0.0f, startSpinVar = 0.0f;
    float endSpin = 0.0f, endSpinVar = 0.0f;
    Color4F startColor, startColorVar, endColor, endColorVar;
    Vec2 sourcePosition;
    Vec2 positionVariance;

    struct GravityMode {
        Vec2 gravity;
        float speed = 0.0f, speedVar = 0.0f;
        float radialAccel = 0.0f, radialAccelVar = 0.0f;
        float tangentialAccel = 0.0f, tangentialAccelVar = 0.0f;
        bool rotationIsDir = false;  // particles turn to face where they fly
    } gravityMode;
    struct RadiusMode {
        float startRadius = 0.0f, startRadiusVar = 0.0f;
        float endRadius = 0.0f, endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f, rotatePerSecondVar = 0.0f;
    } radiusMode;

    std::string file;  // as the caller named it
    Ref<Texture2D> texture;
    BlendFunc blendFunc = BlendFunc::premultiplied();
    // Whether the texture's colours are premultiplied (ours always are): tints are then
    // premultiplied too.
    bool opacityModifyRgb = true;
};

}  // namespace engine
