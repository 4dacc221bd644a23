// Sprite benchmark: the reference scene drawn headless at 1920x1080 by the engine (sprite
// nodes, the renderer's batching, the GLES 3 backend), so that it can be held against the
// reference programs (an off-the-shelf 2D API and a hand-written single-draw-call
// batcher) that draw the very same scene:
// - a 1920x1080 frame cleared each frame to (30, 30, 40);
// - N sprites, 32x32 px on screen, cut from one 512x512 atlas made in code: even ones
//   from (0, 0, 128, 128), a soft circle; odd ones from (128, 0, 128, 128), a soft
//   diamond; linear filtering, clamped to the edge;
// - each with its own position (drifting up to 2 px a frame, wrapping at the frame's
//   edges), rotation about its centre (up to 3 degrees a frame), colour (64..255 per
//   channel) and opacity (128..255), from a fixed-seed generator, alpha-blended in order;
// - 10 warm-up frames, then F timed frames, each ending with a 1x1 read-back of pixel
//   (960, 540) so that the frame's work is finished before the clock is read.
//
//   bench-sprites --reference-scene N FRAMES [SPRITE_PX]
//       prints "engine sprites=N frames=F ms_per_frame=X draw_calls=D"
//   bench-sprites [Google Benchmark flags]
//       the same scene at N = 500, 2000 and 10000, one iteration per frame
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/host/gl/HeadlessEglSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kAtlas = 512;
constexpr int kCell = 128;
constexpr int kWarmUpFrames = 10;

// --- The reference scene: generator, sprites, motion and atlas, as the reference
// programs have them (positions in pixels from the top-left, y down). ---

struct SceneSprite {
    float x, y, vx, vy, angle, spin;
    uint8_t r, g, b, a;
};

constexpr int kSourceRects[2][4] = {{0, 0, kCell, kCell}, {kCell, 0, kCell, kCell}};

class SceneRandom {
public:
    float next(float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * float(state >> 8) / 16777216.0f;
    }

private:
    uint32_t state = 12345u;
};

std::vector<SceneSprite> makeSprites(int count) {
    SceneRandom random;
    std::vector<SceneSprite> sprites(static_cast<std::size_t>(count));
    for (SceneSprite& s : sprites) {
        s.x = random.next(0, kWidth);
        s.y = random.next(0, kHeight);
        s.vx = random.next(-2, 2);
        s.vy = random.next(-2, 2);
        s.angle = random.next(0, 360);
        s.spin = random.next(-3, 3);
        s.r = uint8_t(random.next(64, 256));
        s.g = uint8_t(random.next(64, 256));
        s.b = uint8_t(random.next(64, 256));
        s.a = uint8_t(random.next(128, 256));
    }
    return sprites;
}

void moveSprites(std::vector<SceneSprite>& sprites) {
    for (SceneSprite& s : sprites) {
        s.x += s.vx;
        if (s.x < 0) s.x += kWidth;
        else if (s.x >= kWidth) s.x -= kWidth;
        s.y += s.vy;
        if (s.y < 0) s.y += kHeight;
        else if (s.y >= kHeight) s.y -= kHeight;
        s.angle += s.spin;
        if (s.angle >= 360) s.angle -= 360;
        else if (s.angle < 0) s.angle += 360;
    }
}

// 4x4 cells of 128 px, soft circles and diamonds; premultiplied as the batcher uploads it.
engine::Image makeAtlas() {
    engine::Image image;
    image.width = kAtlas;
    image.height = kAtlas;
    image.pixels.resize(std::size_t(kAtlas) * kAtlas * 4);
    for (int y = 0; y < kAtlas; y++) {
        for (int x = 0; x < kAtlas; x++) {
            const float u = ((x % kCell) + 0.5f) / (kCell / 2) - 1;
            const float v = ((y % kCell) + 0.5f) / (kCell / 2) - 1;
            const bool diamond = (((x / kCell) + (y / kCell)) & 1) != 0;
            float d = diamond ? std::fabs(u) + std::fabs(v) : std::sqrt(u * u + v * v);
            float a = (1 - d) * 8;
            a = a < 0 ? 0 : a > 1 ? 1 : a;
            d = d > 1 ? 1 : d;
            uint8_t* o = &image.pixels[4 * (std::size_t(y) * kAtlas + x)];
            o[0] = 255;
            o[1] = uint8_t(255 * (1 - 0.5f * d));
            o[2] = uint8_t(255 * (1 - 0.8f * d));
            o[3] = uint8_t(255 * a);
            for (int c = 0; c < 3; c++) o[c] = uint8_t(o[c] * o[3] / 255);
        }
    }
    return image;
}

// --- The scene in the engine: one sprite node per sprite under a root node. ---

class EngineScene {
public:
    // Null, with the reason, without a headless OpenGL ES 3 context.
    static std::unique_ptr<EngineScene> create(int count, float spritePixels, std::string* reason) {
        // The reference target is colour alone: a 2D scene needs no depth or stencil.
        engine::GLContextAttrs attrs;
        attrs.depthBits = 0;
        attrs.stencilBits = 0;
        auto surface = engine::HeadlessEglSurface::create(kWidth, kHeight, attrs, reason);
        if (!surface) return nullptr;
        auto backend = engine::Gles3Backend::create(std::move(surface), reason);
        if (!backend) return nullptr;
        return std::unique_ptr<EngineScene>(new EngineScene(std::move(backend), count, spritePixels));
    }

    ~EngineScene() {
        sprites.clear();
        root.reset();
        atlas.reset();
        engine::AutoreleasePool::getInstance().drain();
    }

    // One frame: the scene moves, the nodes follow, the frame is drawn and read back.
    void frame() {
        moveSprites(scene);
        for (std::size_t i = 0; i < scene.size(); ++i) {
            const SceneSprite& s = scene[i];
            // The engine's y runs up; its rotation is clockwise on screen, as the scene's.
            sprites[i]->setPosition(s.x, float(kHeight) - s.y);
            sprites[i]->setRotation(s.angle);
        }
        renderer->beginFrame(kWidth, kHeight, {30 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1.0f});
        renderer->beginPass(projection, 1);
        root->visit(*renderer, glm::mat4(1.0f), 0);
        renderer->endPass();
        renderer->getBackend().readPixels(kWidth / 2, kHeight / 2, 1, 1, probe);
        renderer->endFrame();
    }

    uint32_t drawCalls() const { return renderer->getLastFrameStats().drawCalls; }

private:
    EngineScene(std::unique_ptr<engine::Gles3Backend> backend, int count, float spritePixels)
        : renderer(std::make_unique<engine::Renderer>(std::move(backend))),
          atlas(engine::Texture2D::createWithImage(makeAtlas(), "reference-atlas")),
          root(engine::Node::create()),
          scene(makeSprites(count)),
          projection(glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -1.0f, 1.0f)) {
        for (std::size_t i = 0; i < scene.size(); ++i) {
            const SceneSprite& s = scene[i];
            const int* rect = kSourceRects[i & 1];
            engine::Sprite* sprite = engine::Sprite::createWithTexture(
                atlas.get(), engine::Rect(float(rect[0]), float(rect[1]), float(rect[2]), float(rect[3])));
            sprite->setScale(spritePixels / float(kCell));
            sprite->setColor(engine::Color3B(s.r, s.g, s.b));
            sprite->setOpacity(s.a);
            root->addChild(sprite);
            sprites.push_back(sprite);
        }
        engine::AutoreleasePool::getInstance().drain();
    }

    std::unique_ptr<engine::Renderer> renderer;
    engine::Ref<engine::Texture2D> atlas;
    engine::Ref<engine::Node> root;
    std::vector<engine::Sprite*> sprites;  // held by the root
    std::vector<SceneSprite> scene;
    glm::mat4 projection;
    uint8_t probe[4] = {};
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int runReferenceScene(int argc, char** argv) {
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 300;
    const float spritePixels = argc > 4 ? float(std::atof(argv[4])) : 32.0f;
    if (count < 1 || frames < 1 || !(spritePixels > 0.0f)) {
        std::fprintf(stderr, "usage: %s --reference-scene N FRAMES [SPRITE_PX]\n", argv[0]);
        return 2;
    }
    std::string reason;
    auto scene = EngineScene::create(count, spritePixels, &reason);
    if (!scene) {
        std::fprintf(stderr, "bench-sprites: no headless OpenGL ES 3: %s\n", reason.c_str());
        return 1;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) scene->frame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) scene->frame();
    const double ms = millisecondsSince(start) / frames;
    std::printf("engine sprites=%d frames=%d ms_per_frame=%.3f draw_calls=%u\n", count, frames, ms,
                scene->drawCalls());
    return 0;
}

void BM_EngineSprites(benchmark::State& state) {
    std::string reason;
    auto scene = EngineScene::create(int(state.range(0)), 32.0f, &reason);
    if (!scene) {
        state.SkipWithError(("no headless OpenGL ES 3: " + reason).c_str());
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) scene->frame();
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene->frame();
        ms += millisecondsSince(start);
    }
    state.counters["ms_per_frame"] = ms / double(state.iterations());
    state.counters["draw_calls"] = scene->drawCalls();
}

BENCHMARK(BM_EngineSprites)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--reference-scene") == 0) return runReferenceScene(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
