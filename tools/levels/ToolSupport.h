// What the commands of pebble-levels share: exit statuses, argument parsing, where the
// resource root is, and the settings a proof needs (the runner, the obstacles, the
// world's speed) read from it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LevelProof.h"

namespace levels {

inline constexpr int kClean = 0;
inline constexpr int kFindings = 1;  // check: findings; prove: a level nobody can play
inline constexpr int kTrouble = 2;

// Prints the problem and the usage on stderr; returns kTrouble.
int usage(std::string_view problem);
std::string usageText();
// Prints "pebble-levels: problem" on stderr; returns kTrouble.
int fail(const std::string& problem);

std::optional<int> parseInt(std::string_view text, int low, int high);
std::optional<float> parseReal(std::string_view text, float low, float high);

// The build puts every program in bin/ and the resource root beside it.
std::filesystem::path defaultResourceRoot();
bool hasSettings(const std::filesystem::path& dir);
// The folder above `file` that holds the settings files, if any.
std::optional<std::filesystem::path> findResources(const std::filesystem::path& file);

// The definitions a proof plays with, from the resource root `root` (which becomes the
// file root): the run's runner, the obstacles, and the speed of the world's level 1.
struct PlaySettings {
    GameRunner::Parameters runner;
    std::map<std::string, GameObstacle::Parameters> obstacles;
    float baseSpeed = 1000.0f;
    bool hasRunner = false;
};
PlaySettings loadPlaySettings(const std::filesystem::path& root, int world);

// Applies "--reaction S", "--swipe S" or "--pause S" at args[i] (advancing i past the
// value). Returns nullopt when args[i] is none of them, else "" or the problem.
std::optional<std::string> applyModelOption(const std::vector<std::string_view>& args, size_t& i, HumanModel& model);
std::string describeModel(const HumanModel& model);

// "FILE:LINE", or "FILE" when the line is not known (0).
std::string atLine(const std::string& file, int line);

// The level number a level file's name gives ("137.xml" gives 137), else 1.
int levelNumberOfFile(const std::filesystem::path& file);

int prove(const std::vector<std::string_view>& args);
int generate(const std::vector<std::string_view>& args);

}  // namespace levels
