// Sprite benchmark: a plain reference scene drawn headless at 1920x1080 by the engine
// (sprite nodes, the renderer's batching, the GLES 3 backend) and, for comparison, by a
// hand-written batcher that puts the same quads into one buffer and one draw call.
// N = 500, 2000 and 10000 sprites of 32 px, cut alternately from two rectangles of one
// 512x512 atlas, each with its own position, rotation, colour and opacity, turning a
// little every frame, blended over a cleared frame; a 1x1 read-back ends each frame so
// that the GPU work is waited for. It prints ms_per_frame and draw_calls for each N and,
// at the end, the engine's best time against the hand-written one's.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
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
#include "engine/render/gles3/SpriteShaders.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kAtlasSize = 512;
constexpr float kSpriteSize = 32.0f;
constexpr float kTurnPerFrame = 1.0f;  // degrees
// The two source rectangles in the atlas, in pixels from its top-left.
constexpr float kRects[2][2] = {{0.0f, 0.0f}, {256.0f, 128.0f}};

// One sprite of the reference scene.
struct SpritePlacement {
    float x, y;       // centre, frame pixels (y up)
    float rotation;   // degrees, clockwise
    uint8_t r, g, b;  // colour
    uint8_t opacity;
    int rect;         // 0 or 1
};

std::vector<SpritePlacement> makeScene(int count) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(0.0f, float(kWidth));
    std::uniform_real_distribution<float> y(0.0f, float(kHeight));
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_int_distribution<int> channel(64, 255);
    std::vector<SpritePlacement> scene;
    for (int i = 0; i < count; ++i) {
        scene.push_back({x(random), y(random), angle(random), uint8_t(channel(random)),
                         uint8_t(channel(random)), uint8_t(channel(random)), uint8_t(channel(random)),
                         i % 2});
    }
    return scene;
}

// The atlas: two textured 32 px rectangles on transparent ground, premultiplied.
engine::Image makeAtlas() {
    engine::Image image;
    image.width = kAtlasSize;
    image.height = kAtlasSize;
    image.pixels.assign(std::size_t(kAtlasSize) * kAtlasSize * 4, 0);
    for (int which = 0; which < 2; ++which) {
        for (int row = 0; row < 32; ++row) {
            for (int column = 0; column < 32; ++column) {
                const int px = int(kRects[which][0]) + column;
                const int py = int(kRects[which][1]) + row;
                uint8_t* p = &image.pixels[(std::size_t(py) * kAtlasSize + px) * 4];
                const bool check = ((row / 8) + (column / 8)) % 2 == 0;
                p[0] = which == 0 ? 255 : (check ? 255 : 64);
                p[1] = check ? 255 : 128;
                p[2] = which == 1 ? 255 : 64;
                p[3] = 255;
            }
        }
    }
    return image;
}

struct Result {
    double msPerFrame = 0.0;
    uint32_t drawCalls = 0;
};
// The best run of each N (with --benchmark_repetitions): the least disturbed by whatever
// else the machine is doing.
std::map<int, Result> engineResults;
std::map<int, Result> handResults;

void keepBest(std::map<int, Result>& results, int count, const Result& result) {
    auto found = results.find(count);
    if (found == results.end() || result.msPerFrame < found->second.msPerFrame) results[count] = result;
}

std::unique_ptr<engine::HeadlessEglSurface> makeSurface(benchmark::State& state) {
    std::string reason;
    auto surface = engine::HeadlessEglSurface::create(kWidth, kHeight, engine::GLContextAttrs{}, &reason);
    if (!surface) state.SkipWithError(("no headless OpenGL ES 3: " + reason).c_str());
    return surface;
}

void BM_EngineSprites(benchmark::State& state) {
    const int count = int(state.range(0));
    auto surface = makeSurface(state);
    if (!surface) return;
    std::string reason;
    auto backend = engine::Gles3Backend::create(std::move(surface), &reason);
    if (!backend) {
        state.SkipWithError(reason.c_str());
        return;
    }
    auto renderer = std::make_unique<engine::Renderer>(std::move(backend));
    {
        engine::Ref<engine::Texture2D> atlas(engine::Texture2D::createWithImage(makeAtlas(), "atlas"));
        engine::Ref<engine::Node> root(engine::Node::create());
        std::vector<engine::Sprite*> sprites;
        for (const SpritePlacement& placement : makeScene(count)) {
            engine::Sprite* sprite = engine::Sprite::createWithTexture(
                atlas.get(), engine::Rect(kRects[placement.rect][0], kRects[placement.rect][1], kSpriteSize, kSpriteSize));
            sprite->setPosition(placement.x, placement.y);
            sprite->setRotation(placement.rotation);
            sprite->setColor(engine::Color3B(placement.r, placement.g, placement.b));
            sprite->setOpacity(placement.opacity);
            root->addChild(sprite);
            sprites.push_back(sprite);
        }
        engine::AutoreleasePool::getInstance().drain();
        const glm::mat4 projection = glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -1.0f, 1.0f);
        uint8_t pixel[4];

        auto frame = [&] {
            for (engine::Sprite* sprite : sprites) sprite->setRotation(sprite->getRotation() + kTurnPerFrame);
            renderer->beginFrame(kWidth, kHeight, {0.1f, 0.1f, 0.1f, 1.0f});
            renderer->beginPass(projection, 1);
            root->visit(*renderer, glm::mat4(1.0f), 0);
            renderer->endPass();
            renderer->getBackend().readPixels(0, 0, 1, 1, pixel);
            renderer->endFrame();
        };
        frame();  // uploads the atlas, warms the buffers

        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            frame();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(pixel[0]);
        }
        Result result;
        result.msPerFrame = seconds * 1000.0 / double(state.iterations());
        result.drawCalls = renderer->getLastFrameStats().drawCalls;
        state.counters["ms_per_frame"] = result.msPerFrame;
        state.counters["draw_calls"] = result.drawCalls;
        keepBest(engineResults, count, result);
    }
    engine::AutoreleasePool::getInstance().drain();
}

// The hand-written batcher: the same quads computed straight into one vertex array,
// uploaded into one orphaned buffer and drawn with one call of the same shaders.
GLuint compile(GLenum stage, std::string_view source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    return shader;
}

void BM_HandBatcher(benchmark::State& state) {
    const int count = int(state.range(0));
    auto surface = makeSurface(state);
    if (!surface) return;
    surface->makeCurrent();

    GLuint program = glCreateProgram();
    GLuint vertexShader = compile(GL_VERTEX_SHADER, engine::kSpriteVertexShader);
    GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, engine::kSpriteFragmentShader);
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);
    const glm::mat4 projection = glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -1.0f, 1.0f);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvpMatrix"), 1, GL_FALSE, &projection[0][0]);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    const engine::Image atlas = makeAtlas();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.pixels.data());

    std::vector<SpritePlacement> scene = makeScene(count);
    std::vector<engine::Vertex> vertices(std::size_t(count) * 4);
    std::vector<uint16_t> indices;
    for (int i = 0; i < count; ++i) {
        for (int corner : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(i * 4 + corner));
    }
    GLuint vertexArray = 0;
    GLuint buffers[2] = {};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    const GLsizei stride = sizeof(engine::Vertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::Vertex, x)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(engine::Vertex, r)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::Vertex, u)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, surface->getFrameFramebuffer());
    uint8_t pixel[4];

    auto frame = [&] {
        for (int i = 0; i < count; ++i) {
            SpritePlacement& s = scene[std::size_t(i)];
            s.rotation += kTurnPerFrame;
            const float radians = -s.rotation * engine::kPi / 180.0f;
            const float c = std::cos(radians);
            const float sn = std::sin(radians);
            const unsigned a = s.opacity;
            const uint8_t r = uint8_t((s.r * a + 127) / 255);
            const uint8_t g = uint8_t((s.g * a + 127) / 255);
            const uint8_t b = uint8_t((s.b * a + 127) / 255);
            const float u0 = kRects[s.rect][0] / kAtlasSize;
            const float v0 = kRects[s.rect][1] / kAtlasSize;
            const float u1 = u0 + kSpriteSize / kAtlasSize;
            const float v1 = v0 + kSpriteSize / kAtlasSize;
            const float h = kSpriteSize * 0.5f;
            const float corners[4][4] = {{-h, h, u0, v0}, {-h, -h, u0, v1}, {h, h, u1, v0}, {h, -h, u1, v1}};
            for (int k = 0; k < 4; ++k) {
                engine::Vertex& v = vertices[std::size_t(i) * 4 + k];
                v.x = s.x + c * corners[k][0] - sn * corners[k][1];
                v.y = s.y + sn * corners[k][0] + c * corners[k][1];
                v.z = 0.0f;
                v.r = r;
                v.g = g;
                v.b = b;
                v.a = uint8_t(a);
                v.u = corners[k][2];
                v.v = corners[k][3];
            }
        }
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(engine::Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glFlush();
    };
    frame();

    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(pixel[0]);
    }
    Result result;
    result.msPerFrame = seconds * 1000.0 / double(state.iterations());
    result.drawCalls = 1;
    state.counters["ms_per_frame"] = result.msPerFrame;
    state.counters["draw_calls"] = result.drawCalls;
    keepBest(handResults, count, result);

    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &texture);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    glDeleteProgram(program);
}

BENCHMARK(BM_EngineSprites)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandBatcher)->Arg(500)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [count, engineResult] : engineResults) {
        std::printf("sprites N=%d ms_per_frame=%.3f draw_calls=%u", count, engineResult.msPerFrame,
                    engineResult.drawCalls);
        auto hand = handResults.find(count);
        if (hand != handResults.end() && hand->second.msPerFrame > 0.0) {
            std::printf(" hand_batcher_ms_per_frame=%.3f ratio=%.3f", hand->second.msPerFrame,
                        engineResult.msPerFrame / hand->second.msPerFrame);
        }
        std::printf("\n");
    }
    return 0;
}
