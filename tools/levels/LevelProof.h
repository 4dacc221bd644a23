// Proves that a track can be beaten by a person, and how tight it is. It replays a run
// frame by frame with the game's own rules and keeps every swipe schedule that a person
// can manage, then walks back from the goal to keep only the schedules that get there.
// No game layer is involved, only the level records, the runner's and the obstacles'
// shapes, and these rules of a running frame:
//
// - the speed factor eases towards its target by dt of the difference per frame, and the
//   track moves base speed × factor × dt to the left;
// - a block becomes active in the frame in which its left edge passes the runner (x = 0);
//   then the previous block's end must meet its start within 5 px, and its environment
//   sets the target speed factor and turns the world (linearly over "angleTime");
// - the runner turns 10 % of the way to minus (block slope angle + world angle) per frame
//   and stands on the active block's top edge at x = 0; its shapes must not meet any
//   obstacle's shapes, obstacles staying where their block's record placed them;
// - only the active block moves, one row per swipe, when the swipe ends.
//
// The person (HumanModel): a swipe is a touch of `swipeSeconds`; the first swipe on a
// block starts no sooner than `reactionSeconds` after the block became active, and a
// swipe starts no sooner than `pauseSeconds` after the one before ended. So the first row
// moves reaction + swipe after the block becomes active and every further row swipe +
// pause later. It does not model zoom (which changes nothing in play) or pickups (which
// nobody has to take).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/level/GameBlock.h"
#include "game/objects/GameObstacle.h"
#include "game/runner/GameRunner.h"

namespace levels {

struct HumanModel {
    float reactionSeconds = 0.15f;  // a block becomes active → the finger starts its first swipe
    float swipeSeconds = 0.10f;     // one swipe, finger down to finger up (the block moves at the end)
    float pauseSeconds = 0.15f;     // one swipe's end → the next swipe's start
    float dt = 1.0f / 60.0f;        // frame time, seconds
    int rowReach = 3;               // rows a block is tried in above and below its own

    // Seconds from a block's activation until `rows` rows have moved, at the fastest.
    float secondsFor(int rows) const;
};

// What a person can do on one block: how much later than the earliest possible moment
// the first swipe on it may come and the run still be won.
struct BlockSlack {
    int64_t record = -1;
    float seconds = std::numeric_limits<float>::infinity();  // infinite: no swipe is needed
};

struct ProofResult {
    bool playable = false;
    // When not playable: the block active when every schedule failed, the block it could
    // not meet (-1 when an obstacle ended the last schedules) and why, in a sentence.
    int64_t failedRecord = -1;
    int64_t nextRecord = -1;
    std::string reason;
    // When playable: one entry per block that needs a swipe, in track order.
    std::vector<BlockSlack> slack;
    int frames = 0;  // frames played until the goal became active
};

// The records of one level played alone, as a run that starts with it lays it (the
// offset block, its start block at x 0, row 0, its blocks), followed by the start block
// of the level after it, the goal: the last record.
std::vector<GameBlock::BlockData> levelAlone(const engine::ValueVector& blocks, int level);

// Plays `records` (as the level builder made them) at `baseSpeed` pixels per second until
// record `goal` becomes the active block.
ProofResult proveTrack(const std::vector<GameBlock::BlockData>& records, int64_t goal, float baseSpeed,
                       const GameRunner::Parameters& runner,
                       const std::map<std::string, GameObstacle::Parameters>& obstacles,
                       const HumanModel& model = {});

}  // namespace levels
