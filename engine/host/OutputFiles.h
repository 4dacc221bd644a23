// The files a run writes (and the script it reads), checked before the run: two outputs
// that name one file would overwrite each other, and an output that names the script
// would overwrite what the run plays, so such a command line is refused (exit code 2)
// before anything is created. Names are compared as files, not as text: "a.png",
// "./a.png", "dir/../a.png", a link to it and a hard link all name the same file. It
// does not open or write anything.
#pragma once

#include <string>
#include <vector>

#include "engine/host/Cli.h"
#include "engine/host/InputScript.h"

namespace engine::host {

// One file the run touches: how the user named it ("--log run.log") and its path.
struct RunFile {
    std::string label;
    std::string path;
    bool written = true;  // false for a file the run only reads
};

// Every file of the run: the options' outputs, the script (read) and the outputs the
// script's own lines name. `script` may be null (no script, or one that did not parse).
std::vector<RunFile> runFiles(const HostOptions& options, const std::vector<ScriptCommand>* script);

// "" when no written file shares its file with another; otherwise one sentence naming
// the first two that do.
std::string sharedFileProblem(const std::vector<RunFile>& files);

// What stands for the file `path` names: its device and inode when it exists, else its
// absolute path with the links of its folders (and a link at its end) resolved; "" for
// something that is not a regular file (a terminal, a pipe), which outputs may share.
std::string fileIdentity(const std::string& path);

}  // namespace engine::host
