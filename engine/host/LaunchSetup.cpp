/*
 * Copies the parsed host options into the one record that LaunchOptions::current() returns, and
 * later lets the game's own hook judge that same record.
 */
#include "engine/host/LaunchSetup.h"

#include "engine/app/Device.h"
#include "engine/core/Random.h"

namespace engine::host {

LaunchOptions& applyLaunchOptions(const HostOptions& options) {
    LaunchOptions& launch = LaunchOptions::current();
    launch.start = options.start;
    launch.autoplay = options.autoplay;
    launch.debugCollisions = options.debugCollisions;
    // Without a seed option the run takes the default of a fresh LaunchOptions, not what the
    // shared record happens to hold, so a repeated call inherits no earlier seed.
    launch.seed = options.seed.value_or(LaunchOptions{}.seed);
    launch.level = options.level.value_or(0);
    launch.levelFile = options.levelFile.value_or(std::string());
    launch.watchLevelFile = !options.headless;
    launch.musicVolume = options.musicVolume;
    launch.soundVolume = options.soundVolume;
    random().setSeed(launch.seed);
    Device::setDPI(options.dpi);
    return launch;
}

std::string launchLevelProblem() {
    const LaunchOptions& launch = LaunchOptions::current();
    return launch.checkLevels ? launch.checkLevels(launch) : std::string();
}

}  // namespace engine::host
