// The renderer's queue on the CPU alone: scenes visited, culled, batched and flushed to
// the null backend, so that the cost of culling and of merging batches across state
// changes is seen apart from any GPU. Two scenes at 1920x1080:
// - the sprite benchmark's reference scene (N sprites of 32 px from two rectangles of
//   one atlas, each turning every frame): one draw call, all in view;
// - a track like the game's: blocks of six tiles in six textures plus a number in a
//   seventh, edge to edge from 1.5 window widths behind the view to 3 ahead, scrolling.
// Reports µs per frame, draw calls, culled commands and heap allocations per frame (a
// steady frame should allocate nothing). They are counted by bench/support/AllocationCounter.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "support/NullFrames.h"

namespace {

constexpr float kWidth = 1920.0f;
constexpr float kHeight = 1080.0f;

engine::Texture2D* solidTexture(int size) {
    engine::Image image;
    image.width = size;
    image.height = size;
    image.pixels.assign(std::size_t(size) * size * 4, 255);
    return engine::Texture2D::createWithImage(std::move(image), "bench");
}

// Draws `root` once per iteration through one pass over the window and reports the
// renderer's counts and the allocations of the timed frames.
template <typename Step>
void runFrames(benchmark::State& state, engine::Node* root, Step step) {
    bench::NullFrames frames;
    auto frame = [&] {
        step();
        frames.draw(*root);
    };
    // Grows the queue's storage to what every frame of the loop needs (the track's
    // batches change with the scroll).
    for (int i = 0; i < 100; ++i) frame();

    frames.timeFrames(state, frame);
}

void BM_QueueSprites(benchmark::State& state) {
    const int count = int(state.range(0));
    engine::Ref<engine::Texture2D> atlas(solidTexture(512));
    engine::Ref<engine::Node> root(engine::Node::create());
    std::vector<engine::Sprite*> sprites;
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(0.0f, kWidth);
    std::uniform_real_distribution<float> y(0.0f, kHeight);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    for (int i = 0; i < count; ++i) {
        const float u = i % 2 == 0 ? 0.0f : 256.0f;
        const float v = i % 2 == 0 ? 0.0f : 128.0f;
        engine::Sprite* sprite = engine::Sprite::createWithTexture(atlas.get(), engine::Rect(u, v, 32, 32));
        sprite->setPosition(x(random), y(random));
        sprite->setRotation(angle(random));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    engine::AutoreleasePool::getInstance().drain();
    runFrames(state, root.get(), [&] {
        for (engine::Sprite* sprite : sprites) sprite->setRotation(sprite->getRotation() + 1.0f);
    });
    root = nullptr;
    engine::AutoreleasePool::getInstance().drain();
}

// The renderer alone: N ready-made quads of one texture queued and flushed per frame.
void BM_QueueQuadsOnly(benchmark::State& state) {
    const int count = int(state.range(0));
    engine::Ref<engine::Texture2D> atlas(solidTexture(8));
    std::vector<engine::QuadCommand> quads{std::size_t(count)};
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(0.0f, kWidth - 32.0f);
    std::uniform_real_distribution<float> y(0.0f, kHeight - 32.0f);
    for (engine::QuadCommand& q : quads) {
        q.texture = atlas.get();
        const float x0 = x(random);
        const float y0 = y(random);
        const float corners[4][2] = {{x0, y0 + 32}, {x0, y0}, {x0 + 32, y0 + 32}, {x0 + 32, y0}};
        for (int i = 0; i < 4; ++i) {
            q.vertices[i].x = corners[i][0];
            q.vertices[i].y = corners[i][1];
        }
    }
    bench::NullFrames frames;
    auto frame = [&] {
        frames.drawWith([&](engine::Renderer& renderer) {
            for (const engine::QuadCommand& q : quads) renderer.addQuad(q);
        });
    };
    frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_quad"] = seconds * 1e9 / (double(state.iterations()) * double(count));
}

void BM_QueueTrack(benchmark::State& state) {
    constexpr int kTiles = 6;
    constexpr float kBlockWidth = 640.0f;
    constexpr float kBehind = 1.5f * kWidth;
    constexpr float kAhead = 3.0f * kWidth;
    constexpr float kScrollPerFrame = 16.0f;
    // Tile rectangles in a block (x0, y0, x1, y1), later ones over earlier ones, as in
    // the game: middle, top centre, top left, middle left, top right, middle right.
    const float rects[kTiles][4] = {{30, 0, 610, 380},  {30, 320, 610, 400}, {0, 320, 60, 400},
                                    {0, 0, 60, 350},    {580, 320, 640, 400}, {580, 0, 640, 350}};
    std::array<engine::Ref<engine::Texture2D>, kTiles + 1> textures;
    for (auto& t : textures) t.reset(solidTexture(8));

    engine::Ref<engine::Node> root(engine::Node::create());
    engine::Node* track = engine::Node::create();
    root->addChild(track);
    const int blocks = int((kBehind + kWidth + kAhead) / kBlockWidth) + 1;
    for (int block = 0; block < blocks; ++block) {
        engine::Node* b = engine::Node::create();
        b->setPosition(float(block) * kBlockWidth - kBehind, 200.0f + float(block % 3) * 80.0f);
        for (int tile = 0; tile < kTiles; ++tile) {
            engine::Sprite* s = engine::Sprite::createWithTexture(textures[std::size_t(tile)].get());
            const float* rc = rects[tile];
            s->setAnchorPoint(engine::Vec2(0, 0));
            s->setPosition(rc[0], rc[1]);
            s->setScale((rc[2] - rc[0]) / 8.0f, (rc[3] - rc[1]) / 8.0f);
            b->addChild(s);
        }
        // The block's number, centred on its top-left corner.
        engine::Sprite* number = engine::Sprite::createWithTexture(textures[kTiles].get());
        number->setPosition(0.0f, 400.0f);
        number->setScale(6.0f, 8.0f);
        b->addChild(number);
        track->addChild(b);
    }
    engine::AutoreleasePool::getInstance().drain();
    float scroll = 0.0f;
    runFrames(state, root.get(), [&] {
        // Loops over one block's width so that the picture stays alike.
        scroll = scroll + kScrollPerFrame >= kBlockWidth ? 0.0f : scroll + kScrollPerFrame;
        track->setPositionX(-scroll);
    });
    state.counters["blocks"] = blocks;
    root = nullptr;
    engine::AutoreleasePool::getInstance().drain();
}

BENCHMARK(BM_QueueSprites)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueQuadsOnly)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueTrack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
