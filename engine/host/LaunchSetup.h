// LaunchSetup: how a host hands its options to the game, written once for the desktop and
// the web host. It fills the game's launch record (start, built-in player, collision
// drawing, seed, level or level file, volumes), seeds engine::random() with the run's seed
// and sets the screen density; after the game's library entry has run, it asks the game's
// own check of the level options. It does not start the game or touch files.
#pragma once

#include <string>

#include "engine/app/LaunchOptions.h"
#include "engine/host/Cli.h"

namespace engine::host {

// Before the library entry. A level file is watched for saves only in a window.
LaunchOptions& applyLaunchOptions(const HostOptions& options);

// After the library entry: what is wrong with the level options, or "" (also when the
// game set no check).
std::string launchLevelProblem();

}  // namespace engine::host
