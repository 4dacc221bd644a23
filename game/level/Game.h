// Game: the layer on which a run is played. For now it holds only the level records: the
// level settings (Game::LevelData) and the level builder (Game::LevelBuilder), which
// turns level file after level file into one growing list of block records with
// absolute positions. The layer and its frame loop come later (no base class yet).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "game/level/GameBlock.h"

class Game {
public:
    // Speed and block colours of a run, from the "settings" of the level it starts with.
    struct LevelData {
        engine::Vec2 speed;  // x: base track velocity, pixels per second; y stays 0
        engine::Color3B selectedBlockColor = engine::Color3B::WHITE;  // the active block
        engine::Color3B defaultBlockColor = engine::Color3B::BLACK;   // every other block

        // Keys "speed" (x, 1000 when missing), "selectedBlockColor" (white when missing
        // or not three numbers) and "defaultBlockColor" (black likewise). An empty map,
        // as a level file without "settings" gives, sets all three defaults.
        void setData(const engine::ValueMap& settings);
    };

    // The records of every level read so far in a run. After the last level file of a
    // world the files start again from level 1 while the level number keeps counting
    // (LEVEL 11 follows LEVEL 10), so a run never meets the end of the track; a world
    // without any level file gives level-start records only.
    class LevelBuilder {
    public:
        // Begins a run: resets every field, reads level `level_` of world `world_` and
        // inserts the offset record at the front.
        void start(int world_, int level_);
        // Appends the records of level `level` (read from the file of `fileLevel`).
        void readLevelData();
        // Inserts before the first record a copy of it at x = -its width, flat.
        void addOffsetBlock();
        // level += 1, then readLevelData.
        void getNextLevel();

        // Appends a level-start record for `level` at (trackX, trackY), then one record
        // per element of `blocks` (a level file's "world" list), each starting where the
        // previous one ends and moving the row by its file "y".
        void appendLevel(const engine::ValueVector& blocks);

        // "world/worlds/%03d/%03d.xml" with the world and level numbers.
        static std::string levelFilePath(int world, int level);

        int64_t nextIndex = 0;       // next record to place; the game layer advances it
        int trackX = 0;              // x (tiles) at which the next appended record starts
        int trackY = 0;              // row (tiles) of the last appended record
        int world = 0;               // world of the level files; fixed for a run
        int level = 0;               // number of the level read last
        engine::Vec2 scrollOffset;   // pixels scrolled since the run began (game layer)
        std::vector<GameBlock::BlockData> records;  // absolute x and y
        // Level file that `level` was read from: equal to `level` until the files run
        // out, then counting again from 1.
        int fileLevel = 0;

    private:
        // The "world" list of a level file into `blocks`; false when the file is missing
        // or has no "world" list.
        bool readBlocks(int fileNumber, engine::ValueVector& blocks) const;

        bool reportedNoLevelFile = false;  // the missing-world line is written once a run
    };
};
