// GameObject: the common base of everything that moves through a run and can be hit (the
// runner, obstacles, pickups). It is a sprite node holding a texture container with the
// object's textured parts, a list of collision shapes that it places in its parent's
// coordinates every frame and tests against another object's shapes, a forward direction
// with a speed and a turning law, a type (what a collision with it means) and a life
// state (when the game layer removes it). It also holds the definition record of an
// obstacle or pickup, GameObject::Parameters, as the settings files give it.
//
// It is never scheduled: the game layer calls update(dt, offset) once a frame, which
// scrolls the object, spins its spinning parts and re-places its shapes. It never moves
// by its own velocity, and neither update nor collide allocates.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "game/objects/Collision.h"
#include "game/objects/GameObjectTexture.h"
#include "game/objects/GameObjectType.h"
#include "game/objects/Geometrics.h"

class GameObject : public engine::Sprite {
public:
    // Definition of an obstacle or pickup kind; the defaults apply both to a default
    // record and to keys missing from a file.
    struct Parameters {
        std::string id;
        std::string name;               // stored; not used by any operation
        float speed = 0.0f;             // along the forward direction, pixels per second
        float rotationSpring = 0.8f;    // turning law: spring factor
        float rotationDamping = 0.5f;   // turning law: damping factor
        float rotationMaxSpeed = 1.0f;  // turning law: limit of the angle error, radians
        engine::Vec2 spriteAnchor;      // anchor of the texture container; (0, 0)
        std::vector<GameObjectTexture::Texture> textures;  // reverse file order
        std::vector<Collision::Parameters> collisions;      // reverse file order
        Geometrics::Rectangle bounds;   // box around the shapes and the origin

        Parameters() = default;
        // Keys "id", "name", "speed", "rotationSpring", "rotationDamping",
        // "rotationMaxSpeed", "spriteAnchorX", "spriteAnchorY", "textures" (each part's
        // frame name is `texturePattern` formatted with its "texture") and "collisions".
        Parameters(const engine::ValueMap& map, std::string_view texturePattern);
        bool operator==(const Parameters&) const = default;
    };

    // Red of the debug drawing and the flash; white that the flash tints back to.
    static constexpr engine::Color4F kDebugColor{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr engine::Color3B kFlashColor{255, 0, 0};
    static constexpr float kFlashSeconds = 0.05f;  // tint back to white
    static constexpr unsigned kDebugCircleSegments = 50;

    ~GameObject() override;

    // State Active; parts from the record's textures (anchored by spriteAnchor); speed;
    // the turning law's factors (rotationMinSpeed = -rotationMaxSpeed); shapes.
    void setup(Parameters parameters);
    // A new texture container with the parts in file order; its content size becomes
    // the largest part width and height, its anchor `spriteAnchor`.
    void addTextures(std::vector<GameObjectTexture::Texture> textures, engine::Vec2 spriteAnchor);
    // One part; skipped when its sprite frame does not exist.
    void addTexture(GameObjectTexture::Texture record);
    // Appends one placed shape per record, in file order; an empty list leaves the
    // object without shapes. `bounds` is accepted and not used.
    void setupCollisions(std::vector<Collision::Parameters> shapes, Geometrics::Rectangle bounds);

    // Places the shapes: rotated by the node rotation about the object's origin and
    // moved by its position (scale and anchor play no part).
    virtual void updateCollisions();
    // move(offset), updateTextures(dt), updateCollisions().
    virtual void update(float dt, engine::Vec2 offset);
    using engine::Sprite::update;  // the node's own per-frame update (the runner's)
    // Removes the object from its parent node.
    virtual void willBeDeleted();
    // Draws the placed shapes into `drawingNode` (red), without clearing it.
    virtual void testDrawCollisions(engine::DrawNode* drawingNode);
    // Flashes the object red, tinting back to white over kFlashSeconds; a flash still
    // running is stopped first, so only one runs at a time.
    virtual void showCollision();

    // position -= offset.
    void move(engine::Vec2 offset);
    // One frame of spin for every spinning part.
    void updateTextures(float dt);

    // Whether any shape of this object meets any shape of `other`; `out` receives the
    // contact point of the first pair found (this object's last shape first, against
    // `other`'s last first) and is left alone otherwise. Never true against itself or
    // when either object has no shapes.
    bool collide(const GameObject* other, engine::Vec2& out) const;

    void setSpeed(float value);
    // Sets the forward and goto angles (radians, not wrapped), the direction, velocity
    // and node rotation.
    void setForwardAngle(float angle);
    float getForwardAngle() const { return forwardAngle; }
    void setGotoAngle(float angle) { gotoAngle = angle; }
    // Turns by `step` radians, wrapped into [-π, π]; the goto angle stays.
    void incrementForwardAngle(float step);
    // One step of the turning law towards the goto angle.
    void updateRotation(float dt);
    void updateBodyAngle(float angle) { bodyAngle = angle; }
    engine::Size getSpriteSize() const { return spriteSize; }

    // "pickup", "obstacle", "secret" by name; every other text is an obstacle.
    static GameObjectType getObjectType(std::string_view text);

    GameObjectType getObjectType() const { return objectType; }
    ObjectState getState() const { return state; }
    bool isCollidable() const { return collidable; }
    bool getHasCollisions() const { return hasCollisions; }
    const std::string& getId() const { return id; }
    const std::vector<std::unique_ptr<Collision>>& getCollisions() const { return collisions; }
    engine::Sprite* getTextureContainer() const { return textureContainer; }
    const std::vector<engine::Ref<GameObjectTexture>>& getRotatingTextures() const { return rotatingTextures; }
    engine::Vec2 getDirection() const { return direction; }
    engine::Vec2 getVelocity() const { return velocity; }
    float getSpeed() const { return speed; }
    float getAngularVelocity() const { return angularVelocity; }
    void setAngularVelocity(float value) { angularVelocity = value; }
    float getAngleStep() const { return angleStep; }
    float getGotoAngle() const { return gotoAngle; }
    float getBodyAngle() const { return bodyAngle; }
    // The flash still running, or null.
    engine::Action* getCollisionTint() const { return collisionTint.get(); }

    std::string_view getTypeName() const override { return "GameObject"; }
    // Adds "state", "objectType" (their numbers) and "id".
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    GameObject();

    GameObjectType objectType = GameObjectType::Decoration;  // set by a subclass's setup
    std::vector<std::unique_ptr<Collision>> collisions;       // placed shapes, file order
    bool hasCollisions = false;
    engine::Vec2 velocity;  // speed × direction; nothing moves the object by it
    ObjectState state = ObjectState::Created;
    float rotationSpring = 0.0f;
    float rotationDamping = 0.0f;
    float rotationMaxSpeed = 0.0f;  // radians
    float rotationMinSpeed = 0.0f;  // radians; -rotationMaxSpeed after setup
    float forwardAngle = 0.0f;      // radians, counter-clockwise; also the node rotation
    bool collidable = true;
    engine::Ref<engine::Action> collisionTint;  // the running flash, if any
    std::string id;                 // definition id the object was made from
    engine::Sprite* textureContainer = nullptr;  // child of the object, holds the parts
    std::vector<engine::Ref<GameObjectTexture>> rotatingTextures;
    engine::Vec2 direction{1.0f, 0.0f};
    float speed = 0.0f;
    float angularVelocity = 0.0f;   // radians per step
    float angleStep = 0.0f;         // the last increment of forwardAngle, radians
    float gotoAngle = 0.0f;         // radians
    float bodyAngle = 0.0f;         // radians
    engine::Size spriteSize;        // largest part width and height
};
