// The host's command line: every option of pebble-hoppers parsed and checked into one
// record before anything starts. A bad command line gives a message naming the option
// and what it wanted, and exit code 2; it never starts the game half-configured. It does
// not apply the options (the host does) or read any file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/LaunchOptions.h"

namespace engine::host {

// "FILE@FRAME": a file to write after frame FRAME (frames count from 1).
struct FileAtFrame {
    std::string file;
    uint64_t frame = 0;
    bool operator==(const FileAtFrame&) const = default;
};

struct HostOptions {
    bool headless = false;
    // Frame size in pixels; unset means 1280 × 720 in a window, 1920 × 1080 headless.
    std::optional<int> width;
    std::optional<int> height;
    int dpi = 480;                          // density reported to the game
    std::optional<uint64_t> frames;         // run this many frames, then quit
    float dt = 1.0f / 60.0f;                // headless frame time, seconds (0.016666668)
    std::optional<uint64_t> seed;           // engine::random() seed
    std::optional<std::string> resources;   // resource root, folder or zip; default <bin>/../Resources
    std::optional<std::string> writable;    // writable directory
    LaunchOptions::Start start = LaunchOptions::Start::Splash;
    std::optional<std::string> script;      // input script file
    std::optional<std::string> log;         // file that receives every log line
    std::optional<std::string> record;      // file that receives the run's input as a script
    std::optional<std::string> audioOut;    // WAV file that receives the headless run's mixed sound
    std::optional<float> musicVolume;       // 0..1 for this run, not saved
    std::optional<float> soundVolume;       // the effects' volume, 0..1 for this run, not saved
    std::vector<FileAtFrame> screenshots;
    std::vector<FileAtFrame> dumpTrees;
    std::optional<int> level;               // every run starts at this level of world 1
    std::optional<std::string> levelFile;   // every run plays this level file first
    bool autoplay = false;
    bool debugCollisions = false;
    bool overdraw = false;                  // the overdraw view: each draw adds brightness
    bool stats = false;
    bool help = false;

    int frameWidth() const { return width.value_or(headless ? 1920 : 1280); }
    int frameHeight() const { return height.value_or(headless ? 1080 : 720); }
};

struct CliResult {
    HostOptions options;
    std::string error;  // empty when the command line is good
    // Things that work but may not be what was meant (an option given twice), one
    // sentence each.
    std::vector<std::string> warnings;
    bool ok() const { return error.empty(); }
};

// Parses the arguments after the program name.
CliResult parseCommandLine(const std::vector<std::string_view>& args);
CliResult parseCommandLine(int argc, const char* const* argv);

// The usage text (--help).
std::string usageText();

// Exit code for a bad command line or a bad script.
inline constexpr int kUsageExitCode = 2;

}  // namespace engine::host
