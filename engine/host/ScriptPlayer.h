// ScriptPlayer: plays a parsed input script frame by frame. Before each frame it sends
// that frame's touches and lifecycle calls to its target, in file order: a tap begins at
// its frame and ends at the next; a swipe begins at its frame at the window centre,
// moves along its 200 design units as simulated time passes, and ends once its time has
// run. Screenshots, tree dumps and quit are collected for after the frame. It does not
// touch the engine itself; the host's target does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/host/InputScript.h"

namespace engine::host {

class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    // One touch at a point in design units.
    virtual void touch(TouchPhase phase, int id, Vec2 designPoint) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // Where swipes start: the window centre in design units.
    virtual Vec2 swipeOrigin() = 0;
};

// What to do after a frame.
struct AfterFrame {
    std::vector<std::string> screenshots;
    std::vector<std::string> dumpTrees;
    bool quit = false;
};

class ScriptPlayer {
public:
    static constexpr float kSwipeLength = 200.0f;  // design units

    explicit ScriptPlayer(std::vector<ScriptCommand> commands);

    // Plays everything due before frame `frame` (1, 2, ... in turn) whose time step is
    // `dt` seconds; returns what is due after it.
    AfterFrame beforeFrame(uint64_t frame, float dt, ScriptTarget& target);

    // True when no command or gesture is left to play.
    bool finished() const;

    // The screenshots and tree dumps not yet played, in frame order: what a run that ends
    // now leaves unwritten.
    std::vector<const ScriptCommand*> unplayedOutputs() const;

private:
    struct Gesture {
        int id = 0;
        Vec2 from;
        Vec2 to;
        double durationMs = 0.0;  // 0: a tap
        double elapsedMs = 0.0;
        uint64_t beganAt = 0;
    };

    void advanceGestures(uint64_t frame, float dt, ScriptTarget& target);
    int freeId() const;

    std::vector<ScriptCommand> commands;  // sorted by frame
    std::size_t next = 0;
    std::vector<Gesture> gestures;        // taps and swipes in progress
    std::vector<int> rawTouchesDown;      // ids of script touches that have begun
};

}  // namespace engine::host
