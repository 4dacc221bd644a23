/*
 * Gives the tool's commands their common ground: error output with exit codes, strict number
 * parsing, the search for the resource folder, and the settings a proof plays with. A command
 * reads its arguments through applyModelOption and the parsers, finds a folder that passes
 * hasSettings, and hands it to loadPlaySettings. That call also points the shared FileUtils
 * instance at the folder, so reads of relative paths afterwards depend on the latest call.
 */
#include "ToolSupport.h"

#include <charconv>
#include <iostream>

#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

namespace fs = std::filesystem;

namespace levels {

namespace {

constexpr const char* kUsage =
    "usage: pebble-levels records --resources DIR --world W --level L [--count K]\n"
    "       pebble-levels check [--resources DIR] FILE...\n"
    "       pebble-levels prove [--resources DIR] [MODEL] (--world W | FILE...)\n"
    "       pebble-levels generate --seed S --count N --output DIR [--first-level L]\n"
    "                              [--difficulty FROM..TO] [--resources DIR] [MODEL]\n"
    "       pebble-levels render (--world W --level L | --level-file FILE) --output FILE.png\n"
    "                            [--shapes] [--timing] [--resources DIR] [--scale S] [MODEL]\n"
    "       pebble-levels --help\n"
    "MODEL, the person prove plays as: --reaction S (0.15) --swipe S (0.1) --pause S (0.15)\n";

}  // namespace

// Like fail below, returns the exit code, so a command can report and leave in one statement. This
// one adds the usage text and is meant for wrong arguments; fail is for trouble during the work.
int usage(std::string_view problem) {
    std::cerr << "pebble-levels: " << problem << "\n" << kUsage;
    return kTrouble;
}

int fail(const std::string& problem) {
    std::cerr << "pebble-levels: " << problem << "\n";
    return kTrouble;
}

std::string usageText() { return kUsage; }

// The whole text must be the number: from_chars stops at the first foreign character, so "12x" is
// refused by the pointer test, and empty or overflowing text by the error code. Both bounds are
// allowed values.
std::optional<int> parseInt(std::string_view text, int low, int high) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> parseReal(std::string_view text, float low, float high) {
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range tests are negated on purpose: from_chars accepts "nan", for which every comparison
    // is false, so `value < low` would let it through.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !(value >= low) || !(value <= high)) {
        return std::nullopt;
    }
    return value;
}

// Goes from the program's own folder, not the working directory: /opt/x/bin/tool gives
// /opt/x/Resources. If the link cannot be read, "Resources" in the working directory is used.
fs::path defaultResourceRoot() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return fs::path("Resources");
    return (program.parent_path() / ".." / "Resources").lexically_normal();
}

bool hasSettings(const fs::path& dir) {
    std::error_code error;
    return fs::is_regular_file(dir / "settings" / "obstacles.xml", error);
}

std::optional<fs::path> findResources(const fs::path& file) {
    std::error_code error;
    // Made absolute first, since a bare file name has no parent folders to climb; weakly_canonical
    // also accepts a file that does not exist.
    fs::path dir = fs::weakly_canonical(fs::absolute(file, error), error).parent_path();
    while (!error && !dir.empty()) {
        if (fs::exists(dir / "settings" / "obstacles.xml", error)) return dir;
        // The root directory is its own parent, so without this test the climb would never end.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

PlaySettings loadPlaySettings(const fs::path& root, int world) {
    std::error_code error;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Must come before the reads below, which name their files relative to this root.
    files.setResourceRoot(fs::absolute(root, error).lexically_normal().string());
    files.setSearchPaths({});
    PlaySettings settings;
    AppData::readCatalogue(AppData::readSettingsList("settings/obstacles.xml"), "settings/obstacles.xml",
                           settings.obstacles);
    std::map<std::string, GameRunner::Parameters> runners;
    AppData::readCatalogue(AppData::readSettingsList("settings/runners.xml"), "settings/runners.xml", runners);
    // Without an entry for kRunnerId, `settings.runner` keeps its defaults and hasRunner is not
    // set.
    if (const auto runner = runners.find(Game::kRunnerId); runner != runners.end()) {
        settings.runner = runner->second;
        settings.hasRunner = true;
    }
    // The speed for the whole world comes from the settings of its first level file.
    const std::string first = Game::LevelBuilder::levelFilePath(world, 1);
    const engine::ValueMap file = files.getValueMapFromFile(first);
    Game::LevelData data;
    if (const auto found = file.find("settings");
        found != file.end() && found->second.getType() == engine::Value::Type::Map) {
        data.setData(found->second.asValueMap(), first);
    } else {
        // An empty map still goes through setData, so the speed read below is set by the same code
        // in both cases.
        data.setData(engine::ValueMap());
    }
    settings.baseSpeed = data.speed.x;
    return settings;
}

std::optional<std::string> applyModelOption(const std::vector<std::string_view>& args, size_t& i, HumanModel& model) {
    struct Option {
        std::string_view name;
        // A pointer to member lets one loop check and store all the options; a new one needs only
        // a row in the table.
        float HumanModel::*field;
        float low, high;
        const char* expects;
    };
    static const Option kOptions[] = {
        {"--reaction", &HumanModel::reactionSeconds, 0.0f, 2.0f, "seconds from 0 to 2"},
        // A touch of 300 ms or more is no swipe at all.
        {"--swipe", &HumanModel::swipeSeconds, 0.01f, 0.299f, "seconds from 0.01 to 0.299"},
        {"--pause", &HumanModel::pauseSeconds, 0.0f, 0.7f, "seconds from 0 to 0.7"},
    };
    for (const Option& option : kOptions) {
        if (args[i] != option.name) continue;
        if (i + 1 >= args.size()) return std::string(option.name) + " needs " + option.expects;
        // Steps onto the value, and the caller's loop then steps past it: "--swipe 0.2" at index 3
        // leaves `i` at 4. The model changes only after the value has passed its range.
        const std::optional<float> value = parseReal(args[++i], option.low, option.high);
        if (!value) return std::string(option.name) + " takes " + option.expects;
        model.*option.field = *value;
        return std::string();
    }
    return std::nullopt;
}

std::string describeModel(const HumanModel& model) {
    return engine::formatString("reaction %.2f s, swipe %.2f s, pause %.2f s",
                                static_cast<double>(model.reactionSeconds), static_cast<double>(model.swipeSeconds),
                                static_cast<double>(model.pauseSeconds));
}

std::string atLine(const std::string& file, int line) {
    if (line <= 0) return file;
    // Appended, not concatenated: ":" + text trips a false -Wrestrict in GCC 12.
    std::string text = file;
    text += ':';
    text += std::to_string(line);
    return text;
}

// Only a three-character name with the extension .xml gives a number: "012.xml" is level 12, while
// "12.xml" and "000.xml" fall back to level 1.
int levelNumberOfFile(const fs::path& file) {
    const std::string stem = file.stem().string();
    if (stem.size() == 3 && file.extension() == ".xml") {
        if (const std::optional<int> level = parseInt(stem, 1, 999)) return *level;
    }
    return 1;
}

}  // namespace levels
