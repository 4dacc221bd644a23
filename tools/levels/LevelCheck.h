// The checks of `pebble-levels check`: walks one level file's root map the way the game
// reads it and lists what the game would silently take a default for or leave out:
// unknown keys, values of the wrong type, numbers that are not finite, colours that are
// not three numbers, speeds that would stop the track, blocks without width, track values
// the builder cuts short, objects the game does not place, ids the settings files do not
// define, hints the game cannot show, and obstacles that the runner cannot pass in any
// row its block can be moved to. It does not judge whether a whole level can be beaten in
// time; the level tests do that.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/objects/GameObstacle.h"
#include "game/runner/GameRunner.h"

namespace levels {

struct Finding {
    std::string path;     // key path inside the file, as world[2].objects[0].id
    std::string message;  // what is wrong, in a sentence
};

struct KnownIds {
    std::set<std::string, std::less<>> obstacles;  // ids of settings/obstacles.xml
    std::set<std::string, std::less<>> pickups;    // ids of settings/pickups.xml
    // The obstacles' definitions and the runner's, for the passing test; without the
    // runner no obstacle is judged.
    std::map<std::string, GameObstacle::Parameters, std::less<>> obstacleDefinitions;
    std::optional<GameRunner::Parameters> runner;
};

// Rows above and below its own that a block is tried in when an obstacle on it is judged.
inline constexpr int kRowsTried = 3;

// Whether the runner, standing on a block `rows` rows above the block's own row, meets the
// obstacle `obstacle` placed on it at (`x` × the block's width, `y` pixels) from its
// top-left corner, anywhere along its way over the block. `widthTiles` and `slopeTiles`
// are the block's.
bool runnerMeetsObstacle(const GameRunner::Parameters& runner, const GameObstacle::Parameters& obstacle,
                         int widthTiles, int slopeTiles, float x, float y, int rows);

std::vector<Finding> checkLevel(const engine::ValueMap& root, const KnownIds& ids);

}  // namespace levels
