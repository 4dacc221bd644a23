// GameObstacle: an object whose touch ends the run. For now it holds only its definition
// record, GameObstacle::Parameters, a GameObject::Parameters read with the frame-name
// pattern "%s" (frame names are the "texture" values unchanged); no base class yet.
#pragma once

#include "engine/core/Value.h"
#include "game/objects/GameObject.h"

class GameObstacle {
public:
    struct Parameters : GameObject::Parameters {
        Parameters() = default;
        explicit Parameters(const engine::ValueMap& map) : GameObject::Parameters(map, "%s") {}
    };
};
