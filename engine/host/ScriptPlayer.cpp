#include "engine/host/ScriptPlayer.h"

#include <algorithm>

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

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> scriptCommands) : commands(std::move(scriptCommands)) {
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
}

bool ScriptPlayer::finished() const { return next >= commands.size() && gestures.empty(); }

std::vector<const ScriptCommand*> ScriptPlayer::unplayedOutputs() const {
    std::vector<const ScriptCommand*> outputs;
    for (std::size_t i = next; i < commands.size(); ++i) {
        const ScriptCommand::Kind kind = commands[i].kind;
        if (kind == ScriptCommand::Kind::Screenshot || kind == ScriptCommand::Kind::DumpTree) {
            outputs.push_back(&commands[i]);
        }
    }
    return outputs;
}

int ScriptPlayer::freeId() const {
    for (int id = 0;; ++id) {
        const bool inGesture = std::any_of(gestures.begin(), gestures.end(), [&](const Gesture& g) { return g.id == id; });
        const bool inRaw = std::find(rawTouchesDown.begin(), rawTouchesDown.end(), id) != rawTouchesDown.end();
        if (!inGesture && !inRaw) return id;
    }
}

void ScriptPlayer::advanceGestures(uint64_t frame, float dt, ScriptTarget& target) {
    for (auto it = gestures.begin(); it != gestures.end();) {
        Gesture& g = *it;
        if (g.beganAt >= frame) {
            ++it;
            continue;
        }
        g.elapsedMs += static_cast<double>(dt) * 1000.0;
        if (g.durationMs > 0.0 && g.elapsedMs < g.durationMs) {
            const float t = static_cast<float>(g.elapsedMs / g.durationMs);
            target.touch(TouchPhase::Moved, g.id, g.from + (g.to - g.from) * t);
            ++it;
            continue;
        }
        if (g.durationMs > 0.0) target.touch(TouchPhase::Moved, g.id, g.to);
        target.touch(TouchPhase::Ended, g.id, g.to);
        it = gestures.erase(it);
    }
}

AfterFrame ScriptPlayer::beforeFrame(uint64_t frame, float dt, ScriptTarget& target) {
    // Gestures already under way move first: their time has passed since the last frame.
    advanceGestures(frame, dt, target);
    AfterFrame after;
    while (next < commands.size() && commands[next].frame <= frame) {
        const ScriptCommand& c = commands[next++];
        if (c.frame < frame) continue;  // frames are played in turn; an earlier one is past
        switch (c.kind) {
            case ScriptCommand::Kind::Tap: {
                const Gesture tap{freeId(), c.point, c.point, 0.0, 0.0, frame};
                gestures.push_back(tap);
                target.touch(TouchPhase::Began, tap.id, tap.from);
                break;
            }
            case ScriptCommand::Kind::Swipe: {
                const Vec2 origin = target.swipeOrigin();
                const Gesture swipe{freeId(), origin, origin + swipeVector(c.direction), c.durationMs, 0.0, frame};
                gestures.push_back(swipe);
                target.touch(TouchPhase::Began, swipe.id, swipe.from);
                break;
            }
            case ScriptCommand::Kind::Touch: {
                target.touch(c.phase, c.touchId, c.point);
                auto down = std::find(rawTouchesDown.begin(), rawTouchesDown.end(), c.touchId);
                if (c.phase == TouchPhase::Began && down == rawTouchesDown.end()) {
                    rawTouchesDown.push_back(c.touchId);
                } else if ((c.phase == TouchPhase::Ended || c.phase == TouchPhase::Cancelled) &&
                           down != rawTouchesDown.end()) {
                    rawTouchesDown.erase(down);
                }
                break;
            }
            case ScriptCommand::Kind::Background: target.enterBackground(); break;
            case ScriptCommand::Kind::Foreground: target.enterForeground(); break;
            case ScriptCommand::Kind::Screenshot: after.screenshots.push_back(c.file); break;
            case ScriptCommand::Kind::DumpTree: after.dumpTrees.push_back(c.file); break;
            case ScriptCommand::Kind::Quit: after.quit = true; break;
        }
    }
    return after;
}

}  // namespace engine::host
