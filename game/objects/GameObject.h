// GameObject: the common base of everything that moves through a run and can be hit
// (runner, obstacles, pickups). For now it holds only the definition record of an obstacle
// or pickup, GameObject::Parameters, as the settings files give it; the object node with
// its parts, shapes and turning law comes later (no base class yet).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "game/objects/Collision.h"
#include "game/objects/GameObjectTexture.h"
#include "game/objects/Geometrics.h"

class GameObject {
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
};
