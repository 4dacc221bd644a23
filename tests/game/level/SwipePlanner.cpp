/*
 * Carries the set of swipe schedules still alive through a frame-by-frame replay, each reduced to
 * a row and a count of frames since its last swipe. playTrack first turns the records' obstacles
 * into shapes in track coordinates; then each frame applies swipes, scrolls, activates a block,
 * turns the runner and drops the rows that collide. Scroll, speed and both rotations are held once
 * for the whole set, because they depend on the active block and the clock but not on a row. The
 * replay ends when the goal becomes active, the set runs empty or the frame cap is reached.
 */
#include "game/level/SwipePlanner.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/core/Format.h"
#include "game/objects/Collision.h"
#include "game/objects/Geometrics.h"

using engine::Vec2;
using BlockData = GameBlock::BlockData;

namespace testing_support {

namespace {

constexpr float kTile = 160.0f;
constexpr float kRowOrigin = 540.0f;
// Rows are 160 px apart, so with this tolerance at most one row of the active block can meet a
// given next block.
constexpr float kGapTolerance = 5.0f;
constexpr float kTurnFactor = 0.1f;
constexpr float kNear = 600.0f;  // obstacles further than this from the runner are skipped

struct PlacedObstacle {
    std::string id;
    int64_t record;
    Vec2 trackPosition;  // x before scrolling, y as placed
    std::vector<Collision> shapes;
};

std::vector<Collision> shapesOf(const std::vector<Collision::Parameters>& parameters) {
    std::vector<Collision> shapes;
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it) {
        shapes.emplace_back(*it);
    }
    return shapes;
}

// Turns each shape's local points by `rotation` radians and then moves them: a quarter turn takes
// local (10, 0) to position + (0, 10). Starting from the local points each time keeps repeated
// calls from adding up.
void place(std::vector<Collision>& shapes, Vec2 position, float rotation) {
    const Vec2 q(std::cos(rotation), std::sin(rotation));
    const auto at = [&](Vec2 local) {
        return position + Vec2(local.x * q.x - local.y * q.y, local.x * q.y + local.y * q.x);
    };
    for (Collision& shape : shapes) {
        shape.start = at(shape.localStart);
        shape.end = at(shape.localEnd);
        shape.center = at(shape.localCenter);
    }
}

// Stops at the first pair that meets; `out` is there because collide asks for it, and its content
// is not used.
bool touches(const std::vector<Collision>& a, const std::vector<Collision>& b) {
    Vec2 out;
    for (const Collision& x : a) {
        for (const Collision& y : b) {
            if (x.collide(y, out)) {
                return true;
            }
        }
    }
    return false;
}

// Slope and width are both counted in tiles, so their ratio is the tangent: slope 1 over width 2
// gives about 0.46 rad.
float blockAngle(const BlockData& block) {
    return block.slope != 0 ? std::atan2(static_cast<float>(block.slope),
                                         static_cast<float>(block.width))
                            : 0.0f;
}

// Top edge of `block`, standing in `row`, at the runner (x = 0) when the track has
// scrolled by `scroll`.
float heightAtRunner(const BlockData& block, int row, float scroll) {
    const float x = static_cast<float>(block.x) * kTile - scroll;
    const float y = static_cast<float>(row) * kTile + kRowOrigin;
    if (block.slope == 0) {
        return y;
    }
    // The casts keep the fraction that integer division would lose. With x 3, width 2, slope 1,
    // row 0 and scroll 640, the left edge is at -160, the ratio is 0.5 and the height is 540 + 80
    // = 620.
    const float slopeRatio = static_cast<float>(block.slope) / static_cast<float>(block.width);
    return y + (0.0f - x) * slopeRatio;
}

// The slope counts whole rows from the left edge to the right: row 2 with slope -1 ends at 160 +
// 540 = 700.
float endHeight(const BlockData& block, int row) {
    return static_cast<float>(row + block.slope) * kTile + kRowOrigin;
}

}  // namespace

PlayResult playTrack(const std::vector<BlockData>& records, int64_t goal, float baseSpeed,
                     const GameRunner::Parameters& runner,
                     const std::map<std::string, GameObstacle::Parameters>& obstacles,
                     const SwipeModel& model) {
    std::vector<PlacedObstacle> placed;
    for (size_t i = 0; i < records.size(); ++i) {
        const BlockData& block = records[i];
        for (const GameBlock::BlockObjectData& object : block.objects) {
            if (object.type != GameObjectType::Obstacle) {
                continue;
            }
            const auto definition = obstacles.find(object.id);
            if (definition == obstacles.end()) {
                continue;  // an unknown id gives an object that never collides
            }
            // An object's x is a share of its block's width while its y is in pixels: block x 4,
            // width 2 and object x 0.5 give 640 + 160 = 800.
            placed.push_back(
                {object.id, static_cast<int64_t>(i),
                 Vec2(static_cast<float>(block.x) * kTile +
                          object.x * static_cast<float>(block.width) * kTile,
                      static_cast<float>(block.y) * kTile + kRowOrigin + object.y),
                 shapesOf(definition->second.collisions)});
        }
    }
    std::vector<Collision> runnerShapes = shapesOf(runner.collisions);

    // Taking off a thousandth of a frame before ceil absorbs float error: 0.25 s at 1/60 s stays
    // 15 frames instead of becoming 16, while 0.26 s still rounds up to 16.
    const int swipeFrames = static_cast<int>(std::ceil(model.secondsPerSwipe / model.dt - 1e-3f));
    const int reactionFrames =
        static_cast<int>(std::ceil(model.reactionSeconds / model.dt - 1e-3f));

    // A schedule so far: the active block's row and the frames since the last swipe
    // (capped: all that matters is whether another swipe is allowed).
    using State = std::pair<int, int>;
    // Row 0 is a placeholder, replaced by the first active block's own row; the full count means
    // that no earlier swipe holds back the first one.
    std::set<State> states{{0, swipeFrames}};

    PlayResult result;
    float speedFactor = 1.0f, targetSpeedFactor = 1.0f;
    float scroll = 0.0f;
    float worldRotation = 0.0f;  // node rotation of the world, degrees clockwise
    float rotationFrom = 0.0f, rotationTo = 0.0f, rotationTime = 0.0f;
    int rotationStart = 0;
    bool rotating = false;
    float runnerRotation = 0.0f;
    int64_t active = -1;
    int activationFrame = 0;
    // 216000 frames make an hour at the default dt; another dt changes the time covered.
    const int maxFrames = 60 * 60 * 60;

    for (int frame = 1; frame <= maxFrames; ++frame) {
        result.frames = frame;
        // Input comes before the frame's update.
        if (active >= 0 && frame - activationFrame >= reactionFrames) {
            const int row0 = records[active].y;
            // Starting from a copy keeps the choice of not swiping. The reach is measured from the
            // record's row, not the current one, so a block recorded in row 2 with reach 3 can
            // visit rows -1 to 5.
            std::set<State> next = states;
            for (const State& s : states) {
                if (s.second < swipeFrames) {
                    continue;
                }
                for (int step : {+1, -1}) {
                    const int row = s.first + step;
                    if (std::abs(row - row0) <= model.rowReach) {
                        next.insert({row, 0});
                    }
                }
            }
            states.swap(next);
        }
        // Timed actions advance before the update; one started in frame N moves from N+1.
        if (rotating) {
            // A turn with no duration is finished at once, which also avoids dividing by zero. A
            // 0.5 s turn is halfway after 15 frames of 1/60 s.
            const float t = rotationTime > 0.0f
                                ? std::min(1.0f, static_cast<float>(frame - rotationStart) *
                                                     model.dt / rotationTime)
                                : 1.0f;
            worldRotation = rotationFrom + (rotationTo - rotationFrom) * t;
            rotating = t < 1.0f;
        }
        speedFactor += (targetSpeedFactor - speedFactor) * model.dt;
        scroll += baseSpeed * speedFactor * model.dt;

        // Blocks are placed at the end of the first frame, so they are tested from the second.
        if (frame >= 2) {
            // Takes the highest record index under the runner, and at most one per frame. The left
            // edge must be strictly past x = 0, while a right edge exactly at 0 still counts.
            for (int64_t i = static_cast<int64_t>(records.size()) - 1; i > active; --i) {
                const float x = static_cast<float>(records[i].x) * kTile - scroll;
                const float right = x + static_cast<float>(records[i].width) * kTile;
                if (!(x < 0.0f && 0.0f <= right)) {
                    continue;
                }
                const BlockData& block = records[i];
                std::set<State> next;
                for (const State& s : states) {
                    // Before the first activation every state passes. Afterwards slope 1 in row 1
                    // ends at 860, which meets a block in row 2. Survivors take the new block's
                    // row but keep their swipe count, so a block change does not shorten the wait.
                    const bool meets =
                        active < 0 ||
                        std::fabs(static_cast<float>(block.y) * kTile + kRowOrigin -
                                  endHeight(records[active], s.first)) <= kGapTolerance;
                    if (meets) {
                        next.insert({block.y, s.second});
                    }
                }
                if (next.empty()) {
                    // `active` has not moved on yet, so the result names the block that could not
                    // be brought into place.
                    result.lastActiveRecord = active;
                    result.reason = engine::formatString(
                        "no schedule brings block %d to meet block %d", static_cast<int>(active),
                        static_cast<int>(i));
                    return result;
                }
                states.swap(next);
                active = i;
                activationFrame = frame;
                // Activation alone wins: collisions on the goal block are not tested.
                if (i == goal) {
                    result.beaten = true;
                    return result;
                }
                const GameBlock::GameEnviroment& env = block.gameEnviroment;
                if (env.speed != noValue) {
                    targetSpeedFactor = env.speed;
                }
                if (env.angle != noValue) {
                    // Starting from the present rotation lets a new turn take over from an
                    // unfinished one without a jump.
                    rotationFrom = worldRotation;
                    rotationTo = env.angle;
                    rotationTime = env.angleTime;
                    rotationStart = frame;
                    rotating = true;
                }
                break;
            }
        }

        const float worldAngle = -engine::degreesToRadians(worldRotation);
        const float total = static_cast<float>(Geometrics::angleSum(
            active >= 0 ? blockAngle(records[active]) : 0.0f, worldAngle));
        // The step is a fixed share per frame without dt: about 35 % of a gap is left after ten
        // frames, whatever the frame time.
        const double turn = Geometrics::angleDiff(-total, runnerRotation);
        runnerRotation = static_cast<float>(Geometrics::angleSum(runnerRotation, turn * kTurnFactor));

        if (active >= 0) {
            // Collisions depend on the row and not on the swipe count, so each row is tested once
            // however many states share it.
            std::set<int> rows;
            for (const State& s : states) {
                rows.insert(s.first);
            }
            std::set<int> hitRows;
            std::string hit;
            for (int row : rows) {
                place(runnerShapes, Vec2(0.0f, heightAtRunner(records[active], row, scroll)),
                      runnerRotation);
                for (PlacedObstacle& o : placed) {
                    const Vec2 position(o.trackPosition.x - scroll, o.trackPosition.y);
                    if (std::fabs(position.x) > kNear) {
                        continue;
                    }
                    place(o.shapes, position, 0.0f);
                    if (touches(runnerShapes, o.shapes)) {
                        hitRows.insert(row);
                        hit = engine::formatString("the %s on block %d", o.id,
                                                   static_cast<int>(o.record));
                        break;
                    }
                }
            }
            std::set<State> next;
            for (const State& s : states) {
                if (!hitRows.count(s.first)) {
                    next.insert(s);
                }
            }
            if (next.empty()) {
                result.lastActiveRecord = active;
                result.reason = "every schedule runs into " + hit;
                return result;
            }
            states.swap(next);
        }

        // The cap merges states that differ only in a wait already over, which bounds the set: 7
        // rows by 16 counts by default. A swipe in frame 100 reaches count 15 at the end of frame
        // 114 and allows the next in frame 115.
        std::set<State> aged;
        for (const State& s : states) {
            aged.insert({s.first, std::min(s.second + 1, swipeFrames)});
        }
        states.swap(aged);
    }
    result.lastActiveRecord = active;
    result.reason = "the goal was not reached within an hour of play";
    return result;
}

}  // namespace testing_support
