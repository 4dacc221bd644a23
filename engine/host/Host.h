// Host: the desktop program around the game. It applies the command line (log file,
// resource and writable directories, seed, density, launch options), reads the input
// script, loads the game library and calls its entry, makes the GL surface and renderer
// (a window, headless EGL, or the null backend when no EGL display can be had), runs
// launch, then drives the Director frame by frame, the game's clock moving with the
// frames: a fixed dt headless (or the script's), measured time in a window; window
// events and script commands become touches, keys and lifecycle calls; screenshots and
// tree dumps are written after their frames; with --record, the input the dispatcher
// took each frame is written as a script that plays the run again.
// It does not know the game beyond the library entry and the Application callbacks.
#pragma once

#include <string>

#include "engine/host/Cli.h"

namespace engine::host {

// Runs the host with parsed options; `binaryDirectory` is where the game library and the
// default resource root are looked for. SIGINT and SIGTERM end the run after the frame
// under way, like a closed window. Returns the process exit code: 0 after a normal end
// (also by a signal), 1 when the game could not start or an output could not be written
// (a screenshot, a dump, a script output outside the working directory, a log line), 2
// for a bad script, a log file that cannot be created, or no display without --headless.
int runHost(const HostOptions& options, const std::string& binaryDirectory);

// The whole program: parses argv, prints usage or errors, runs.
int hostMain(int argc, const char* const* argv);

}  // namespace engine::host
