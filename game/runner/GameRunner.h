// GameRunner: the player's character. For now it holds only its definition record,
// GameRunner::Parameters, as "settings/runners.xml" gives it; the runner object with its
// 3D body, tilt and height comes later (no base class yet).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "game/objects/AnimationBuilder.h"
#include "game/objects/Collision.h"
#include "game/objects/Geometrics.h"

class GameRunner {
public:
    struct Parameters {
        std::string id;
        // Stored, not used by the runner. (0, 0) in a default record; a record read from
        // a file without "anchor-x" / "anchor-y" gets 0.5 for each.
        engine::Vec2 anchor;
        AnimationBuilder::AnimationParameters animation;  // stored, not used by the runner
        std::vector<Collision::Parameters> collisions;    // reverse file order
        Geometrics::Rectangle bounds;  // box around the shapes and the origin

        Parameters() = default;
        // Keys "id", "anchor-x", "anchor-y", "animation" (a map) and "collisions-running".
        explicit Parameters(const engine::ValueMap& map);
        bool operator==(const Parameters&) const = default;
    };
};
