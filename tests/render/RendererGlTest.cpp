// The renderer's queue drawn by the GLES 3 backend: batched quads reach the pixels, and
// textures keep drawing right as GL names are freed and reused and as renderers change.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "render/HeadlessGl.h"

namespace engine::test {
namespace {

constexpr int kSize = 32;

QuadCommand quadAt(float x0, float y0, float x1, float y1, Texture2D* texture) {
    QuadCommand quad;
    quad.texture = texture;
    PixelQuad corners{x0, y0, x1, y1};
    QuadMesh mesh;
    mesh.add(corners);
    std::copy(mesh.vertices.begin(), mesh.vertices.end(), quad.vertices);
    return quad;
}

Color4B readPixel(Renderer& renderer, int x, int y) {
    uint8_t rgba[4] = {};
    EXPECT_TRUE(renderer.getBackend().readPixels(x, y, 1, 1, rgba));
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

std::unique_ptr<Renderer> makeRenderer(std::string* reason) {
    auto backend = makeHeadlessBackend(kSize, kSize, reason);
    if (!backend) return nullptr;
    return std::make_unique<Renderer>(std::move(backend));
}

class RendererGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        renderer = makeRenderer(&reason);
        if (!renderer) PEBBLE_NO_GL("headless OpenGL ES 3", reason);
    }
    void TearDown() override {
        AutoreleasePool::getInstance().drain();
        renderer.reset();
    }
    void beginFrame() {
        renderer->beginFrame(kSize, kSize, {0, 0, 0, 1});
        renderer->beginPass(pixelProjection(kSize, kSize), 1);
    }
    void endFrame() {
        renderer->endPass();
        renderer->endFrame();
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererGlTest, QuadsOfOneTextureDrawInOneCall) {
    Texture2D* texture = makeTexture(1, 1, {{0, 255, 0, 255}}, nearest());
    beginFrame();
    for (int x = 0; x < kSize; x += 2) renderer->addQuad(quadAt(float(x), 0, float(x + 1), kSize, texture));
    endFrame();
    EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);
    EXPECT_EQ(renderer->getLastFrameStats().vertices, 64u);
    EXPECT_TRUE(colourNear(readPixel(*renderer, 0, 5), {0, 255, 0, 255}));
    EXPECT_TRUE(colourNear(readPixel(*renderer, 1, 5), {0, 0, 0, 255}));
    EXPECT_TRUE(colourNear(readPixel(*renderer, 30, 20), {0, 255, 0, 255}));
}

TEST_F(RendererGlTest, AFreedTextureNameCanBeReusedByTheNextTexture) {
    // The release hook frees the GL texture; the driver may hand its name to the next
    // upload, which must then show its own pixels.
    Ref<Texture2D> first(makeTexture(1, 1, {{255, 0, 0, 255}}, nearest()));
    beginFrame();
    renderer->addQuad(quadAt(0, 0, kSize, kSize, first.get()));
    endFrame();
    EXPECT_TRUE(colourNear(readPixel(*renderer, 10, 10), {255, 0, 0, 255}));
    AutoreleasePool::getInstance().drain();
    first = nullptr;

    Texture2D* second = makeTexture(1, 1, {{0, 0, 255, 255}}, nearest());
    beginFrame();
    renderer->addQuad(quadAt(0, 0, kSize, kSize, second));
    endFrame();
    EXPECT_TRUE(colourNear(readPixel(*renderer, 10, 10), {0, 0, 255, 255}));
}

TEST_F(RendererGlTest, TexturesDrawAgainUnderALaterRenderer) {
    // A cached texture outlives the renderer that uploaded it (a context change).
    Ref<Texture2D> texture(makeTexture(1, 1, {{255, 255, 0, 255}}, nearest()));
    beginFrame();
    renderer->addQuad(quadAt(0, 0, kSize, kSize, texture.get()));
    endFrame();
    renderer.reset();
    EXPECT_EQ(texture->getBackendHandle(), 0u);

    std::string reason;
    renderer = makeRenderer(&reason);
    ASSERT_NE(renderer, nullptr) << reason;
    beginFrame();
    renderer->addQuad(quadAt(0, 0, kSize, kSize, texture.get()));
    endFrame();
    EXPECT_TRUE(colourNear(readPixel(*renderer, 16, 16), {255, 255, 0, 255}));
}

}  // namespace
}  // namespace engine::test
