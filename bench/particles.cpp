// Particle benchmark: running systems updated and drawn through the renderer's queue to
// the null backend, frame after frame, so that the CPU cost of emission, motion and
// quads is seen apart from any GPU.
// - the game's two particle files from the built resources: the runner's dust (for ever)
//   and the coin burst (started again whenever it ends), with their own pool sizes;
// - a gravity system of N particles (N = 1000 and 10000, the largest pool a file may
//   ask for), always full.
// Reports µs per frame, live particles, draw calls and heap allocations per frame (a
// running system allocates nothing: bench/support/AllocationCounter counts them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "support/BuiltResources.h"
#include "support/NullFrames.h"

namespace {

constexpr float kWidth = bench::NullFrames::kWidth;
constexpr float kHeight = bench::NullFrames::kHeight;
constexpr float kDt = 1.0f / 60.0f;
// A 2x2 red PNG, gzip-compressed and in base64, as particle editors embed textures.
constexpr const char* kEmbeddedTexture =
    "H4sIAAAAAAACA+sM8HPn5ZLiYmBg4PX0cAkC0kwgzMEGJIu28aoAKUFPF8eQilvJP84f+CDfIpnAw+B+iv2n1LaPK4GSDJ6ufi7rnBKaAG"
    "ZRxyNKAAAA";

// Runs `systems` (children of one root) for the iterations: each frame updates every
// system, restarts those that finished, and draws the root in one pass.
void runFrames(benchmark::State& state, const std::vector<engine::ParticleSystem*>& systems, engine::Node* root) {
    bench::NullFrames frames;
    auto frame = [&] {
        for (engine::ParticleSystem* system : systems) {
            system->update(kDt);
            if (!system->isActive() && system->getParticleCount() == 0) system->resetSystem();
        }
        frames.draw(*root);
    };
    // Grows the renderer's storage to what a full pool needs.
    for (int i = 0; i < 600; ++i) frame();

    long long particles = 0;
    const double n = frames.timeFrames(state, frame, [&] {
        for (engine::ParticleSystem* system : systems) particles += system->getParticleCount();
    });
    state.counters["particles"] = double(particles) / n;
}

void BM_GameParticleFiles(benchmark::State& state) {
    engine::setStderrLogging(false);
    const std::filesystem::path resources = bench::builtResources();
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(resources.string());
    files.setSearchPaths({(resources / "graphics/1.0").string()});
    engine::Random generator(1);
    engine::Ref<engine::Node> root(engine::Node::create());
    std::vector<engine::ParticleSystem*> systems;
    for (const char* file : {"settings/particles/running.plist", "settings/particles/pickup-coin.plist"}) {
        engine::ParticleSystem* system = engine::ParticleSystem::create(file);
        if (!system) {
            state.SkipWithError(("cannot load " + std::string(file) + " from " + resources.string() +
                                 ": build pebble-resources first").c_str());
            return;
        }
        system->setRandom(&generator);
        system->setPositionType(engine::ParticleSystem::PositionType::Relative);
        system->setPosition(kWidth / 2, kHeight / 2);
        root->addChild(system);
        systems.push_back(system);
    }
    engine::AutoreleasePool::getInstance().drain();
    runFrames(state, systems, root.get());
    root.reset();
    engine::TextureCache::getInstance().removeAllTextures();
}

void BM_FullPool(benchmark::State& state) {
    engine::setStderrLogging(false);
    const int count = int(state.range(0));
    const engine::ValueMap settings = {
        {"maxParticles", count},       {"particleLifespan", 1.0},  {"particleLifespanVariance", 0.0},
        {"duration", -1.0},            {"angle", 90.0},            {"angleVariance", 180.0},
        {"speed", 300.0},              {"speedVariance", 100.0},   {"gravityy", -200.0},
        {"radialAcceleration", -20.0}, {"tangentialAcceleration", 30.0},
        {"startParticleSize", 16.0},   {"finishParticleSize", 4.0}, {"rotationEnd", 180.0},
        {"startColorRed", 1.0},        {"startColorAlpha", 1.0},    {"finishColorAlpha", 0.0},
        {"textureImageData", kEmbeddedTexture},
    };
    engine::Random generator(1);
    engine::Ref<engine::Node> root(engine::Node::create());
    engine::ParticleSystem* system = engine::ParticleSystem::createWithDictionary(settings, "bench.plist");
    if (!system) {
        state.SkipWithError("the benchmark's particle settings did not load");
        return;
    }
    system->setRandom(&generator);
    system->setPosition(kWidth / 2, kHeight / 2);
    root->addChild(system);
    engine::AutoreleasePool::getInstance().drain();
    runFrames(state, {system}, root.get());
}

}  // namespace

BENCHMARK(BM_GameParticleFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullPool)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
