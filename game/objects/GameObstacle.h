// GameObstacle: an object whose touch ends the run (the game layer ends it; the obstacle
// itself changes nothing when touched). It is built from its definition, looked up by id
// in the catalogue, drifts with the world and finishes once it has scrolled past the game
// layer's output limit. It also holds its definition record, GameObstacle::Parameters, a
// GameObject::Parameters read with the frame-name pattern "%s".
#pragma once

#include <string>

#include "engine/core/Value.h"
#include "game/objects/GameObject.h"

class GameObstacle : public GameObject {
public:
    struct Parameters : GameObject::Parameters {
        Parameters() = default;
        explicit Parameters(const engine::ValueMap& map) : GameObject::Parameters(map, "%s") {}
    };

    // An obstacle of the kind `id` names (autoreleased); an id without definition gives
    // one without parts and shapes. Null only when the sprite cannot be initialised.
    static GameObstacle* createGameObstacle(const std::string& id);
    ~GameObstacle() override;

    // GameObject::setup, then the type Obstacle.
    void setup(Parameters parameters);
    // GameObject::update, then Finished once x is left of the output limit.
    void update(float dt, engine::Vec2 offset) override;
    using GameObject::update;

    std::string_view getTypeName() const override { return "GameObstacle"; }

protected:
    friend class engine::Factory;
    GameObstacle() = default;
};
