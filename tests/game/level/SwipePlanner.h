// Proves that a track can be beaten by a person: replays a run frame by frame with the
// game's own rules and searches every swipe schedule that a person can manage for one
// that survives to a given record. No game layer is involved, only the level records,
// the runner's and the obstacles' shapes, and these rules of a running frame:
//
// - the speed factor eases towards its target by dt of the difference per frame, and the
//   track moves base speed × factor × dt to the left;
// - a block becomes active in the frame in which its left edge passes the runner (x = 0);
//   then the previous block's end must meet its start within 5 px, and its environment
//   sets the target speed factor and turns the world (linearly over "angleTime");
// - the runner turns 10 % of the way to minus (block slope angle + world angle) per frame
//   and stands on the active block's top edge at x = 0; its shapes must not meet any
//   obstacle's shapes, obstacles staying where their block's record placed them;
// - only the active block moves, one row per swipe, at once.
//
// The person: one swipe per `secondsPerSwipe` at most, and the first swipe on a block no
// sooner than `reactionSeconds` after the block became active. Those are the rates of a
// player who reads the track ahead and swipes in time, kept on the safe side.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/level/GameBlock.h"
#include "game/objects/GameObstacle.h"
#include "game/runner/GameRunner.h"

namespace testing_support {

struct SwipeModel {
    float secondsPerSwipe = 0.25f;  // shortest time between two swipes
    float reactionSeconds = 0.25f;  // shortest time from a block's activation to a swipe on it
    float dt = 1.0f / 60.0f;        // frame time, seconds
    int rowReach = 3;               // rows explored above and below a block's own row
};

struct PlayResult {
    bool beaten = false;
    int64_t lastActiveRecord = -1;  // when not beaten: the block on which every schedule failed
    std::string reason;             // when not beaten: what ended the last schedules
    int frames = 0;                 // frames played
};

// Plays `records` (as the level builder made them) at `baseSpeed` pixels per second until
// record `goal` becomes the active block.
PlayResult playTrack(const std::vector<GameBlock::BlockData>& records, int64_t goal,
                     float baseSpeed, const GameRunner::Parameters& runner,
                     const std::map<std::string, GameObstacle::Parameters>& obstacles,
                     const SwipeModel& model = {});

}  // namespace testing_support
