// GamePickup: an object that the runner collects (a coin). For now it holds only its
// definition record, GamePickup::Parameters, a GameObject::Parameters read with the
// frame-name pattern "%s"; the collecting effect comes later (no base class yet).
#pragma once

#include "engine/core/Value.h"
#include "game/objects/GameObject.h"

class GamePickup {
public:
    struct Parameters : GameObject::Parameters {
        Parameters() = default;
        explicit Parameters(const engine::ValueMap& map) : GameObject::Parameters(map, "%s") {}
    };
};
