/*
 * Turns level files into one continuous row of block records. start() and startWith() reset the
 * state, append one level and then put an extra block in front; getNextLevel() later appends
 * further levels to the same row. The cursor trackX, trackY is carried from block to block and
 * across levels, so each level begins where the last one ended. Reading and placing are separate:
 * the readers return a LevelFile with its blocks or a problem text, and appendLevel() gives the
 * blocks their positions. A file that cannot be used still yields a level, made of its start block
 * alone.
 */
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "game/level/Game.h"

namespace {

// The wording fits the middle of a sentence, as in "the root is a list, not a dictionary".
std::string_view kindName(engine::Value::Type type) {
    switch (type) {
        case engine::Value::Type::Map: return "a dictionary";
        case engine::Value::Type::Vector: return "a list";
        case engine::Value::Type::String: return "a string";
        case engine::Value::Type::Null: return "nothing the reader knows";
        default: return "a single value";
    }
}

}  // namespace

// Clears everything a former run left, including the cursor and the records; both start methods
// call it before anything is appended.
void Game::LevelBuilder::beginTrack(int world_, int level_) {
    world = world_;
    level = level_;
    fileLevel = level_;
    nextIndex = 0;
    trackX = 0;
    trackY = 0;
    scrollOffset = engine::Vec2();
    records.clear();
}

// The order matters: addOffsetBlock() copies the first record, so a level must have been appended
// before it.
void Game::LevelBuilder::start(int world_, int level_) {
    beginTrack(world_, level_);
    readLevelData();
    addOffsetBlock();
}

// World 1, level 12 gives "world/worlds/001/012.xml".
std::string Game::LevelBuilder::levelFilePath(int world_, int level_) {
    return engine::formatString("world/worlds/%03d/%03d.xml", world_, level_);
}

// Three outcomes: found is false for a missing file, found with a problem for one that cannot be
// used, and otherwise the blocks and settings of the root.
Game::LevelBuilder::LevelFile Game::LevelBuilder::readLevelFile(int world_, int level_) {
    LevelFile file;
    engine::PropertyListRead read = engine::FileUtils::getInstance().readPropertyList(levelFilePath(world_, level_));
    file.found = read.found;
    if (!read.found) return file;
    if (!read.problem.empty()) {
        file.problem = read.problem;
        return file;
    }
    return levelFileFromRoot(read.root);
}

Game::LevelBuilder::LevelFile Game::LevelBuilder::readLevelFileAt(const std::string& path) {
    LevelFile file;
    const engine::FileRead read = engine::FileUtils::readRegularFile(path, engine::FileUtils::kMaxTextBytes);
    // A file that exists but cannot be read still counts as found, and the problem then says why.
    file.found = read.status != engine::FileRead::Status::Missing;
    if (!read.ok()) {
        file.problem = "it " + read.problem;
        return file;
    }
    std::string problem;
    engine::Value root = engine::plist::parse(read.contents, &problem);
    if (!problem.empty()) {
        file.problem = problem;
        return file;
    }
    return levelFileFromRoot(root);
}

// Counts upwards from level 1 and stops at the first gap: with files 001, 002 and 004 the result
// is 2. The limit of 999 matches the three digits of a file name.
int Game::LevelBuilder::countLevels(int world_) {
    int count = 0;
    while (count < 999 && engine::FileUtils::getInstance().isFileExist(levelFilePath(world_, count + 1))) ++count;
    return count;
}

// Reads the level from a name of exactly three digits and ".xml": "worlds/002/012.xml" gives 12.
// Any other name, and "000.xml" too, gives 1. A path without a slash works as well, since npos + 1
// wraps to 0.
int Game::LevelBuilder::levelOfFileName(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() != 7 || name.compare(3, 4, ".xml") != 0) return 1;
    int level = 0;
    for (int i = 0; i < 3; ++i) {
        if (name[i] < '0' || name[i] > '9') return 1;
        level = level * 10 + (name[i] - '0');
    }
    return level >= 1 ? level : 1;
}

// Takes the root by non-const reference because the block list is moved out of it, not copied; the
// caller's root must not be used for its blocks afterwards.
Game::LevelBuilder::LevelFile Game::LevelBuilder::levelFileFromRoot(engine::Value& rootValue) {
    LevelFile file;
    file.found = true;
    if (rootValue.getType() != engine::Value::Type::Map) {
        file.problem = "the root is " + std::string(kindName(rootValue.getType())) + ", not a dictionary";
        return file;
    }
    engine::ValueMap& root = rootValue.asValueMap();
    const auto it = root.find("world");
    if (it == root.end()) {
        file.problem = "it has no \"world\" list of blocks";
    } else if (it->second.getType() != engine::Value::Type::Vector) {
        file.problem = "\"world\" is " + std::string(kindName(it->second.getType())) + ", not a list of blocks";
    } else {
        file.blocks = std::move(it->second.asValueVector());
    }
    // Settings are taken even when the block list has a problem. Settings that are absent or not a
    // dictionary are passed over without a message.
    if (const auto settings = root.find("settings");
        settings != root.end() && settings->second.getType() == engine::Value::Type::Map) {
        file.settings = settings->second.asValueMap();
    }
    return file;
}

void Game::LevelBuilder::startWith(int world_, int level_, const engine::ValueVector& levelBlocks) {
    beginTrack(world_, level_);
    appendLevel(levelBlocks);
    addOffsetBlock();
}

void Game::LevelBuilder::readLevelData() {
    LevelFile file = readLevelFile(world, fileLevel);
    // level keeps counting while fileLevel goes back to 1. With three files, level 4 plays file 1
    // and level 5 plays file 2. File 1 has nothing to fall back to, so it is not tried twice.
    if (!file.found && fileLevel != 1) {
        // The world's files have run out: the track goes on with them from the first.
        const int lastFile = fileLevel;
        fileLevel = 1;
        file = readLevelFile(world, fileLevel);
        if (file.problem.empty() && file.found) {
            engine::debugLogf("Level file %s does not exist: level %d repeats %s", levelFilePath(world, lastFile),
                              level, levelFilePath(world, 1));
        }
    }
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!file.found) {
        files.reportFileProblem(levelFilePath(world, fileLevel),
                                engine::formatString("does not exist; level %d is its start block only", level));
    } else if (!file.problem.empty()) {
        // A broken file costs its own level only; the files after it are still played.
        files.reportFileProblem(levelFilePath(world, fileLevel),
                                engine::formatString("%s; level %d is its start block only", file.problem, level));
    }
    // After a failure file.blocks is empty, so this adds just the start block and the track still
    // grows.
    appendLevel(file.blocks);
}

void Game::LevelBuilder::appendLevel(const engine::ValueVector& levelBlocks) {
    // No reserve here: reserving exactly one level more at every level would copy the
    // whole track each time (quadratic in the number of levels); growth is geometric.
    records.emplace_back(level, trackX, trackY);
    // Widened before adding, so the sum is clamped to the track limit instead of overflowing an
    // int.
    trackX = GameBlock::clampToTrack(static_cast<long long>(trackX) + GameBlock::kLevelStartWidth);
    for (const engine::Value& element : levelBlocks) {
        GameBlock::BlockData record(element.asValueMap());
        // -1 tells an ordinary block from a level's start block, which carries the level number.
        record.level = -1;
        // Heights in the file are steps from the block before: at trackY 2, a y of 3 stands at 5,
        // and a following y of -1 at 4.
        record.y = GameBlock::clampToTrack(static_cast<long long>(trackY) + record.y);
        record.x = trackX;
        trackX = GameBlock::clampToTrack(static_cast<long long>(trackX) + record.width);
        trackY = record.y;
        records.push_back(std::move(record));
    }
}

// Puts a flat copy of the first start block directly to its left: with width 10 it covers -10 to
// 0. It goes in once per track, not once per level.
void Game::LevelBuilder::addOffsetBlock() {
    if (records.empty()) {
        return;  // readLevelData always appends a level-start record first
    }
    GameBlock::BlockData offset = records.front();
    offset.x = -offset.width;
    offset.slope = 0;
    records.insert(records.begin(), std::move(offset));
}

// Needs a track that start() or startWith() has begun, since it continues from the current cursor
// and adds to the existing records.
void Game::LevelBuilder::getNextLevel() {
    level += 1;
    fileLevel += 1;
    readLevelData();
}
