// GameBlock: one block of the track. For now it holds only the records that the level
// files are read into: a block (GameBlock::BlockData), an object standing on it
// (GameBlock::BlockObjectData) and the environment changes it starts
// (GameBlock::GameEnviroment). The block's sprite comes later (no base class yet).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "game/level/NoValue.h"
#include "game/objects/GameObjectType.h"

class GameBlock {
public:
    // Environment changes started when the block becomes the active block; a field equal
    // to noValue means no change.
    struct GameEnviroment {
        float speed;      // new target speed factor of the world (1 = the level's speed)
        float scale;      // scale that the world node is brought to
        float scaleTime;  // duration of that scale change, seconds; 1 by default
        float angle;      // world node rotation to reach, degrees, clockwise positive
        float angleTime;  // duration of that rotation, seconds; 1 by default

        GameEnviroment() { reset(); }
        // Keys "speed", "scale", "scaleTime", "angle", "angleTime"; missing keys keep the
        // defaults.
        explicit GameEnviroment(const engine::ValueMap& map);
        // speed, scale and angle noValue; both times 1.
        void reset();
        bool operator==(const GameEnviroment&) const = default;
    };

    // An obstacle or pickup standing on a block. For obstacles `x` is a fraction of the
    // block's width and `y` is in pixels; for pickups both are in tiles.
    struct BlockObjectData {
        GameObjectType type = GameObjectType::Secret;  // from "type" by getGameObjectType
        std::string id;    // names an obstacle or pickup definition
        float x = 0.5f;
        float y = 0.5f;

        BlockObjectData() = default;
        // Keys "x", "y", "id", "type".
        explicit BlockObjectData(const engine::ValueMap& map);
        bool operator==(const BlockObjectData&) const = default;
    };

    // One block of the track; positions and sizes in tiles.
    struct BlockData {
        int level = -1;   // the level number on a level-start record, else -1
        int x = 0;        // start along the track
        int y = 0;        // row; in a file the change against the previous block
        int width = 0;    // in tiles
        int slope = 0;    // rise of the top from the left to the right edge (negative falls)
        float scale = noValue;        // kept on the block, no effect in play
        float speedFaktor = noValue;  // kept on the block, no effect in play
        float gameAngle = noValue;    // not passed on, no effect in play
        std::string message;          // key of the hint shown on activation; empty for none
        std::vector<BlockObjectData> objects;  // in file order
        GameEnviroment gameEnviroment;
        engine::ValueVector decoration;  // the raw "decoration" list; no effect in play

        BlockData() = default;
        // One element of a level file's "world" list. Keys "y", "width", "slope",
        // "scale", "speedFaktor", "gameAngle", "message", "objects", "gameEnviroment",
        // "decoration". The integers are kept within ±kTrackLimit tiles.
        explicit BlockData(const engine::ValueMap& map);
        // A level-start record: 5 tiles wide and flat.
        BlockData(int level_, int x_, int y_);
        bool operator==(const BlockData&) const = default;
    };

    // Rows, widths and track positions stay within this many tiles of 0, so that pixel
    // positions (tiles × 160) fit a 32-bit int: data that reaches further is clamped.
    static constexpr int kTrackLimit = 10'000'000;
    static int clampToTrack(long long tiles);
};

// The object type named in a level file: "obstacle", "decoration" and "pickup" exactly
// (case-sensitive); every other text, the empty one included, is Secret.
GameObjectType getGameObjectType(std::string_view text);
