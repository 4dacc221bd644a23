#include "LevelProof.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Math.h"
#include "game/level/Game.h"
#include "game/objects/Collision.h"
#include "game/objects/Geometrics.h"

using engine::Vec2;
using BlockData = GameBlock::BlockData;

namespace levels {

namespace {

// The track's geometry and the step a runner takes are the game's own.
constexpr float kTile = GameBlock::kTile;
constexpr float kRowOrigin = GameBlock::kRowOrigin;
constexpr float kGapTolerance = Game::kMaxGap;
constexpr float kTurnFactor = 0.1f;  // a runner's default turnFactor: its tilt closes 0.1 of the turn a frame
constexpr float kNear = 600.0f;  // obstacles further than this from the runner are skipped
constexpr int kMaxReach = 3;
constexpr int kRows = 2 * kMaxReach + 1;  // block offsets -3..3, as indices 0..6
constexpr int kCentre = kMaxReach;
constexpr int kMaxAge = 63;               // frames since the last swipe, capped
constexpr int kMaxFrames = 4 * 60 * 60 * 60;

// The schedules alive at one moment. A schedule is the active block's row offset against
// the block's own row, whether a swipe has moved this block yet, and the frames since the
// last swipe (capped at the spacing: all that matters is whether another is allowed). One
// bit per age: rows[0..6] for blocks already swiped at offsets -3..3, rows[kRows] for a
// block not swiped yet (offset 0).
struct States {
    std::array<uint64_t, kRows + 1> rows{};
    uint64_t& fresh() { return rows[kRows]; }
    uint64_t fresh() const { return rows[kRows]; }
    bool empty() const {
        return std::all_of(rows.begin(), rows.end(), [](uint64_t r) { return r == 0; });
    }
    States operator&(const States& o) const {
        States s;
        for (size_t i = 0; i < rows.size(); ++i) s.rows[i] = rows[i] & o.rows[i];
        return s;
    }
};

// What happens in one frame, the same for every schedule.
struct Frame {
    bool swipeAllowed = false;
    bool activates = false;
    bool firstActivation = false;
    int meet = 0;          // offset index of the old block that meets the new one (may lie outside 0..6)
    uint8_t hitRows = 0;   // offsets (bit per index) at which the runner touches an obstacle
    int64_t active = -1;   // the block active after this frame's activation
    int hitObstacle = -1;  // index into `placed` of an obstacle met, for the reason
};

struct PlacedObstacle {
    std::string id;
    int64_t record;
    Vec2 trackPosition;  // x before scrolling, y as placed
    std::vector<Collision> shapes;
};

std::vector<Collision> shapesOf(const std::vector<Collision::Parameters>& parameters) {
    std::vector<Collision> shapes;
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it) shapes.emplace_back(*it);
    return shapes;
}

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

bool touches(const std::vector<Collision>& a, const std::vector<Collision>& b) {
    Vec2 out;
    for (const Collision& x : a) {
        for (const Collision& y : b) {
            if (x.collide(y, out)) return true;
        }
    }
    return false;
}

float blockAngle(const BlockData& block) {
    return block.slope != 0 ? std::atan2(static_cast<float>(block.slope), static_cast<float>(block.width)) : 0.0f;
}

// Top edge of `block`, standing in `row`, at the runner (x = 0) when the track has
// scrolled by `scroll`.
float heightAtRunner(const BlockData& block, int row, float scroll) {
    const float x = static_cast<float>(block.x) * kTile - scroll;
    const float y = static_cast<float>(row) * kTile + kRowOrigin;
    if (block.slope == 0) return y;
    const float slopeRatio = static_cast<float>(block.slope) / static_cast<float>(block.width);
    return y + (0.0f - x) * slopeRatio;
}

uint64_t ageBit(int age) { return uint64_t{1} << age; }

// The frame's input: any schedule whose last swipe is `spacing` frames old may swipe.
States afterInput(const States& in, const Frame& frame, int spacing, int reach) {
    States out = in;
    if (!frame.swipeAllowed) return out;
    const uint64_t ready = ageBit(spacing);
    for (int r = 0; r <= kRows; ++r) {
        if ((in.rows[r] & ready) == 0) continue;
        const int offset = r == kRows ? kCentre : r;
        for (int to : {offset - 1, offset + 1}) {
            if (std::abs(to - kCentre) <= reach) out.rows[to] |= ageBit(0);
        }
    }
    return out;
}

// A schedule that reaches `after` from `before`'s input step (the inverse of afterInput).
States beforeInput(const States& after, const Frame& frame, int spacing) {
    States out = after;
    if (!frame.swipeAllowed) return out;
    for (int r = 0; r < kRows; ++r) {
        if ((after.rows[r] & ageBit(0)) == 0) continue;
        for (int from : {r - 1, r + 1}) {
            if (from < 0 || from >= kRows) continue;
            out.rows[from] |= ageBit(spacing);
            if (from == kCentre) out.fresh() |= ageBit(spacing);
        }
    }
    return out;
}

States afterActivation(const States& in, const Frame& frame) {
    if (!frame.activates) return in;
    States out;
    if (frame.firstActivation) {
        for (uint64_t r : in.rows) out.fresh() |= r;
    } else if (frame.meet >= 0 && frame.meet < kRows) {
        out.fresh() = in.rows[frame.meet] | (frame.meet == kCentre ? in.fresh() : 0);
    }
    return out;
}

States beforeActivation(const States& after, const Frame& frame) {
    if (!frame.activates) return after;
    States out;
    if (frame.firstActivation) {
        for (uint64_t& r : out.rows) r = after.fresh();
    } else if (frame.meet >= 0 && frame.meet < kRows) {
        out.rows[frame.meet] = after.fresh();
        if (frame.meet == kCentre) out.fresh() = after.fresh();
    }
    return out;
}

States withoutHits(States in, const Frame& frame) {
    for (int r = 0; r < kRows; ++r) {
        if (frame.hitRows & (1u << r)) in.rows[r] = 0;
    }
    if (frame.hitRows & (1u << kCentre)) in.fresh() = 0;
    return in;
}

States aged(const States& in, int spacing) {
    States out;
    const uint64_t cap = ageBit(spacing);
    for (size_t r = 0; r < in.rows.size(); ++r) {
        out.rows[r] = ((in.rows[r] << 1) & ((cap << 1) - 1)) | ((in.rows[r] & cap) ? cap : 0);
    }
    return out;
}

States beforeAging(const States& after, int spacing) {
    States out;
    const uint64_t cap = ageBit(spacing);
    for (size_t r = 0; r < after.rows.size(); ++r) {
        out.rows[r] = (after.rows[r] >> 1) | (after.rows[r] & cap);
    }
    return out;
}

int framesFor(float seconds, float dt) {
    return std::max(0, static_cast<int>(std::ceil(seconds / dt - 1e-3f)));
}

}  // namespace

std::vector<BlockData> levelAlone(const engine::ValueVector& blocks, int level) {
    Game::LevelBuilder builder;
    builder.level = level;
    builder.appendLevel(blocks);
    builder.level = level + 1;
    builder.appendLevel({});
    builder.addOffsetBlock();
    return builder.records;
}

float HumanModel::secondsFor(int rows) const {
    if (rows <= 0) return 0.0f;
    return reactionSeconds + swipeSeconds + static_cast<float>(rows - 1) * (swipeSeconds + pauseSeconds);
}

ProofResult proveTrack(const std::vector<BlockData>& records, int64_t goal, float baseSpeed,
                       const GameRunner::Parameters& runner,
                       const std::map<std::string, GameObstacle::Parameters>& obstacles,
                       const HumanModel& model) {
    ProofResult result;
    const int reach = std::clamp(model.rowReach, 0, kMaxReach);
    const int spacing = std::clamp(framesFor(model.swipeSeconds + model.pauseSeconds, model.dt), 1, kMaxAge);
    const int firstFrames = framesFor(model.reactionSeconds + model.swipeSeconds, model.dt);

    std::vector<PlacedObstacle> placed;
    for (size_t i = 0; i < records.size(); ++i) {
        const BlockData& block = records[i];
        for (const GameBlock::BlockObjectData& object : block.objects) {
            if (object.type != GameObjectType::Obstacle) continue;
            const auto definition = obstacles.find(object.id);
            if (definition == obstacles.end()) continue;  // an unknown id never collides
            placed.push_back({object.id, static_cast<int64_t>(i),
                              Vec2(static_cast<float>(block.x) * kTile +
                                       object.x * static_cast<float>(block.width) * kTile,
                                   static_cast<float>(block.y) * kTile + kRowOrigin + object.y),
                              shapesOf(definition->second.collisions)});
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedObstacle& a, const PlacedObstacle& b) {
        return a.trackPosition.x < b.trackPosition.x;
    });
    std::vector<Collision> runnerShapes = shapesOf(runner.collisions);

    // The frames as the track plays them, the same for every schedule.
    std::vector<Frame> frames{Frame{}};  // frames count from 1
    std::vector<States> forward{States{}};
    States states;
    states.fresh() = ageBit(spacing);
    float speedFactor = 1.0f, targetSpeedFactor = 1.0f;
    float scroll = 0.0f;
    float worldRotation = 0.0f;  // node rotation of the world, degrees clockwise
    float rotationFrom = 0.0f, rotationTo = 0.0f, rotationTime = 0.0f;
    int rotationStart = 0;
    bool rotating = false;
    float runnerRotation = 0.0f;
    int64_t active = -1;
    int activationFrame = 0;
    size_t nearFrom = 0;  // first obstacle not yet far behind
    std::vector<int> activations;  // frame at which each block in track order became active
    std::vector<int64_t> activeBlocks;

    const auto fail = [&](int64_t failed, int64_t next, std::string reason) {
        result.failedRecord = failed;
        result.nextRecord = next;
        result.reason = std::move(reason);
        return result;
    };

    if (goal < 1 || goal >= static_cast<int64_t>(records.size())) {
        return fail(-1, -1, "the goal is not a block of the track");
    }
    // Past the goal's left end the goal can no longer become active.
    const float goalX = static_cast<float>(records[static_cast<size_t>(goal)].x) * kTile;
    int goalFrame = 0;
    States terminal;
    for (int frame = 1; frame <= kMaxFrames && scroll <= goalX + kTile * 4.0f; ++frame) {
        Frame info;
        info.swipeAllowed = active >= 0 && frame - activationFrame >= firstFrames;
        forward.push_back(states);
        States s = afterInput(states, info, spacing, reach);

        if (rotating) {
            const float t = rotationTime > 0.0f
                                ? std::min(1.0f, static_cast<float>(frame - rotationStart) * model.dt / rotationTime)
                                : 1.0f;
            worldRotation = rotationFrom + (rotationTo - rotationFrom) * t;
            rotating = t < 1.0f;
        }
        speedFactor += (targetSpeedFactor - speedFactor) * model.dt;
        scroll += baseSpeed * speedFactor * model.dt;

        // Blocks are placed at the end of the first frame, so they are tested from the second.
        if (frame >= 2) {
            int64_t reached = -1;
            for (auto i = active + 1; i < static_cast<int64_t>(records.size()); ++i) {
                const float x = static_cast<float>(records[i].x) * kTile - scroll;
                if (x >= 0.0f) break;
                if (0.0f <= x + static_cast<float>(records[i].width) * kTile) reached = i;
            }
            if (reached >= 0) {
                const BlockData& block = records[reached];
                info.activates = true;
                info.firstActivation = active < 0;
                if (active >= 0) {
                    const BlockData& old = records[active];
                    const int offset = block.y - old.y - old.slope;
                    // Rows are whole tiles, so the ends meet within 5 px exactly when
                    // their rows are equal: the offset the old block must stand at.
                    static_assert(kGapTolerance < kTile);
                    info.meet = offset + kCentre;
                }
                s = afterActivation(s, info);
                if (s.empty()) {
                    const int rows = std::abs(info.meet - kCentre);
                    const float seconds = static_cast<float>(frame - activationFrame) * model.dt;
                    std::string why;
                    if (rows > reach) {
                        why = engine::formatString("%d rows to move, more than the %d a block is tried in", rows,
                                                   reach);
                    } else if (seconds < model.secondsFor(rows)) {
                        why = engine::formatString("%d %s to move in %.2f s, a person needs %.2f s", rows,
                                                   rows == 1 ? "row" : "rows", static_cast<double>(seconds),
                                                   static_cast<double>(model.secondsFor(rows)));
                    } else {
                        why = engine::formatString(
                            "%d %s to move in %.2f s, but the obstacles and the swipes before it leave no "
                            "schedule that does it",
                            rows, rows == 1 ? "row" : "rows", static_cast<double>(seconds));
                    }
                    result.frames = frame;
                    return fail(active, reached,
                                engine::formatString("block %d cannot meet block %d: %s", static_cast<int>(active),
                                                     static_cast<int>(reached), why));
                }
                active = reached;
                activationFrame = frame;
                activations.push_back(frame);
                activeBlocks.push_back(active);
                if (reached == goal) {
                    info.active = active;
                    frames.push_back(info);
                    terminal = s;
                    goalFrame = frame;
                    break;
                }
                const GameBlock::GameEnviroment& env = block.gameEnviroment;
                if (env.speed != noValue) targetSpeedFactor = env.speed;
                if (env.angle != noValue) {
                    rotationFrom = worldRotation;
                    rotationTo = env.angle;
                    rotationTime = env.angleTime;
                    rotationStart = frame;
                    rotating = true;
                }
            }
        }
        info.active = active;

        const float worldAngle = -engine::degreesToRadians(worldRotation);
        const float total = static_cast<float>(
            Geometrics::angleSum(active >= 0 ? blockAngle(records[active]) : 0.0f, worldAngle));
        const double turn = Geometrics::angleDiff(-total, runnerRotation);
        runnerRotation = static_cast<float>(Geometrics::angleSum(runnerRotation, turn * kTurnFactor));

        if (active >= 0) {
            while (nearFrom < placed.size() && placed[nearFrom].trackPosition.x - scroll < -kNear) ++nearFrom;
            for (int r = 0; r < kRows; ++r) {
                if (std::abs(r - kCentre) > reach) continue;
                bool placedRunner = false;
                for (size_t o = nearFrom; o < placed.size(); ++o) {
                    PlacedObstacle& obstacle = placed[o];
                    const Vec2 position(obstacle.trackPosition.x - scroll, obstacle.trackPosition.y);
                    if (position.x > kNear) break;
                    if (!placedRunner) {
                        place(runnerShapes,
                              Vec2(0.0f, heightAtRunner(records[active], records[active].y + r - kCentre, scroll)),
                              runnerRotation);
                        placedRunner = true;
                    }
                    place(obstacle.shapes, position, 0.0f);
                    if (touches(runnerShapes, obstacle.shapes)) {
                        info.hitRows |= static_cast<uint8_t>(1u << r);
                        info.hitObstacle = static_cast<int>(o);
                        break;
                    }
                }
            }
            s = withoutHits(s, info);
            if (s.empty()) {
                const PlacedObstacle& hit = placed[static_cast<size_t>(info.hitObstacle)];
                result.frames = frame;
                return fail(active, -1,
                            engine::formatString("every schedule on block %d runs into the %s on block %d",
                                                 static_cast<int>(active), hit.id, static_cast<int>(hit.record)));
            }
        }
        frames.push_back(info);
        states = aged(s, spacing);
    }
    if (goalFrame == 0) {
        return fail(active, -1, "the goal never became the active block");
    }
    result.playable = true;
    result.frames = goalFrame;

    // Back from the goal: which of the forward schedules get there, and in which frames a
    // first swipe on the active block still leads there.
    std::vector<int> earliest(activations.size(), -1), latest(activations.size(), -1);
    std::vector<bool> needed(activations.size(), true);
    size_t block = activations.size() - 1;  // the goal; its own swipes are not judged
    States viable;
    for (int frame = goalFrame; frame >= 1; --frame) {
        const Frame& info = frames[static_cast<size_t>(frame)];
        const States afterActivate =
            frame == goalFrame ? terminal : withoutHits(beforeAging(viable, spacing), info);
        const States afterSwipe = beforeActivation(afterActivate, info);
        const States& reachable = forward[static_cast<size_t>(frame)];
        // The input of this frame acts on the block active before its activation.
        while (block > 0 && activations[block] >= frame) --block;
        const bool onBlock = !activations.empty() && activations[block] < frame;
        if (onBlock) {
            if (info.activates && (reachable.fresh() & afterSwipe.fresh()) != 0) needed[block] = false;
            const bool firstSwipeLeadsOn =
                info.swipeAllowed && (reachable.fresh() & ageBit(spacing)) != 0 &&
                ((afterSwipe.rows[kCentre - 1] | afterSwipe.rows[kCentre + 1]) & ageBit(0)) != 0;
            if (firstSwipeLeadsOn) {
                if (latest[block] < 0) latest[block] = frame;
                earliest[block] = frame;
            }
        }
        viable = reachable & beforeInput(afterSwipe, info, spacing);
    }
    for (size_t i = 0; i + 1 < activations.size(); ++i) {
        if (!needed[i] || latest[i] < 0) continue;
        result.slack.push_back(
            {activeBlocks[i], static_cast<float>(latest[i] - earliest[i]) * model.dt});
    }
    return result;
}

}  // namespace levels
