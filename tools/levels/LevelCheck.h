// The checks of `pebble-levels check`: walks one level file's root map the way the game
// reads it and lists what the game would silently take a default for or leave out:
// unknown keys, values of the wrong type, numbers that are not finite, colours that are
// not three numbers, speeds that would stop the track, blocks without width, track values
// the builder cuts short, objects the game does not place, ids the settings files do not
// define, hints the game cannot show.
// It does not judge whether a level can be beaten; the level tests do that.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace levels {

struct Finding {
    std::string path;     // key path inside the file, as world[2].objects[0].id
    std::string message;  // what is wrong, in a sentence
};

struct KnownIds {
    std::set<std::string, std::less<>> obstacles;  // ids of settings/obstacles.xml
    std::set<std::string, std::less<>> pickups;    // ids of settings/pickups.xml
};

std::vector<Finding> checkLevel(const engine::ValueMap& root, const KnownIds& ids);

}  // namespace levels
