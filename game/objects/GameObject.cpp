// The game object base: parts, placed shapes, collisions, motion and the turning law.
#include "game/objects/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintActions.h"
#include "engine/scene/JsonString.h"

GameObject::GameObject() {
    // Brings direction, velocity, goto angle and node rotation into agreement before any setup.
    setForwardAngle(0.0f);
    setCascadeColorEnabled(true);
}

GameObject::~GameObject() = default;

// Meant to run once per object: addTextures adds a new container and setupCollisions appends, so
// neither replaces what an earlier call made.
void GameObject::setup(Parameters parameters) {
    state = ObjectState::Active;
    addTextures(std::move(parameters.textures), parameters.spriteAnchor);
    setSpeed(parameters.speed);
    angularVelocity = 0.0f;
    rotationSpring = parameters.rotationSpring;
    rotationDamping = parameters.rotationDamping;
    rotationMaxSpeed = parameters.rotationMaxSpeed;
    rotationMinSpeed = -rotationMaxSpeed;
    setupCollisions(std::move(parameters.collisions), parameters.bounds);
}

void GameObject::addTextures(std::vector<GameObjectTexture::Texture> textures, engine::Vec2 spriteAnchor) {
    textureContainer = engine::Sprite::create();
    if (textureContainer == nullptr) return;
    textureContainer->setCascadeOpacityEnabled(true);
    textureContainer->setCascadeColorEnabled(true);
    spriteSize = engine::Size();
    // The record lists the parts in reverse file order; they are made in file order.
    for (auto it = textures.rbegin(); it != textures.rend(); ++it) addTexture(*it);
    // Set only now because spriteSize grows with each part that addTexture adds.
    textureContainer->setContentSize(spriteSize);
    textureContainer->setAnchorPoint(spriteAnchor);
    addChild(textureContainer);
}

void GameObject::addTexture(GameObjectTexture::Texture record) {
    // Copied first, since the record is moved away on the next line.
    const int zIndex = record.zIndex;
    GameObjectTexture* part = GameObjectTexture::createGameObjectTexture(std::move(record));
    if (part == nullptr) return;
    textureContainer->addChild(part, zIndex);
    // Measured after the part's setup has applied its scale and angle. Width and height are
    // maximised separately: parts of 40x10 and 20x30 give 40x30.
    const engine::Size box = part->getBoundingBox().size;
    spriteSize.width = std::max(spriteSize.width, box.width);
    spriteSize.height = std::max(spriteSize.height, box.height);
    // The spin is checked only here, and updateTextures walks only this list, so a part that does
    // not spin when it is added is never turned later.
    if (part->isRotating()) rotatingTextures.emplace_back(part);
}

void GameObject::setupCollisions(std::vector<Collision::Parameters> shapes, Geometrics::Rectangle /*bounds*/) {
    if (shapes.empty()) {
        hasCollisions = false;
        return;
    }
    hasCollisions = true;
    collisions.reserve(collisions.size() + shapes.size());
    // The second reversal restores file order: shapes A, B in the file are recorded as B, A and
    // stored here as A, B.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) collisions.push_back(std::make_unique<Collision>(*it));
}

void GameObject::updateCollisions() {
    if (!hasCollisions) return;
    const engine::Vec2 p = getPosition();
    const float theta = getRotationRadians();
    const engine::Vec2 q(std::cos(theta), std::sin(theta));
    // Each placement starts from the local point, so rounding errors do not build up over frames.
    // With position (100, 50) and a quarter turn, q is (0, 1) and local (10, 0) lands on (100,
    // 60).
    const auto place = [p, q](engine::Vec2 local) {
        return p + engine::Vec2(local.x * q.x - local.y * q.y, local.x * q.y + local.y * q.x);
    };
    for (std::size_t i = collisions.size(); i-- > 0;) {
        Collision& shape = *collisions[i];
        if (shape.shape == Collision::Shape::Segment) {
            shape.start = place(shape.localStart);
            shape.end = place(shape.localEnd);
        } else {
            shape.center = place(shape.localCenter);
        }
    }
}

void GameObject::update(float dt, engine::Vec2 offset) {
    // The move comes first so that the shapes are placed at this frame's position; placed earlier,
    // they would trail the sprite by one offset.
    move(offset);
    updateTextures(dt);
    updateCollisions();
}

void GameObject::willBeDeleted() { removeFromParent(); }

void GameObject::testDrawCollisions(engine::DrawNode* drawingNode) {
    if (!hasCollisions || drawingNode == nullptr) return;
    for (const auto& shape : collisions) {
        if (shape->shape == Collision::Shape::Segment) {
            drawingNode->drawLine(shape->start, shape->end, kDebugColor);
        } else {
            drawingNode->drawCircle(shape->center, shape->radius, 0.0f, kDebugCircleSegments, false, 1.0f, 1.0f,
                                    kDebugColor);
        }
    }
}

void GameObject::showCollision() {
    if (collisionTint) {
        // An old sequence left running would reach its callback and clear the handle of the new
        // flash.
        stopAction(collisionTint.get());
        collisionTint = nullptr;
    }
    // Full red at once, even when the stopped flash had left the colour part way to white.
    setColor(kFlashColor);
    // The sequence lets go of the handle when the tint has run its course.
    collisionTint.reset(runAction(engine::Sequence::create(engine::TintTo::create(kFlashSeconds, engine::Color3B::WHITE),
                                                           engine::CallFunc::create([this] { collisionTint = nullptr; }))));
}

void GameObject::move(engine::Vec2 offset) { setPosition(getPosition() - offset); }

void GameObject::updateTextures(float dt) {
    for (const auto& part : rotatingTextures) part->update(dt);
}

bool GameObject::collide(const GameObject* other, engine::Vec2& out) const {
    if (other == nullptr || other == this || !hasCollisions || !other->hasCollisions) return false;
    // Compares shapes as they were last placed, so both objects need updateCollisions after any
    // move or turn. The index is unsigned: testing before the decrement ends the loop after index
    // 0.
    for (std::size_t i = collisions.size(); i-- > 0;) {
        for (std::size_t j = other->collisions.size(); j-- > 0;) {
            if (collisions[i]->collide(*other->collisions[j], out)) return true;
        }
    }
    return false;
}

void GameObject::setSpeed(float value) {
    speed = value;
    velocity = direction * speed;
}

void GameObject::setForwardAngle(float angle) {
    forwardAngle = angle;
    // The goal moves along with the angle, so updateRotation finds nothing to do until
    // setGotoAngle names another one.
    gotoAngle = angle;
    direction = engine::Vec2(std::cos(angle), std::sin(angle));
    velocity = direction * speed;
    setRotationRadians(angle);
}

void GameObject::incrementForwardAngle(float step) {
    // Keeps the step as given, not the wrapped change: from 3.0 a step of 0.5 stores 0.5 here
    // while forwardAngle becomes about -2.78.
    angleStep = step;
    forwardAngle = static_cast<float>(Geometrics::angleSum(forwardAngle, step));
    direction = engine::Vec2(std::cos(forwardAngle), std::sin(forwardAngle));
    velocity = direction * speed;
    setRotationRadians(forwardAngle);
}

void GameObject::updateRotation(float dt) {
    // An exact match ends the step early: the node stays as it is, and angularVelocity keeps its
    // value for the next goal.
    if (gotoAngle == forwardAngle) {
        angleStep = 0.0f;
        return;
    }
    float error = static_cast<float>(Geometrics::angleDiff(gotoAngle, forwardAngle));
    // Limiting the error, not the velocity, caps the pull of the spring when the goal is far away.
    if (error > 0.0f && error > rotationMaxSpeed) {
        error = rotationMaxSpeed;
    } else if (error < 0.0f && error < rotationMinSpeed) {
        error = rotationMinSpeed;
    }
    // Spring first, then damping. From rest with error 3, the default factors 0.8, 0.5 and limit
    // 1, and dt 0.1: the error is cut to 1 and the velocity becomes (0 + 0.08) * 0.5 = 0.04. That
    // is applied as radians for this call, without another dt; damping also acts once per call
    // whatever dt is.
    angularVelocity = angularVelocity + error * (rotationSpring * dt);
    angularVelocity = angularVelocity * rotationDamping;
    incrementForwardAngle(angularVelocity);
    updateBodyAngle(forwardAngle);
}

GameObjectType GameObject::getObjectType(std::string_view text) {
    if (text == "pickup") return GameObjectType::Pickup;
    if (text == "obstacle") return GameObjectType::Obstacle;
    if (text == "secret") return GameObjectType::Secret;
    return GameObjectType::Obstacle;
}

void GameObject::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    engine::Sprite::describe(fields);
    fields.emplace_back("state", std::to_string(static_cast<int>(state)));
    fields.emplace_back("objectType", std::to_string(static_cast<int>(objectType)));
    // The id is free text and needs quoting; the two enums above go out as plain numbers.
    fields.emplace_back("id", engine::jsonQuote(id));
}
