// WebHost: the page around the game, as the desktop host is the program around it. It
// takes the desktop's options (the page turns its query string into them: ?start=game
// is --start game), points the file system at the preloaded resources and at a writable
// folder the browser keeps, calls the game's library entry (linked into the page), makes
// the WebGL 2 surface and renderer, runs launch, then drives the Director on the page's
// animation frames: measured time, or a simulated clock and fixed dt with --headless, so
// that a run is the same as the desktop's headless one. Page input becomes touches, page
// visibility becomes background and foreground. Each frame it reads the canvas's size in
// device pixels, so that a resize, a turned phone, fullscreen or a new density gives the
// view its new frame (and the game lays itself out again). A lost WebGL context pauses
// the frames; when the browser gives it back, the renderer takes a new backend on it and
// everything is made again. The page can read the frame count and the scene tree (the
// JSON of --dump-tree) through the functions in WebDebugHook.h.
#pragma once

#include <cstdint>
#include <string>

#include "engine/host/Cli.h"
#include "engine/host/GameLibrary.h"

namespace engine::host {

// Starts the game (`entry` is its library entry) on the page's canvas and its frame
// loop; returns at once (the loop runs on the browser's animation frames). 0 when the
// game started, else 1 with the reason logged.
int startWebHost(const HostOptions& options, GameEntry entry);

// Frames completed so far.
uint64_t webHostFrames();
// True once a --frames run has drawn its last frame (the picture stays on the canvas).
bool webHostFinished();

}  // namespace engine::host
