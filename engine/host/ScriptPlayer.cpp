/*
 * Walks a frame-sorted command list with one index, next, that only moves forward. beforeFrame
 * advances the gestures in progress, then plays the commands due, sending input straight to the
 * target and returning the outputs and quit for later. Frame times take a separate path: the
 * constructor copies them into their own list, which frameTime searches without moving the index.
 */
#include "engine/host/ScriptPlayer.h"

#include <algorithm>
#include <iterator>

namespace engine::host {

namespace {
Vec2 swipeVector(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Up: return {0.0f, ScriptPlayer::kSwipeLength};
        case SwipeDirection::Down: return {0.0f, -ScriptPlayer::kSwipeLength};
        case SwipeDirection::Left: return {-ScriptPlayer::kSwipeLength, 0.0f};
        case SwipeDirection::Right: return {ScriptPlayer::kSwipeLength, 0.0f};
    }
    return {};
}
}  // namespace

// The sort is stable so that commands of one frame keep their file order, on which both playing
// and the choice among several frame times depend.
ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> scriptCommands) : commands(std::move(scriptCommands)) {
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
    for (const ScriptCommand& c : commands) {
        if (c.kind == ScriptCommand::Kind::FrameTime) frameTimes.emplace_back(c.frame, c.seconds);
    }
}

// Running out of commands is not enough: a tap on the last scripted frame still has to end one
// frame later.
bool ScriptPlayer::finished() const { return next >= commands.size() && gestures.empty(); }

std::optional<float> ScriptPlayer::frameTime(uint64_t frame) const {
    // The last of several in one frame wins, as it comes last in the file.
    const auto after = std::upper_bound(frameTimes.begin(), frameTimes.end(), frame,
                                        [](uint64_t f, const std::pair<uint64_t, float>& t) { return f < t.first; });
    if (after == frameTimes.begin()) return std::nullopt;
    // With entries (1, 0.016), (5, 0.033) and (5, 0.02), frame 4 gives 0.016 and frame 5 gives
    // 0.02.
    return std::prev(after)->second;
}

std::vector<const ScriptCommand*> ScriptPlayer::unplayedOutputs() const {
    std::vector<const ScriptCommand*> outputs;
    for (std::size_t i = next; i < commands.size(); ++i) {
        const ScriptCommand::Kind kind = commands[i].kind;
        if (kind == ScriptCommand::Kind::Screenshot || kind == ScriptCommand::Kind::DumpTree) {
            // The pointers lead into this player's own command list, so they are valid only while
            // the player lives.
            outputs.push_back(&commands[i]);
        }
    }
    return outputs;
}

// Gives the lowest id that neither a gesture nor a raw script touch holds, so that a tap does not
// reuse the id of a finger already down: with raw touch 0 down and a gesture holding 1, the result
// is 2.
int ScriptPlayer::freeId() const {
    for (int id = 0;; ++id) {
        const bool inRaw = std::find(rawTouchesDown.begin(), rawTouchesDown.end(), id) != rawTouchesDown.end();
        if (!gestures.holds(id) && !inRaw) return id;
    }
}

AfterFrame ScriptPlayer::beforeFrame(uint64_t frame, float dt, ScriptTarget& target) {
    // Gestures already under way move first: their time has passed since the last frame.
    gestures.advance(frame, dt, target);
    AfterFrame after;
    while (next < commands.size() && commands[next].frame <= frame) {
        const ScriptCommand& c = commands[next++];
        // If the caller goes from frame 3 to frame 5, commands of frame 4 are dropped, not played
        // late.
        if (c.frame < frame) continue;  // frames are played in turn; an earlier one is past
        switch (c.kind) {
            case ScriptCommand::Kind::Tap: gestures.tap(frame, freeId(), c.point, target); break;
            case ScriptCommand::Kind::Swipe: {
                const Vec2 origin = target.swipeOrigin();
                // The target is asked for the origin only now, as the swipe begins. From (320,
                // 480) an upward swipe ends at (320, 680).
                gestures.swipe(frame, freeId(), origin, origin + swipeVector(c.direction), c.durationMs, target);
                break;
            }
            case ScriptCommand::Kind::Touch: {
                target.touch(c.phase, c.touchId, c.point);
                auto down = std::find(rawTouchesDown.begin(), rawTouchesDown.end(), c.touchId);
                // An id is listed once even if its begin is repeated, so a single end or cancel
                // frees it for freeId.
                if (c.phase == TouchPhase::Began && down == rawTouchesDown.end()) {
                    rawTouchesDown.push_back(c.touchId);
                } else if ((c.phase == TouchPhase::Ended || c.phase == TouchPhase::Cancelled) &&
                           down != rawTouchesDown.end()) {
                    rawTouchesDown.erase(down);
                }
                break;
            }
            case ScriptCommand::Kind::Key: target.key(c.key, c.pressed); break;
            case ScriptCommand::Kind::FrameTime: break;  // read through frameTime()
            case ScriptCommand::Kind::Background: target.enterBackground(); break;
            case ScriptCommand::Kind::Foreground: target.enterForeground(); break;
            case ScriptCommand::Kind::Resize: target.resizeFrame(c.width, c.height); break;
            case ScriptCommand::Kind::Screenshot: after.screenshots.push_back(c.file); break;
            case ScriptCommand::Kind::DumpTree: after.dumpTrees.push_back(c.file); break;
            // The loop goes on after quit, so later commands of the same frame are still played.
            case ScriptCommand::Kind::Quit: after.quit = true; break;
        }
    }
    return after;
}

}  // namespace engine::host
