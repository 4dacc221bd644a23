// GamePickup: an object that the runner collects (a coin). Built from its definition,
// looked up by id in the catalogue, it drifts with the world; when collected it bursts
// into particles ("settings/particles/pickup-coin.plist") while its parts shrink, turn
// and fade, and finishes when the effect is over, or earlier once it has scrolled past
// the game layer's output limit. It also holds its definition record,
// GamePickup::Parameters, a GameObject::Parameters read with the frame-name pattern "%s".
#pragma once

#include <string>

#include "engine/core/Value.h"
#include "game/objects/GameObject.h"

class GamePickup : public GameObject {
public:
    struct Parameters : GameObject::Parameters {
        Parameters() = default;
        explicit Parameters(const engine::ValueMap& map) : GameObject::Parameters(map, "%s") {}
    };

    static constexpr const char* kParticleFile = "settings/particles/pickup-coin.plist";
    // Share of the particles' longest life (life + variance) that the parts take to
    // shrink, turn and fade; the effect ends after twice that.
    static constexpr float kEffectShare = 0.75f;
    // Shrink, turn and fade time when the particle file cannot be loaded: the effect
    // then ends 0.5 s after the collection.
    static constexpr float kFallbackEffectSeconds = 0.25f;
    static constexpr float kMaxTurnDegrees = 30.0f;  // the parts turn by [-30, 30) degrees

    // A pickup of the kind `id` names (autoreleased); an id without definition gives one
    // without parts and shapes. Null only when the sprite cannot be initialised.
    static GamePickup* createGamePickup(const std::string& id);
    ~GamePickup() override;

    // GameObject::setup, then the type Pickup.
    void setup(Parameters parameters);
    // GameObject::update, then Finished once x is left of the output limit.
    void update(float dt, engine::Vec2 offset) override;
    using GameObject::update;

    // Collected: state PickedUp, no longer collidable, the particle burst and the parts'
    // shrink, turn and fade; isPickedUpAnimationDone runs 2 × the effect time later.
    void isPickedUp();
    // The end of the effect: the parts go and the state becomes Finished.
    void isPickedUpAnimationDone();

    // Shrink, turn and fade time of a burst whose particles live `life` ± `lifeVariance`
    // seconds.
    static float effectDuration(float life, float lifeVariance) { return (life + lifeVariance) * kEffectShare; }

    std::string_view getTypeName() const override { return "GamePickup"; }

protected:
    friend class engine::Factory;
    GamePickup() = default;
};
