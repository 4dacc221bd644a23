// ScriptPlayer: plays a parsed input script frame by frame. Before each frame it sends
// that frame's touches, keys and lifecycle calls to its target, in file order: a tap
// begins at its frame and ends at the next; a swipe begins at its frame at the window
// centre, moves along its 200 design units as simulated time passes, and ends once its
// time has run. It tells the frame time that the script sets for a frame. Screenshots,
// tree dumps and quit are collected for after the frame. It does not touch the engine
// itself; the host's target does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "engine/events/KeyCode.h"
#include "engine/host/InputScript.h"
#include "engine/host/SyntheticGestures.h"

namespace engine::host {

// Touches (TouchTarget::touch) at points in design units, keys and lifecycle calls.
class ScriptTarget : public virtual TouchTarget {
public:
    virtual void key(KeyCode key, bool pressed) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // The frame becomes `width` × `height` pixels; nothing where the frame is not the
    // script's to change.
    virtual void resizeFrame(int width, int height) { (void)width, (void)height; }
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

    // The frame time, seconds, of frame `frame` as the last `dt` command at or before it
    // sets it; nothing before the first one.
    std::optional<float> frameTime(uint64_t frame) const;

    // The screenshots and tree dumps not yet played, in frame order: what a run that ends
    // now leaves unwritten.
    std::vector<const ScriptCommand*> unplayedOutputs() const;

private:
    int freeId() const;

    std::vector<ScriptCommand> commands;  // sorted by frame
    std::vector<std::pair<uint64_t, float>> frameTimes;  // the `dt` commands: frame, seconds
    std::size_t next = 0;
    SyntheticGestures gestures;           // taps and swipes in progress
    std::vector<int> rawTouchesDown;      // ids of script touches that have begun
};

}  // namespace engine::host
