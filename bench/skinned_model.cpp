// The 3D character on the CPU: the body with its head on HEAD_CONTAINER, the run
// animation looping, stepped by the action manager and drawn through the renderer's
// custom-command path to the null backend, so that posing, palettes and the queue are
// seen apart from any GPU. Reports µs per frame, draw calls and heap allocations per
// frame (a loaded model should allocate nothing). Needs the built character (the build's
// Resources/3d/human); without it the benchmark says so and skips.
#include <benchmark/benchmark.h>


#include "engine/actions/ActionManager.h"
#include "engine/actions/Animate3D.h"
#include "engine/actions/RepeatActions.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/scene/Sprite3D.h"
#include "support/BuiltResources.h"
#include "support/NullFrames.h"

namespace {

void BM_SkinnedCharacter(benchmark::State& state) {
    engine::FileUtils::getInstance().setResourceRoot(bench::builtResources().string());
    engine::Ref<engine::Sprite3D> body(engine::Sprite3D::create("3d/human/models/spy.c3b",
                                                                "3d/human/textures/male_white.png"));
    engine::Sprite3D* head = engine::Sprite3D::create("3d/human/models/head/h-exp3.c3b",
                                                      "3d/human/textures/male_white.png");
    engine::Animation3D* run = engine::Animation3D::create("3d/human/animations/run.c3b");
    engine::Node* neck = body ? body->getAttachNode("HEAD_CONTAINER") : nullptr;
    if (!body || !head || !run || !neck) {
        state.SkipWithError("the built character is missing");
        return;
    }
    body->setForce2DQueue(true);
    head->setForce2DQueue(true);
    neck->addChild(head);
    body->setScale(3);
    body->setPosition(400, 300);
    body->setRotation3D({0, 100, 0});
    engine::Animate3D* animate = engine::Animate3D::create(run);
    animate->setQuality(engine::Animate3DQuality::Low);
    body->runAction(engine::RepeatForever::create(animate));
    engine::AutoreleasePool::getInstance().drain();

    bench::NullFrames frames;
    auto frame = [&] {
        engine::ActionManager::getInstance().update(1.0f / 60.0f);
        frames.draw(*body);
    };
    // A whole loop first, so every round start and upload has happened.
    for (int i = 0; i < 120; ++i) frame();

    frames.timeFrames(state, frame);
    body->stopAllActions();
    body = nullptr;
    engine::AutoreleasePool::getInstance().drain();
}

BENCHMARK(BM_SkinnedCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
