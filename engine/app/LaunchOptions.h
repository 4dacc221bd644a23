// LaunchOptions: how the host asks the game to start: straight into a run or through the
// splash, with or without the built-in player and collision drawing, at which level or
// with which level file, the random seed it used and sound volumes for one run. The host
// fills the record before the game launches; the game reads it and decides what each
// option means, and may leave a check of the level options for the host to call. It
// carries no behaviour of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LaunchOptions {
    enum class Start {
        Splash,     // the normal start-up: splash, then the start page
        StartPage,  // straight to the start page
        Game,       // straight into a run of world 1
    };

    Start start = Start::Splash;
    bool autoplay = false;  // the built-in player swipes and taps
    bool debugCollisions = false;  // the game draws its placed collision shapes
    uint64_t seed = 1;      // the seed of engine::random() (the generator's own default)
    int level = 0;          // every run starts at this level; 0: the game's own first level
    std::string levelFile;  // every run plays this file first; empty: none
    bool watchLevelFile = false;  // saving levelFile restarts the run with it (a window run)
    // The game's test of `level` and `levelFile` against its data, set at the library
    // entry: what is wrong with them, or "" (the host refuses to start on a problem).
    std::function<std::string(const LaunchOptions&)> checkLevels;
    // Volumes (0..1) for this run only, over the ones the player chose and the game keeps.
    std::optional<float> musicVolume;
    std::optional<float> soundVolume;

    // The record of this process (defaults until the host fills it).
    static LaunchOptions& current();

    // "splash" / "start" / "game" ↔ Start; other texts give nothing.
    static std::optional<Start> parseStart(std::string_view text);
    static std::string_view startName(Start start);
};

}  // namespace engine
