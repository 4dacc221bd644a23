// pebble-levels: looks at level files the way the game reads them.
//
//   pebble-levels records --resources DIR --world W --level L [--count K]
//       prints the level builder's records after start(W, L) and K-1 further levels,
//       one tab-separated line per record under a header line. A world folder that does
//       not exist is an error; a level file that is missing or broken is named on
//       stderr (the table still shows what the game would play) and the status is 2.
//   pebble-levels check [--resources DIR] FILE...
//       reports, one line per finding ("FILE: KEY.PATH: what"), what the game would
//       ignore, replace by a default or leave out, and obstacles that no row of their
//       block lets the runner pass. The settings files that define the obstacle and
//       pickup ids come from DIR, which must hold settings/obstacles.xml, or else from
//       the nearest folder above each FILE that holds it.
//   pebble-levels prove [--resources DIR] [MODEL] (--world W | FILE...)
//       plays each level as a person would (LevelProof) and prints its tightest moment;
//       status 1 when a level cannot be played, naming the block and why.
//   pebble-levels generate --seed S --count N --output DIR [--first-level L]
//                          [--difficulty FROM..TO] [--resources DIR] [MODEL]
//       writes N new level files, each proven playable (LevelGenerator).
//   pebble-levels render (--world W --level L | --level-file FILE) --output FILE.png
//                        [--shapes] [--timing] [--resources DIR] [--scale S] [MODEL]
//       draws level L of world W as one long picture with the game's own blocks, objects
//       and hints (and with --shapes their collision shapes), S pixels per design unit
//       (default 0.25, smaller for a level too long for 16384 pixels, which beyond that
//       is cut into rows). DIR is the resource root with the built art (default: the
//       build's Resources beside this program). A missing world or level, a broken level
//       file, no headless OpenGL ES 3 or a picture too large is an error. With --timing
//       each block that needs a swipe shows the slack the proof found on it.
//   pebble-levels --help
//
// Level files are read only when they are regular files of at most 16 MiB.
// Exit status: 0 clean, 1 findings (check), 2 bad usage, a file that cannot be read or a
// picture that cannot be drawn.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "LevelCheck.h"
#include "LevelPreview.h"
#include "LevelLines.h"
#include "PreviewPicture.h"
#include "ToolSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

namespace fs = std::filesystem;
using namespace levels;

namespace {

// A field of the records table: tabs and line breaks inside it would break the table.
std::string cell(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

int records(const std::vector<std::string_view>& args) {
    std::optional<std::string> resources;
    std::optional<int> world, level;
    int count = 1;
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            return usage(std::string(args[i]) + " needs a value");
        }
        const std::string_view option = args[i], value = args[i + 1];
        if (option == "--resources") {
            resources = std::string(value);
        } else if (option == "--world") {
            world = parseInt(value, 0, 999);
            if (!world) return usage("--world takes a number from 0 to 999");
        } else if (option == "--level") {
            level = parseInt(value, 0, 999);
            if (!level) return usage("--level takes a number from 0 to 999");
        } else if (option == "--count") {
            const std::optional<int> k = parseInt(value, 1, 10000);
            if (!k) return usage("--count takes a number from 1 to 10000");
            count = *k;
        } else {
            return usage("unknown option " + std::string(option));
        }
    }
    if (!resources || !world || !level) {
        return usage("records needs --resources, --world and --level");
    }
    if (!fs::is_directory(*resources)) {
        std::cerr << "pebble-levels: " << *resources << " is not a folder\n";
        return kTrouble;
    }
    const fs::path worldFolder =
        fs::path(*resources) / fs::path(Game::LevelBuilder::levelFilePath(*world, 1)).parent_path();
    if (!fs::is_directory(worldFolder)) {
        std::cerr << "pebble-levels: there is no world " << *world << " (no folder "
                  << worldFolder.string() << ")\n";
        return kTrouble;
    }
    engine::FileUtils::getInstance().setResourceRoot(*resources);
    engine::FileUtils::getInstance().setSearchPaths({});

    // The builder names every level file it cannot use in a warning (on stderr too).
    int unreadable = 0;
    const int sink = engine::addLogSink(
        [&unreadable](engine::LogPriority priority, std::string_view, std::string_view) {
            if (priority >= engine::LogPriority::Warn) ++unreadable;
        });
    Game::LevelBuilder builder;
    builder.start(*world, *level);
    for (int i = 1; i < count; ++i) {
        builder.getNextLevel();
    }
    engine::removeLogSink(sink);
    std::ostringstream out;
    out << "index\tlevel\tx\ty\twidth\tslope\tmessage\tobjects\n";
    for (size_t i = 0; i < builder.records.size(); ++i) {
        const GameBlock::BlockData& r = builder.records[i];
        out << i << '\t' << r.level << '\t' << r.x << '\t' << r.y << '\t' << r.width << '\t'
            << r.slope << '\t' << cell(r.message) << '\t' << r.objects.size() << '\n';
    }
    std::cout << out.str();
    return unreadable > 0 ? kTrouble : kClean;
}

levels::KnownIds loadIds(const fs::path& resources) {
    engine::FileUtils::getInstance().setResourceRoot(resources.string());
    engine::FileUtils::getInstance().setSearchPaths({});
    std::map<std::string, GameObstacle::Parameters> obstacles;
    std::map<std::string, GamePickup::Parameters> pickups;
    AppData::readCatalogue(AppData::readSettingsList("settings/obstacles.xml"),
                           "settings/obstacles.xml", obstacles);
    AppData::readCatalogue(AppData::readSettingsList("settings/pickups.xml"),
                           "settings/pickups.xml", pickups);
    std::map<std::string, GameRunner::Parameters> runners;
    AppData::readCatalogue(AppData::readSettingsList("settings/runners.xml"), "settings/runners.xml", runners);
    levels::KnownIds ids;
    for (const auto& entry : obstacles) ids.obstacles.insert(entry.first);
    for (const auto& entry : pickups) ids.pickups.insert(entry.first);
    ids.obstacleDefinitions.insert(obstacles.begin(), obstacles.end());
    // The runner of every run.
    if (const auto indi = runners.find("indi"); indi != runners.end()) ids.runner = indi->second;
    return ids;
}

int check(const std::vector<std::string_view>& args) {
    std::optional<fs::path> resources;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--resources") {
            if (i + 1 >= args.size()) return usage("--resources needs a value");
            resources = fs::path(args[++i]);
            if (!hasSettings(*resources)) {
                return usage(resources->string() + " has no settings/obstacles.xml");
            }
        } else {
            files.emplace_back(args[i]);
        }
    }
    if (files.empty()) {
        return usage("check needs at least one level file");
    }
    int status = kClean;
    for (const std::string& file : files) {
        const engine::FileRead read =
            engine::FileUtils::readRegularFile(file, engine::FileUtils::kMaxTextBytes);
        if (!read.ok() || read.contents.empty()) {
            std::cerr << "pebble-levels: " << file << ": cannot be read: "
                      << (read.ok() ? "it is empty" : "it " + read.problem) << "\n";
            status = kTrouble;
            continue;
        }
        const levels::LevelLines lines = levels::readLevelLines(read.contents);
        if (!lines.problem.empty()) {
            std::cerr << "pebble-levels: " << atLine(file, lines.problemLine) << ": " << lines.problem << "\n";
            status = kTrouble;
            continue;
        }
        engine::Value root = engine::plist::parse(read.contents);
        if (root.getType() != engine::Value::Type::Map) {
            std::cerr << "pebble-levels: " << file
                      << ": not a level file (no property list with a dictionary at its root)\n";
            status = kTrouble;
            continue;
        }
        const std::optional<fs::path> settings = resources ? resources : findResources(file);
        if (!settings) {
            std::cerr << "pebble-levels: " << file
                      << ": no settings/obstacles.xml in a folder above it; give --resources\n";
            status = kTrouble;
            continue;
        }
        const std::vector<levels::Finding> findings =
            levels::checkLevel(root.asValueMap(), loadIds(*settings));
        for (const levels::Finding& finding : findings) {
            const int line = lines.lineOf(finding.path);
            std::cout << atLine(file, line) << ": " << finding.path
                      << ": " << finding.message << '\n';
        }
        if (!findings.empty() && status == kClean) {
            status = kFindings;
        }
    }
    return status;
}

std::optional<float> parseScale(std::string_view text) {
    return parseReal(text, levels::kMinScale, levels::kMaxScale);
}

// What render was asked to draw.
struct RenderRequest {
    std::optional<fs::path> resources;
    std::optional<std::string> output;
    std::optional<int> world, level;
    std::optional<std::string> levelFile;
    std::optional<float> scale;
    bool shapes = false, timing = false;
    HumanModel model;
};

// The level as the preview draws it: its records after the start block, and the speed
// and colours a run that starts with it has.
struct RenderLevel {
    Game::LevelBuilder::LevelFile file;
    std::vector<GameBlock::BlockData> records;
    Game::LevelData settings;
};

// Fills `request` from the command line; an exit code when it cannot be run.
std::optional<int> readRenderOptions(const std::vector<std::string_view>& args, RenderRequest& request) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--shapes" || option == "--timing") {
            (option == "--shapes" ? request.shapes : request.timing) = true;
            continue;
        }
        if (const std::optional<std::string> problem = applyModelOption(args, i, request.model)) {
            if (!problem->empty()) return usage(*problem);
            continue;
        }
        if (i + 1 >= args.size()) {
            return usage(std::string(option) + " needs a value");
        }
        const std::string_view value = args[++i];
        if (option == "--resources") {
            request.resources = fs::path(value);
        } else if (option == "--output") {
            request.output = std::string(value);
        } else if (option == "--world") {
            request.world = parseInt(value, 0, 999);
            if (!request.world) return usage("--world takes a number from 0 to 999");
        } else if (option == "--level") {
            request.level = parseInt(value, 0, 999);
            if (!request.level) return usage("--level takes a number from 0 to 999");
        } else if (option == "--level-file") {
            request.levelFile = std::string(value);
        } else if (option == "--scale") {
            request.scale = parseScale(value);
            if (!request.scale) return usage("--scale takes pixels per design unit, from 0.01 to 1");
        } else {
            return usage("unknown option " + std::string(option));
        }
    }
    if (request.levelFile && (request.world || request.level)) {
        return usage("render takes --world and --level, or --level-file, not both");
    }
    // A designer's own file plays in world 1, as pebble-hoppers --level-file plays it.
    if (request.levelFile) request.world = 1;
    if (!request.world || !(request.level || request.levelFile) || !request.output) {
        return usage("render needs --world and --level (or --level-file), and --output");
    }
    return std::nullopt;
}

// Makes `root` the resource root when it holds the world; an exit code when not.
std::optional<int> openRenderResources(const fs::path& root, int world) {
    std::error_code error;
    if (!fs::is_directory(root, error)) {
        return fail(root.string() + " is not a folder");
    }
    const fs::path worldFolder = root / fs::path(Game::LevelBuilder::levelFilePath(world, 1)).parent_path();
    if (!fs::is_directory(worldFolder, error)) {
        return fail("there is no world " + std::to_string(world) + " (no folder " + worldFolder.string() + ")");
    }
    engine::FileUtils::getInstance().setResourceRoot(fs::absolute(root, error).lexically_normal().string());
    engine::FileUtils::getInstance().setSearchPaths({});
    return std::nullopt;
}

// Reads the level of `request` (its level number set for a level file); an exit code
// when the file is missing or broken.
std::optional<int> readRenderLevel(RenderRequest& request, const fs::path& root, RenderLevel& level) {
    const int world = *request.world;
    if (request.levelFile) request.level = Game::LevelBuilder::levelOfFileName(*request.levelFile);
    const std::string levelPath = request.levelFile
                                      ? *request.levelFile
                                      : (root / Game::LevelBuilder::levelFilePath(world, *request.level)).string();
    level.file = request.levelFile ? Game::LevelBuilder::readLevelFileAt(*request.levelFile)
                                   : Game::LevelBuilder::readLevelFile(world, *request.level);
    if (!level.file.found) {
        return fail(request.levelFile ? *request.levelFile + ": it does not exist"
                                      : "world " + std::to_string(world) + " has no level " +
                                            std::to_string(*request.level) + " (no file " + levelPath + ")");
    }
    if (!level.file.problem.empty()) {
        return fail(levelPath + ": " + level.file.problem);
    }
    // The level alone, as a run that starts with it lays it: its start block at x 0, row 0.
    Game::LevelBuilder builder;
    builder.startWith(world, *request.level, level.file.blocks);
    level.records.assign(builder.records.begin() + 1, builder.records.end());
    // A run takes its speed and block colours from the level it starts with: level 1.
    const std::string firstPath = Game::LevelBuilder::levelFilePath(world, 1);
    const engine::ValueMap firstFile = engine::FileUtils::getInstance().getValueMapFromFile(firstPath);
    if (const auto found = firstFile.find("settings");
        found != firstFile.end() && found->second.getType() == engine::Value::Type::Map) {
        level.settings.setData(found->second.asValueMap(), firstPath);
    } else {
        level.settings.setData(engine::ValueMap());
    }
    // A designer's file with settings of its own plays with them.
    if (request.levelFile && !level.file.settings.empty()) level.settings.setData(level.file.settings, *request.levelFile);
    return std::nullopt;
}

// The proof's slack, by the preview's record index (the proof's track has the offset
// block in front). Worked out before the canvas chooses the art's search paths.
std::map<size_t, levels::TimingNote> timingNotes(const RenderRequest& request, const fs::path& root,
                                                 const RenderLevel& level) {
    std::map<size_t, levels::TimingNote> notes;
    const PlaySettings play = loadPlaySettings(root, *request.world);
    const std::vector<GameBlock::BlockData> alone = levelAlone(level.file.blocks, *request.level);
    const ProofResult proof = proveTrack(alone, static_cast<int64_t>(alone.size()) - 1, level.settings.speed.x,
                                         play.runner, play.obstacles, request.model);
    for (const BlockSlack& slack : proof.slack) {
        if (slack.record < 1) continue;
        notes[static_cast<size_t>(slack.record) - 1] = {
            engine::formatString("slack %.2f s", static_cast<double>(slack.seconds)),
            slack.seconds < 0.15f ? levels::TimingNote::Tight
                                  : slack.seconds < 0.3f ? levels::TimingNote::Close : levels::TimingNote::Easy};
    }
    if (!proof.playable && proof.failedRecord >= 1) {
        notes[static_cast<size_t>(proof.failedRecord) - 1] = {"no person can play this", levels::TimingNote::Tight};
        std::cerr << "pebble-levels: level " << *request.level << " cannot be played: " << proof.reason << "\n";
    }
    return notes;
}

// Draws the preview into the output picture.
int drawRender(const RenderRequest& request, const fs::path& root, const RenderLevel& level,
               const std::map<size_t, levels::TimingNote>& notes) {
    // The length is known before anything is built: the records give it in tiles.
    const std::vector<GameBlock::BlockData>& records = level.records;
    const float trackLength =
        static_cast<float>(records.back().x + records.back().width - records.front().x) * GameBlock::kTile;
    const float pictureScale = request.scale ? *request.scale : levels::defaultScale(trackLength);

    std::string problem;
    const std::unique_ptr<levels::PreviewCanvas> canvas = levels::PreviewCanvas::create(pictureScale, &problem);
    if (!canvas) {
        return fail("no headless OpenGL ES 3 to draw with (" + problem + ")");
    }
    if (!engine::FileUtils::getInstance().isFileExist("graphics/worlds-tiles/forest/m.png")) {
        return fail(root.string() + " has no built tile images (graphics/*/worlds-tiles); give the build's "
                    "Resources folder with --resources");
    }
    const levels::LevelPreview preview = levels::buildLevelPreview(records, level.settings, request.shapes, notes);
    const std::optional<levels::PictureLayout> layout = levels::layoutPicture(preview.area, pictureScale, &problem);
    if (!layout) {
        return fail(problem);
    }
    const std::string& output = *request.output;
    if (!canvas->draw(preview, *layout, output, &problem)) {
        return fail(output + ": " + problem);
    }
    std::cout << "pebble-levels: wrote " << output << " (" << layout->width << "x" << layout->height << ", "
              << layout->rows << (layout->rows == 1 ? " row, " : " rows, ") << preview.blocks << " blocks, "
              << preview.objects << " objects, scale " << layout->scale << ")\n";
    return kClean;
}

int render(const std::vector<std::string_view>& args) {
    RenderRequest request;
    if (const std::optional<int> exit = readRenderOptions(args, request)) return *exit;
    const fs::path root = request.resources ? *request.resources : defaultResourceRoot();
    if (const std::optional<int> exit = openRenderResources(root, *request.world)) return *exit;
    RenderLevel level;
    if (const std::optional<int> exit = readRenderLevel(request, root, level)) return *exit;
    const std::map<size_t, levels::TimingNote> notes =
        request.timing ? timingNotes(request, root, level) : std::map<size_t, levels::TimingNote>{};
    return drawRender(request, root, level, notes);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        return usage("no command");
    }
    for (std::string_view arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << "pebble-levels: prints, checks, proves, generates and draws level files\n"
                      << usageText();
            return kClean;
        }
    }
    const std::vector<std::string_view> rest(args.begin() + 1, args.end());
    if (args[0] == "records") {
        return records(rest);
    }
    if (args[0] == "check") {
        return check(rest);
    }
    if (args[0] == "render") {
        return render(rest);
    }
    if (args[0] == "prove") {
        return prove(rest);
    }
    if (args[0] == "generate") {
        return generate(rest);
    }
    return usage("unknown command " + std::string(args[0]));
}
