// The definition record of GameRunner, read from one element of "settings/runners.xml".
#include "game/runner/GameRunner.h"

// The 0.5 anchors stand until the map overrides them, each axis on its own. The id, anchor and
// animation keys are optional: without them the id stays empty and the animation keeps its default
// record.
GameRunner::Parameters::Parameters(const engine::ValueMap& map) : anchor(0.5f, 0.5f) {
    if (const auto it = map.find("id"); it != map.end()) {
        id = it->second.asString();
    }
    if (const auto it = map.find("anchor-x"); it != map.end()) {
        anchor.x = it->second.asFloat();
    }
    if (const auto it = map.find("anchor-y"); it != map.end()) {
        anchor.y = it->second.asFloat();
    }
    if (const auto it = map.find("animation"); it != map.end()) {
        animation = AnimationBuilder::AnimationParameters(it->second.asValueMap());
    }
    Collision::getCollisionsData(collisions, bounds, map, "collisions-running");
}
