// pebble-levels prove: whether a person can play each level, and where it is tightest.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "LevelLines.h"
#include "ToolSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Plist.h"
#include "game/level/Game.h"

namespace fs = std::filesystem;
using BlockData = GameBlock::BlockData;

namespace levels {

namespace {

// One level file as the proof names it.
struct LevelSource {
    std::string name;  // as shown: the path given, or the world's relative path
    int level = 1;
    LevelLines lines;
    // Stays empty when the file has no "settings" dictionary; prove then plays a given file at the
    // base speed from loadPlaySettings.
    std::optional<float> ownSpeed;  // the file's own "settings" speed, which a run started with it takes
};

// Where record `record` of `records` comes from: "world[3], line 40", or its start block.
std::string placeOf(const std::vector<BlockData>& records, int64_t record, const LevelSource& source) {
    // A record that opens a level carries its number in `level`, the others -1, so the walk back
    // stops at the level's start block. The record right after that is world[0], hence the extra 1
    // in the index: with the start block at record 1, record 5 gives 5 - 1 - 1 = 3, "world[3]".
    int64_t start = record;
    while (start > 0 && records[static_cast<size_t>(start)].level == -1) --start;
    const int64_t index = record - start - 1;
    // The start block itself gives index -1: it is laid by the builder and has no entry in the
    // file's "world" list, so it is named by its level instead.
    if (index < 0) return "the start block of level " + std::to_string(records[static_cast<size_t>(start)].level);
    const std::string path = engine::formatString("world[%d]", static_cast<int>(index));
    const int line = source.lines.lineOf(path);
    // Without a known line the path alone still tells which block is meant.
    return line > 0 ? engine::formatString("%s, line %d", path, line) : path;
}

// The level a record belongs to, by its level-start record.
int levelOf(const std::vector<BlockData>& records, int64_t record) {
    // The search includes `record` itself, so a start block counts to the level it opens, not to
    // the one before it. The result is 0 when no record up to there opens a level.
    for (int64_t i = record; i >= 0; --i) {
        if (records[static_cast<size_t>(i)].level != -1) return records[static_cast<size_t>(i)].level;
    }
    return 0;
}

// Takes the same walk back as placeOf but gives the bare number, which report needs for the
// "file:line" prefix of its message.
int lineOfRecord(const std::vector<BlockData>& records, int64_t record, const LevelSource& source) {
    int64_t start = record;
    while (start > 0 && records[static_cast<size_t>(start)].level == -1) --start;
    return source.lines.lineOf(engine::formatString("world[%d]", static_cast<int>(record - start - 1)));
}

// Returns a pointer into `proof.slack`, valid only as long as the proof lives, or null when the
// list is empty, which for a playable track means that no swipe is needed. The strict comparison
// keeps the earliest of equal entries: slacks of 0.20, 0.05 and 0.05 s give the second block.
const BlockSlack* tightest(const ProofResult& proof) {
    const BlockSlack* best = nullptr;
    for (const BlockSlack& slack : proof.slack) {
        if (best == nullptr || slack.seconds < best->seconds) best = &slack;
    }
    return best;
}

// Prints the proof of one level; false when it cannot be played.
bool report(const ProofResult& proof, const std::vector<BlockData>& records, const LevelSource& source,
            std::ostream& out) {
    if (!proof.playable) {
        // failedRecord is -1 unless the proof filled it in; record 0 then stands in, because
        // placeOf and lineOfRecord use the number as an index.
        const int64_t at = proof.failedRecord >= 0 ? proof.failedRecord : 0;
        const int line = lineOfRecord(records, at, source);
        out << atLine(source.name, line) << ": level "
            << source.level << " cannot be played: " << proof.reason << " (block " << at << " is "
            << placeOf(records, at, source) << ")\n";
        return false;
    }
    out << source.name << ": level " << source.level << ": playable, ";
    if (const BlockSlack* tight = tightest(proof)) {
        // The record number is narrowed to int to match %d; the block is also named by its place
        // in the file, since record numbers count the offset and start blocks too.
        out << engine::formatString("tightest %.2f s at block %d (%s)", static_cast<double>(tight->seconds),
                                    static_cast<int>(tight->record), placeOf(records, tight->record, source));
    } else {
        out << "no swipe needed";
    }
    out << '\n';
    return true;
}

// A level file read for the proof: its blocks and lines, or why not.
bool readSource(const fs::path& file, LevelSource& source, engine::ValueVector& blocks, std::string& problem) {
    // Fills `source` and `blocks` on success and `problem` on failure. The caller must have set
    // `source.name`, which goes to the settings reader along with the map.
    const engine::FileRead read = engine::FileUtils::readRegularFile(file.string(), engine::FileUtils::kMaxTextBytes);
    if (!read.ok()) {
        problem = "cannot be read: it " + read.problem;
        return false;
    }
    // Stored in `source` before anything can fail on the content, so that after a failure prove
    // can still take the problem's line from `source.lines`.
    source.lines = readLevelLines(read.contents);
    if (!source.lines.problem.empty()) {
        problem = source.lines.problem;
        return false;
    }
    engine::Value root = engine::plist::parse(read.contents);
    // The order of the tests matters: the type is checked before the value is used as a map, and
    // count() comes before at(), which throws on a missing key.
    if (root.getType() != engine::Value::Type::Map || !root.asValueMap().count("world") ||
        root.asValueMap().at("world").getType() != engine::Value::Type::Vector) {
        problem = "not a level file (no dictionary with a \"world\" list of blocks)";
        return false;
    }
    blocks = root.asValueMap().at("world").asValueVector();
    // Settings are optional, and an entry of another type is passed over like a missing one;
    // neither makes the file unreadable.
    if (const auto settings = root.asValueMap().find("settings");
        settings != root.asValueMap().end() && settings->second.getType() == engine::Value::Type::Map) {
        Game::LevelData data;
        data.setData(settings->second.asValueMap(), source.name);
        source.ownSpeed = data.speed.x;
    }
    return true;
}

}  // namespace

// Plays either the given files, each alone and with the resources found for it, or a whole world,
// first each level alone and then all of them in one run. A file that cannot be read does not stop
// the others; the returned status sums up the whole call.
int prove(const std::vector<std::string_view>& args) {
    std::optional<fs::path> resources;
    std::optional<int> world;
    std::vector<std::string> files;
    HumanModel model;
    for (size_t i = 0; i < args.size(); ++i) {
        // applyModelOption moves `i` past the value it takes. No result means that the argument is
        // not a model option and goes on to the tests below, an empty string that it was applied,
        // and any other text is the usage error.
        if (const std::optional<std::string> problem = applyModelOption(args, i, model)) {
            if (!problem->empty()) return usage(*problem);
            continue;
        }
        if (args[i] == "--resources" || args[i] == "--world") {
            if (i + 1 >= args.size()) return usage(std::string(args[i]) + " needs a value");
            if (args[i] == "--resources") {
                resources = fs::path(args[++i]);
                if (!hasSettings(*resources)) return usage(resources->string() + " has no settings/obstacles.xml");
            } else {
                world = parseInt(args[++i], 0, 999);
                if (!world) return usage("--world takes a number from 0 to 999");
            }
        } else if (args[i].starts_with("--")) {
            return usage("unknown option " + std::string(args[i]));
        } else {
            files.emplace_back(args[i]);
        }
    }
    // These test whether --world was given, not its number, so world 0 counts as a choice.
    if (world && !files.empty()) return usage("prove takes --world W or level files, not both");
    if (!world && files.empty()) return usage("prove needs --world W or level files");

    std::cout << "pebble-levels prove: a person with " << describeModel(model) << "\n";
    // Ranks the outcome: a level that cannot be played raises the status only from kClean, while a
    // failure overwrites it. An unreadable file followed by an unplayable one therefore still ends
    // with the failure's status.
    int status = kClean;
    if (!world) {
        for (const std::string& file : files) {
            // Without --resources the folder is looked up for each file anew, so files from
            // different resource trees can be proved in one call.
            const std::optional<fs::path> found = resources ? resources : findResources(file);
            const fs::path root = found ? *found : defaultResourceRoot();
            if (!hasSettings(root)) {
                status = fail(file + ": no settings/obstacles.xml in a folder above it; give --resources");
                continue;
            }
            LevelSource source;
            source.name = file;
            source.level = levelNumberOfFile(file);
            engine::ValueVector blocks;
            std::string problem;
            // The settings come first: reading them sets the file root.
            const PlaySettings settings = loadPlaySettings(root, 1);
            if (!readSource(file, source, blocks, problem)) {
                // atLine drops the number when it is not positive, so a problem without a line
                // names only the file.
                const int line = source.lines.problemLine;
                status = fail(atLine(file, line) + ": " + problem);
                continue;
            }
            const std::vector<BlockData> records = levelAlone(blocks, source.level);
            // The last record is the goal, the start block of the level after this one. A file
            // without its own speed is played at that of world 1's first level, because the
            // settings above were loaded for world 1.
            const ProofResult proof = proveTrack(records, static_cast<int64_t>(records.size()) - 1,
                                                 source.ownSpeed.value_or(settings.baseSpeed), settings.runner,
                                                 settings.obstacles, model);
            if (!report(proof, records, source, std::cout) && status == kClean) status = kFindings;
        }
        return status;
    }

    const fs::path root = resources ? *resources : defaultResourceRoot();
    if (!hasSettings(root)) return fail(root.string() + " has no settings/obstacles.xml; give --resources");
    const PlaySettings settings = loadPlaySettings(root, *world);
    // Levels are counted upwards from 1 until the first number without a file, so a gap ends the
    // world: with files 1, 2 and 4 the count is 2.
    int count = 0;
    while (count < 999 && Game::LevelBuilder::readLevelFile(*world, count + 1).found) ++count;
    if (count == 0) return fail("world " + std::to_string(*world) + " has no level files in " + root.string());

    // Each level as a run that starts with it plays it (pebble-hoppers --level N).
    std::vector<LevelSource> sources(static_cast<size_t>(count));
    // Level N is kept at index N - 1. The sources outlive this loop because the proof of the whole
    // world below takes its file names and lines from them.
    for (int level = 1; level <= count; ++level) {
        const std::string relative = Game::LevelBuilder::levelFilePath(*world, level);
        LevelSource& source = sources[static_cast<size_t>(level) - 1];
        source.name = relative;
        source.level = level;
        engine::ValueVector blocks;
        std::string problem;
        if (!readSource(root / relative, source, blocks, problem)) {
            status = fail(relative + ": " + problem);
            continue;
        }
        const std::vector<BlockData> records = levelAlone(blocks, level);
        const ProofResult proof = proveTrack(records, static_cast<int64_t>(records.size()) - 1, settings.baseSpeed,
                                             settings.runner, settings.obstacles, model);
        if (!report(proof, records, source, std::cout) && status == kClean) status = kFindings;
    }

    // The world as one run from level 1, on past its last level into the first again.
    // The level after the last plays the first file again, as the builder would (without
    // its log line), and the start block after that is the goal.
    Game::LevelBuilder builder;
    // start lays level 1 and each getNextLevel one more, so the loop begins at 2 and ends with
    // `count` levels laid.
    builder.start(*world, 1);
    for (int level = 2; level <= count; ++level) builder.getNextLevel();
    // The number is set by hand before each append because getNextLevel is bypassed here; levelOf
    // and sourceOf later depend on the number in each start block.
    builder.level = count + 1;
    builder.appendLevel(Game::LevelBuilder::readLevelFile(*world, 1).blocks);
    builder.level = count + 2;
    // An empty block list adds no blocks of its own, which leaves the start block as the last
    // record.
    builder.appendLevel({});
    const auto goal = static_cast<int64_t>(builder.records.size()) - 1;
    const ProofResult run = proveTrack(builder.records, goal, settings.baseSpeed, settings.runner,
                                       settings.obstacles, model);
    const auto sourceOf = [&](int64_t record) -> const LevelSource& {
        const int level = levelOf(builder.records, record);
        // Wraps the repeated level back to the first file: with 12 levels, level 12 gives index 11
        // and level 13 gives 12 % 12 = 0.
        return sources[static_cast<size_t>((level - 1) % count)];
    };
    // Ends without a line break; one of the three verdicts below completes the line.
    std::cout << engine::formatString("world %d in one run, levels 1 to %d and on into level %d (%s again): ",
                                      *world, count, count + 1, sources.front().name);
    if (!run.playable) {
        // As in report, a missing failedRecord falls back to record 0 to stay a usable index.
        const int64_t at = std::max<int64_t>(run.failedRecord, 0);
        const int level = levelOf(builder.records, at);
        std::cout << "cannot be played at level " << level << ": " << run.reason << " (block " << at << " is "
                  << placeOf(builder.records, at, sourceOf(at)) << " of " << sourceOf(at).name << ")\n";
        if (status == kClean) status = kFindings;
    } else if (const BlockSlack* tight = tightest(run)) {
        std::cout << engine::formatString("playable, tightest %.2f s at level %d, block %d (%s of %s)\n",
                                          static_cast<double>(tight->seconds), levelOf(builder.records, tight->record),
                                          static_cast<int>(tight->record),
                                          placeOf(builder.records, tight->record, sourceOf(tight->record)),
                                          sourceOf(tight->record).name);
    } else {
        std::cout << "playable, no swipe needed\n";
    }
    return status;
}

}  // namespace levels
