// Input scripts: a text file of commands, each played at a given frame, read whole before
// the first frame. One command a line, '#' starts a comment:
//   FRAME tap X Y                         touch begins at FRAME, ends at FRAME+1
//   FRAME swipe up|down|left|right [MS]   200 units from the window centre, MS ms (100)
//   FRAME touch begin|move|end|cancel ID X Y
//   FRAME key down|up NAME                a key (engine/events/KeyCode.h names)
//   FRAME dt SECONDS                      frame time from FRAME on (headless runs)
//   FRAME background | foreground
//   FRAME resize WxH                      the frame becomes W × H pixels (a turned phone)
//   FRAME screenshot FILE | dump-tree FILE | quit
// Coordinates are design units with y up; frames count from 1. A line that cannot be
// read stops the parse with its line number and what was expected. This unit only
// parses; the ScriptPlayer turns commands into input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/events/KeyCode.h"

namespace engine::host {

enum class SwipeDirection { Up, Down, Left, Right };
enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct ScriptCommand {
    enum class Kind { Tap, Swipe, Touch, Key, FrameTime, Background, Foreground, Resize, Screenshot, DumpTree, Quit };

    Kind kind = Kind::Quit;
    uint64_t frame = 0;  // 1 = the first frame after launch
    int line = 0;        // line of the file, for messages
    Vec2 point;          // tap and touch, design units
    SwipeDirection direction = SwipeDirection::Up;
    float durationMs = 100.0f;  // swipe
    TouchPhase phase = TouchPhase::Began;
    int touchId = 0;
    KeyCode key = KeyCode::Back;
    bool pressed = false;  // key: down
    float seconds = 0.0f;  // dt
    int width = 0;         // resize, pixels
    int height = 0;
    std::string file;      // screenshot and dump-tree
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;  // sorted by frame; file order within a frame
    std::string error;                    // "LINE: message"; empty when the script is good
    bool ok() const { return error.empty(); }
};

ScriptParseResult parseInputScript(std::string_view text);

// Longest frame time a script or the command line may set, seconds: longer frames break
// the game's physics.
inline constexpr double kMaxFrameTime = 1.0;

// Reads and parses a file; a file that cannot be read, is not a regular file (a FIFO, a
// device) or is larger than 16 MiB is an error too.
ScriptParseResult loadInputScript(const std::string& path);

// Files named by a script are written relative to the working directory: an absolute
// name or a ".." component is refused, so that a script cannot write outside it. A
// backslash separates folders as '/' does, as it does for resource names.
bool isSafeScriptOutputName(std::string_view name);

// Where a script's output `name` (already accepted by isSafeScriptOutputName) is written:
// its real path, links resolved, which must lie inside the working directory. "" with
// the reason in `error` when it would not (a link that leads out of it).
std::string resolveScriptOutputPath(std::string_view name, std::string* error);

}  // namespace engine::host
