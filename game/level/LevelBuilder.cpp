#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "game/level/Game.h"

void Game::LevelBuilder::start(int world_, int level_) {
    world = world_;
    level = level_;
    fileLevel = level_;
    nextIndex = 0;
    trackX = 0;
    trackY = 0;
    scrollOffset = engine::Vec2();
    records.clear();
    reportedNoLevelFile = false;
    readLevelData();
    addOffsetBlock();
}

std::string Game::LevelBuilder::levelFilePath(int world_, int level_) {
    return engine::formatString("world/worlds/%03d/%03d.xml", world_, level_);
}

bool Game::LevelBuilder::readBlocks(int fileNumber, engine::ValueVector& blocks) const {
    engine::ValueMap root =
        engine::FileUtils::getInstance().getValueMapFromFile(levelFilePath(world, fileNumber));
    const auto it = root.find("world");
    if (it == root.end() || it->second.getType() != engine::Value::Type::Vector) {
        return false;
    }
    blocks = std::move(it->second.asValueVector());
    return true;
}

void Game::LevelBuilder::readLevelData() {
    engine::ValueVector blocks;
    if (!readBlocks(fileLevel, blocks)) {
        if (fileLevel != 1 && readBlocks(1, blocks)) {
            engine::debugLogf("Level file %s has no blocks: level %d repeats %s",
                              levelFilePath(world, fileLevel), level, levelFilePath(world, 1));
        } else if (!reportedNoLevelFile) {
            engine::debugLogf("World %d has no level file with blocks: level-start blocks only",
                              world);
            reportedNoLevelFile = true;
        }
        fileLevel = 1;
    }
    appendLevel(blocks);
}

void Game::LevelBuilder::appendLevel(const engine::ValueVector& blocks) {
    records.reserve(records.size() + blocks.size() + 1);
    records.emplace_back(level, trackX, trackY);
    trackX = GameBlock::clampToTrack(static_cast<long long>(trackX) + 5);
    for (const engine::Value& element : blocks) {
        GameBlock::BlockData record(element.asValueMap());
        record.level = -1;
        record.y = GameBlock::clampToTrack(static_cast<long long>(trackY) + record.y);
        record.x = trackX;
        trackX = GameBlock::clampToTrack(static_cast<long long>(trackX) + record.width);
        trackY = record.y;
        records.push_back(std::move(record));
    }
}

void Game::LevelBuilder::addOffsetBlock() {
    if (records.empty()) {
        return;  // readLevelData always appends a level-start record first
    }
    GameBlock::BlockData offset = records.front();
    offset.x = -offset.width;
    offset.slope = 0;
    records.insert(records.begin(), std::move(offset));
}

void Game::LevelBuilder::getNextLevel() {
    level += 1;
    fileLevel += 1;
    readLevelData();
}
