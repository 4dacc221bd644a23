// The sound mixer's cost: OpenAL Soft's loopback device mixing the game's own sounds
// into one 1/60 s frame of 48 kHz stereo, as a device would on its own thread (here in
// the calling thread, so that the time is seen). Each frame the run's music loops and
// effects are started; `effects` of them sound at once (0: the music alone).
// Reports µs per mixed frame, effects started per frame and heap allocations per started
// effect: a loaded effect plays on a voice of the pool made at opening, so 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/OpenAlAudio.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "support/AllocationCounter.h"
#include "support/BuiltResources.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrameSamples = kRate / 60;
constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kEffects[] = {"sounds/swipe.ogg", "sounds/coin.ogg", "sounds/crash-step.ogg",
                                    "sounds/crash-obstacle.ogg", "sounds/tap.ogg", "sounds/level-start.ogg"};

void BM_MixFrame(benchmark::State& state) {
    engine::setStderrLogging(false);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(bench::builtResources().string());
    std::string reason;
    std::unique_ptr<engine::OpenAlAudio> audio = engine::OpenAlAudio::openLoopback(kRate, &reason);
    if (!audio) {
        state.SkipWithError(reason.c_str());
        return;
    }
    for (const char* effect : kEffects) audio->preload(effect);
    audio->playMusic("sounds/run-loop.ogg");
    const auto sounding = static_cast<int>(state.range(0));
    std::vector<int16_t> out(static_cast<std::size_t>(kFrameSamples) * 2);
    std::vector<unsigned> playing;
    playing.reserve(engine::OpenAlAudio::kEffectVoices);
    std::size_t next = 0;
    long long started = 0;
    auto frame = [&](bool count) {
        // Keeps `sounding` effects going: the oldest is stopped and a new one started.
        if (sounding > 0) {
            if (static_cast<int>(playing.size()) == sounding) {
                audio->stopEffect(playing.front());
                playing.erase(playing.begin());
            }
            playing.push_back(audio->playEffect(kEffects[next++ % std::size(kEffects)], 0.5f));
            if (count) ++started;
        }
        audio->update(kDt);
        audio->renderFrames(out.data(), kFrameSamples);
        benchmark::DoNotOptimize(out.data());
    };
    for (int i = 0; i < 120; ++i) frame(false);  // the mixer's own buffers grow once
    const long long allocationsBefore = bench::heapAllocations();
    for (auto _ : state) frame(true);
    const long long allocations = bench::heapAllocations() - allocationsBefore;
    state.counters["effects_started_per_frame"] = double(started) / double(state.iterations());
    state.counters["allocs_per_effect"] = started > 0 ? double(allocations) / double(started) : 0.0;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    audio.reset();
}
BENCHMARK(BM_MixFrame)->Arg(0)->Arg(4)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
