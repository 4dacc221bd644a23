// Pickups: made from their definition, drifting with the world, collected with a burst.
#include "game/objects/GamePickup.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/RotateActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/core/Factory.h"
#include "engine/core/Random.h"
#include "engine/scene/ParticleSystem.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

GamePickup* GamePickup::createGamePickup(const std::string& id) {
    return engine::Factory::make<GamePickup>([&](GamePickup& pickup) {
        if (!pickup.init()) return false;
        pickup.id = id;
        pickup.setup(AppData::getInstance()->getPickupParameters(id));
        return true;
    });
}

// The effect's actions run on the parts, which the action manager keeps alive, and end
// in a call on this pickup: a pickup let go without cleanup must not be called back.
GamePickup::~GamePickup() {
    if (textureContainer != nullptr) textureContainer->stopAllActions();
}

void GamePickup::setup(Parameters parameters) {
    GameObject::setup(std::move(parameters));
    // Follows the base setup so that the type set here is the final one.
    objectType = GameObjectType::Pickup;
}

void GamePickup::update(float dt, engine::Vec2 offset) {
    GameObject::update(dt, offset);
    // Applies in every state, so a pickup that crosses the limit during its effect finishes before
    // the delayed callback runs.
    if (getPositionX() < Game::getOutputLimit()) state = ObjectState::Finished;
}

void GamePickup::isPickedUp() {
    state = ObjectState::PickedUp;
    collidable = false;

    float seconds = kFallbackEffectSeconds;
    // A missing particle file leaves the burst out (the system logs it once).
    if (engine::ParticleSystem* burst = engine::ParticleSystem::create(kParticleFile)) {
        burst->setPositionType(engine::ParticleSystem::PositionType::Relative);
        burst->setPosition(0.0f, 0.0f);
        burst->setAutoRemoveOnFinish(true);
        // Hung on the pickup rather than on the part container, so the container's shrinking and
        // fading do not touch the burst.
        addChild(burst);
        // A life of 1 s with a variance of 0.2 s gives (1 + 0.2) × 0.75 = 0.9 s here, and the
        // whole effect ends after 1.8 s.
        seconds = effectDuration(burst->getLife(), burst->getLifeVar());
    }
    const float angle = engine::random().randomReal(-kMaxTurnDegrees, kMaxTurnDegrees);

    // An object without parts still ends its effect: the actions run on the object then.
    engine::Node* parts = textureContainer != nullptr ? static_cast<engine::Node*>(textureContainer) : this;
    // Comes before the new actions; called later, it would stop them as well, and the pickup would
    // not get its callback.
    parts->stopAllActions();
    parts->runAction(engine::Spawn::create(engine::ScaleTo::create(seconds, 0.0f),
                                           engine::RotateTo::create(seconds, angle),
                                           engine::FadeTo::create(seconds, 0)));
    // Runs beside the spawn, not after it: the parts are gone at half time and the rest is left to
    // the particles.
    parts->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f * seconds),
                                              engine::CallFunc::create([this] { isPickedUpAnimationDone(); })));
}

void GamePickup::isPickedUpAnimationDone() {
    if (textureContainer != nullptr) {
        textureContainer->removeFromParent();
        // Cleared so that a second call skips the removal and only sets the state again.
        textureContainer = nullptr;
    }
    state = ObjectState::Finished;
}
