// The game layer's running frame (Game::updateRunningGame) on a busy track: a long flat
// level of one-tile blocks, so that some fifty blocks are live and one is placed and one
// dropped every few frames, every fourth block carrying an obstacle and a coin out of the
// runner's reach, and the run's own runner (its 3D body running, its dust trail, its tilt
// and height) whose shapes are tested against them all. The body's animation and the dust
// advance with the frame as the director would advance them. BM_GameUpdateRunningGame
// does no drawing; BM_GameFrameDrawn also draws the scene into the null backend each
// frame (the nodes' draw, culling and the renderer's batching: tiles, labels, objects).
// Reports µs per frame and heap allocations per frame, overall and in the quiet frames
// that placed or dropped no block or object, activated no block (which starts a tint) and
// read no level file (those should allocate nothing).
// Allocations are counted by bench/support/AllocationCounter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/null/NullBackend.h"
#include "game/app/AppScene.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "game/runner/GameRunner.h"
#include "support/AllocationCounter.h"
#include "support/BuiltResources.h"

namespace {

namespace fs = std::filesystem;

std::string busyLevel(int blocks) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>settings</key><dict>"
        "<key>speed</key><real>1000</real></dict><key>world</key><array>";
    // The rock hangs 400 px up and the coin three tiles up: the runner passes under both.
    const std::string objects =
        "<key>objects</key><array>"
        "<dict><key>type</key><string>obstacle</string><key>id</key><string>rock</string>"
        "<key>x</key><real>0.5</real><key>y</key><real>400</real></dict>"
        "<dict><key>type</key><string>pickup</string><key>id</key><string>coin</string>"
        "<key>x</key><real>0.5</real><key>y</key><real>3</real></dict></array>";
    for (int i = 0; i < blocks; ++i) {
        xml += "<dict><key>width</key><integer>1</integer>" + (i % 4 == 0 ? objects : std::string()) + "</dict>";
    }
    return xml + "</array></dict></plist>\n";
}

void runGameFrames(benchmark::State& state, bool drawn) {
    engine::setStderrLogging(false);
    const fs::path root = fs::temp_directory_path() / ("pebble-bench-game-" + std::to_string(::getpid()));
    fs::create_directories(root / "world/worlds/001");
    fs::create_directories(root / "fonts");
    std::ofstream(root / "world/worlds/001/001.xml") << busyLevel(2000);
    const fs::path resources = bench::builtResources();
    std::error_code copyError;
    fs::copy_file(resources / "fonts/LilitaOne.ttf", root / "fonts/LilitaOne.ttf", fs::copy_options::overwrite_existing,
                  copyError);
    fs::create_directories(root / "settings");
    for (const char* settings : {"settings/obstacles.xml", "settings/pickups.xml", "settings/runners.xml"}) {
        if (!copyError) fs::copy_file(resources / settings, root / settings, fs::copy_options::overwrite_existing, copyError);
    }
    // The runner's body, animations and dust.
    for (const char* folder : {"3d", "settings/particles"}) {
        if (!copyError) {
            fs::copy(resources / folder, root / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                     copyError);
        }
    }
    if (copyError) {
        fs::remove_all(root);
        state.SkipWithError(("no built resources at " + resources.string() + ": build pebble-resources first").c_str());
        return;
    }

    engine::Director& director = engine::Director::getInstance();
    director.reset();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(root.string());
    files.setSearchPaths({(resources / "graphics/1.0").string()});
    engine::Ref<engine::GLView> view(engine::GLView::create("bench"));
    view->setFrameSize(1920, 1080);
    view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
    director.setOpenGLView(view.get());
    auto renderer = std::make_unique<engine::Renderer>(std::make_unique<engine::NullBackend>());
    director.setRenderer(renderer.get());
    mq::AppScene* scene = mq::AppScene::getInstance();
    director.runWithScene(scene);

    engine::Ref<Game> game(Game::createGameLayer());
    scene->addChild(game.get(), 1);
    const GameRunner* runner = game->getRunner();
    if (runner == nullptr || runner->getModel() == nullptr || runner->getRunningParticles() == nullptr) {
        state.SkipWithError("the runner has no body or no dust: build pebble-resources first");
        return;
    }
    const float dt = 1.0f / 60.0f;
    engine::ActionManager& actions = engine::ActionManager::getInstance();
    engine::ParticleSystem* dust = runner->getRunningParticles();
    // One frame of the run: the running game and the runner's animation and dust.
    const auto frame = [&] {
        actions.update(dt);
        dust->update(dt);
        game->updateRunningGame(dt);
        if (drawn) {
            renderer->beginFrame(1920, 1080, engine::Color4F{0.0f, 0.0f, 0.0f, 1.0f});
            scene->render(*renderer);
            renderer->endFrame();
        }
    };
    // Fill the track first: the first frames place three window widths of blocks.
    for (int i = 0; i < 120; ++i) frame();
    engine::AutoreleasePool::getInstance().drain();

    long long frames = 0;
    long long total = 0;
    long long quietFrames = 0;
    long long quietAllocations = 0;
    for (auto _ : state) {
        const int64_t placedBefore = game->getLevelBuilder().nextIndex;
        const std::size_t recordsBefore = game->getLevelBuilder().records.size();
        const std::size_t blocksBefore = game->getBlocks().size();
        const std::size_t objectsBefore = game->getObjects().size();
        const GameBlock* activeBefore = game->getActiveBlock();
        const long long before = bench::heapAllocations();
        frame();
        const long long used = bench::heapAllocations() - before;
        ++frames;
        total += used;
        if (game->getLevelBuilder().nextIndex == placedBefore &&
            game->getLevelBuilder().records.size() == recordsBefore && game->getBlocks().size() == blocksBefore &&
            game->getObjects().size() == objectsBefore && game->getActiveBlock() == activeBefore) {
            ++quietFrames;
            quietAllocations += used;
        }
        if (frames % 600 == 0) {
            state.PauseTiming();
            engine::AutoreleasePool::getInstance().drain();
            state.ResumeTiming();
        }
    }
    state.counters["live_blocks"] = static_cast<double>(game->getBlocks().size());
    state.counters["live_objects"] = static_cast<double>(game->getObjects().size());
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(total) / static_cast<double>(frames) : 0.0;
    state.counters["allocs_per_quiet_frame"] =
        quietFrames > 0 ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0;
    state.counters["game_state"] = game->getGameState();
    if (drawn) {
        state.counters["draw_calls"] = renderer->getLastFrameStats().drawCalls;
        state.counters["vertices"] = renderer->getLastFrameStats().vertices;
    }

    game->removeFromParent();
    game = nullptr;
    director.reset();
    engine::AutoreleasePool::getInstance().drain();
    fs::remove_all(root);
}

void BM_GameUpdateRunningGame(benchmark::State& state) { runGameFrames(state, false); }
void BM_GameFrameDrawn(benchmark::State& state) { runGameFrames(state, true); }

BENCHMARK(BM_GameUpdateRunningGame)->Unit(benchmark::kMicrosecond)->Iterations(6000);
BENCHMARK(BM_GameFrameDrawn)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace

BENCHMARK_MAIN();
