// The sprite node of one textured part of a game object.
#include "game/objects/GameObjectTexture.h"

#include "engine/core/Factory.h"
#include "engine/render/SpriteFrameCache.h"

// Looks the frame up in the shared cache first, so a record naming an absent frame yields null and
// setup never runs. Setup then turns the record into node properties and keeps the spin speed,
// which update applies frame by frame.
GameObjectTexture* GameObjectTexture::createGameObjectTexture(Texture record) {
    return engine::Factory::make<GameObjectTexture>([&](GameObjectTexture& part) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(record.texture);
        if (frame == nullptr || !part.initWithSpriteFrame(frame)) return false;
        part.setup(std::move(record));
        return true;
    });
}

GameObjectTexture::~GameObjectTexture() = default;

void GameObjectTexture::setup(Texture record) {
    rotating = false;
    // Groups of -1 and 0 both give tag 0; group 3 gives tag 3.
    setTag(record.group > 0 ? record.group : 0);
    setAnchorPoint(record.anchor);
    setCascadeColorEnabled(true);
    // The record counts its angle counter-clockwise, as the radians setter does.
    if (record.angle != 0.0f) setRotationRadians(engine::degreesToRadians(record.angle));
    if (record.scale.x != 1.0f) setScaleX(record.scale.x);
    if (record.scale.y != 1.0f) setScaleY(record.scale.y);
    if (record.defaultColor != engine::Color3B::WHITE) setColor(record.defaultColor);
    if (!record.name.empty()) setName(std::move(record.name));
    if (record.rotation != 0.0f) {
        rotating = true;
        rotationSpeed = record.rotation;
    }
}

void GameObjectTexture::update(float dt) {
    // At 90 degrees per second, a dt of 0.5 adds 45 degrees, clockwise, unlike the record's
    // initial angle.
    if (rotationSpeed != 0.0f) setRotation(getRotation() + rotationSpeed * dt);
}
