// The level builder appending level after level, as a long run (or `pebble-levels records
// --count 4000`) does. The time per level must stay flat as the track grows: reserving
// exactly one level more at every append once made it copy the whole track each time, so
// that 4000 levels took seconds. BM_LevelBuilderAppendLevels appends in-memory levels of
// ten blocks (no files); BM_LevelBuilderNextLevels reads the shipped level files of
// world 1 from the built resource root, as the game does. Both report levels per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "game/level/Game.h"
#include "support/BuiltResources.h"

namespace {

namespace fs = std::filesystem;

engine::ValueVector tenBlocks() {
    engine::ValueVector blocks;
    for (int i = 0; i < 10; ++i) {
        blocks.emplace_back(engine::ValueMap{{"width", 3}, {"y", i % 2 == 0 ? 1 : -1}, {"message", "NOW RUN"}});
    }
    return blocks;
}

void BM_LevelBuilderAppendLevels(benchmark::State& state) {
    const engine::ValueVector blocks = tenBlocks();
    const auto levels = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Game::LevelBuilder builder;
        for (int level = 1; level <= levels; ++level) {
            builder.level = level;
            builder.appendLevel(blocks);
        }
        benchmark::DoNotOptimize(builder.records.data());
    }
    state.SetItemsProcessed(state.iterations() * levels);
}
BENCHMARK(BM_LevelBuilderAppendLevels)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_LevelBuilderNextLevels(benchmark::State& state) {
    engine::setStderrLogging(false);
    const fs::path resources = bench::builtResources();
    if (!fs::is_directory(resources / "world/worlds/001")) {
        state.SkipWithError(("no level files under " + resources.string()).c_str());
        return;
    }
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources.string());
    files.setSearchPaths({});
    const auto levels = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Game::LevelBuilder builder;
        builder.start(1, 1);
        for (int level = 2; level <= levels; ++level) builder.getNextLevel();
        benchmark::DoNotOptimize(builder.records.data());
    }
    state.SetItemsProcessed(state.iterations() * levels);
}
BENCHMARK(BM_LevelBuilderNextLevels)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
