// Fuzz target: arbitrary bytes as a level file. Its settings go through the level
// settings record, its blocks through the level builder (twice, as consecutive levels,
// with the offset record in front), and the whole file through the level checker.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "LevelCheck.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "game/level/Game.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ValueMap root =
        engine::plist::parseMap(std::string_view(reinterpret_cast<const char*>(data), size));
    Game::LevelData settings;
    if (const auto it = root.find("settings"); it != root.end()) {
        settings.setData(it->second.asValueMap());
    }
    Game::LevelBuilder builder;
    builder.level = 1;
    engine::ValueVector blocks;
    if (const auto it = root.find("world"); it != root.end()) {
        blocks = it->second.asValueVector();
    }
    builder.appendLevel(blocks);
    builder.addOffsetBlock();
    builder.level = 2;
    builder.appendLevel(blocks);
    levels::KnownIds ids;
    ids.obstacles.insert("rock");
    ids.pickups.insert("coin");
    levels::checkLevel(root, ids);
    return 0;
}
