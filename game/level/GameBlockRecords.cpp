// The level-file records of GameBlock: a block, an object on it, its environment
// changes, and the object type names.
#include <algorithm>

#include "game/level/GameBlock.h"

using engine::ValueMap;

namespace {

// Returns a pointer into the map itself, so it holds only while the map lives and keeps that
// entry; null means the key is absent and the caller leaves its field as it was.
const engine::Value* find(const ValueMap& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// The wide parameter lets callers add two int positions as long long before clamping, so the sum
// cannot overflow on the way in.
int GameBlock::clampToTrack(long long tiles) {
    return static_cast<int>(std::clamp<long long>(tiles, -kTrackLimit, kTrackLimit));
}

// Runs reset() first, so a key the map lacks leaves speed, scale or angle at noValue and the two
// times at 1.0.
GameBlock::GameEnviroment::GameEnviroment(const ValueMap& map) {
    reset();
    if (const engine::Value* v = find(map, "speed")) {
        speed = v->asFloat();
    }
    if (const engine::Value* v = find(map, "scale")) {
        scale = v->asFloat();
    }
    if (const engine::Value* v = find(map, "scaleTime")) {
        scaleTime = v->asFloat();
    }
    if (const engine::Value* v = find(map, "angle")) {
        angle = v->asFloat();
    }
    if (const engine::Value* v = find(map, "angleTime")) {
        angleTime = v->asFloat();
    }
}

void GameBlock::GameEnviroment::reset() {
    speed = noValue;
    scale = noValue;
    scaleTime = 1.0f;
    angle = noValue;
    angleTime = 1.0f;
}

GameBlock::BlockObjectData::BlockObjectData(const ValueMap& map) {
    if (const engine::Value* v = find(map, "x")) {
        x = v->asFloat();
    }
    if (const engine::Value* v = find(map, "y")) {
        y = v->asFloat();
    }
    if (const engine::Value* v = find(map, "id")) {
        id = v->asString();
    }
    std::string typeName;
    if (const engine::Value* v = find(map, "type")) {
        typeName = v->asString();
    }
    // A missing type takes the same path as an unknown one: it matches none of the three names and
    // becomes Secret.
    type = getGameObjectType(typeName);
}

// Neither x nor level is read here: LevelBuilder::appendLevel sets both, and turns the y read
// here, a step from the block before, into a track position.
GameBlock::BlockData::BlockData(const ValueMap& map) {
    if (const engine::Value* v = find(map, "y")) {
        y = clampToTrack(v->asInt());
    }
    if (const engine::Value* v = find(map, "width")) {
        width = clampToTrack(v->asInt());
    }
    if (const engine::Value* v = find(map, "slope")) {
        slope = clampToTrack(v->asInt());
    }
    if (const engine::Value* v = find(map, "scale")) {
        scale = v->asFloat();
    }
    if (const engine::Value* v = find(map, "speedFaktor")) {
        speedFaktor = v->asFloat();
    }
    if (const engine::Value* v = find(map, "gameAngle")) {
        gameAngle = v->asFloat();
    }
    if (const engine::Value* v = find(map, "message")) {
        message = v->asString();
    }
    if (const engine::Value* v = find(map, "objects")) {
        const engine::ValueVector& list = v->asValueVector();
        // Reserving the list's size keeps the records from being moved while the loop adds them.
        objects.reserve(list.size());
        for (const engine::Value& entry : list) {
            objects.emplace_back(entry.asValueMap());
        }
    }
    if (const engine::Value* v = find(map, "gameEnviroment")) {
        gameEnviroment = GameEnviroment(v->asValueMap());
    }
    if (const engine::Value* v = find(map, "decoration")) {
        decoration = v->asValueVector();
    }
}

// The start block of a level, made without any file data; it has the fixed width kLevelStartWidth,
// and appendLevel moves the track on by that same width.
GameBlock::BlockData::BlockData(int level_, int x_, int y_) : level(level_), x(x_), y(y_), width(kLevelStartWidth) {}

// Compares exactly and with case, so "Pickup" is not "pickup" and falls through to Secret.
GameObjectType getGameObjectType(std::string_view text) {
    if (text == "obstacle") {
        return GameObjectType::Obstacle;
    }
    if (text == "decoration") {
        return GameObjectType::Decoration;
    }
    if (text == "pickup") {
        return GameObjectType::Pickup;
    }
    return GameObjectType::Secret;
}
