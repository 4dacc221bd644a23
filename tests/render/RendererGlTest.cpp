// The renderer's queue drawn by the GLES 3 backend: batched quads reach the pixels, and
// textures keep drawing right as GL names are freed and reused and as renderers change.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/app/GLView.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "render/HeadlessGl.h"
#include "support/TempDir.h"

namespace engine::test {
namespace {

// Queues textured quads or a sprite between beginFrame and endPass, then reads single pixels back
// from the backend and compares them with the colours drawn. Most tests share a fixture with one
// small square frame and a renderer they may destroy and rebuild in mid-test; the viewport test
// builds its own wider one. Textures come from the autorelease pool, so a test that needs one
// beyond a drain holds it in a Ref, or leaves it to the texture cache. Projections have y up while
// pixels are read with rows from the top, so a quad at the bottom of the frame is read near row
// 31.
constexpr int kSize = 32;

// Builds the queue's command by letting QuadMesh lay out the corners and copying its vertices
// across. The mesh must hold just this one quad, because the copy takes whatever the mesh
// contains.
QuadCommand quadAt(float x0, float y0, float x1, float y1, Texture2D* texture) {
    QuadCommand quad;
    quad.texture = texture;
    PixelQuad corners{x0, y0, x1, y1};
    QuadMesh mesh;
    mesh.add(corners);
    std::copy(mesh.vertices.begin(), mesh.vertices.end(), quad.vertices);
    return quad;
}

// A failed read marks the test as failed but does not stop it; the zeroed buffer then gives
// transparent black rather than stray memory.
Color4B readPixel(Renderer& renderer, int x, int y) {
    uint8_t rgba[4] = {};
    EXPECT_TRUE(renderer.getBackend().readPixels(x, y, 1, 1, rgba));
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Returns null when no headless context can be made, with the cause in reason, so that the caller
// decides what that means for its test.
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
        // Draining first lets go of the test's autoreleased textures while the renderer that
        // uploaded them is still alive.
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
    // Owned by pointer so that a test can end one renderer and start another, as a context change
    // does.
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererGlTest, QuadsOfOneTextureDrawInOneCall) {
    Texture2D* texture = makeTexture(1, 1, {{0, 255, 0, 255}}, nearest());
    beginFrame();
    // Sixteen stripes one pixel wide, at x = 0, 2, ... 30, with gaps between them. At 4 vertices a
    // quad that makes the 64 vertices expected below, and pixel 1 falls in a gap.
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
    // The pool and the Ref each hold the texture, so it is freed only after both this drain and
    // the assignment below.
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
    // Ending the renderer must zero the handle; otherwise the texture would still carry a name
    // from the old context and the next renderer would draw with it.
    EXPECT_EQ(texture->getBackendHandle(), 0u);

    std::string reason;
    renderer = makeRenderer(&reason);
    ASSERT_NE(renderer, nullptr) << reason;
    beginFrame();
    renderer->addQuad(quadAt(0, 0, kSize, kSize, texture.get()));
    endFrame();
    EXPECT_TRUE(colourNear(readPixel(*renderer, 16, 16), {255, 255, 0, 255}));
}

// With a 192 x 108 frame, the 1000 x 1000 design scales by 0.108 to 108 x 108 and sits in columns
// 42 to 149. The 300 x 100 design scales by 0.64 to 192 x 64 and sits in rows 22 to 85, leaving no
// border at the sides.
TEST(RendererViewport, LetterboxedDrawingMatchesTouchesAndLeavesTheBorderClear) {
    constexpr int kFrameWidth = 192;
    constexpr int kFrameHeight = 108;
    std::string reason;
    auto backend = makeHeadlessBackend(kFrameWidth, kFrameHeight, &reason);
    if (!backend) GTEST_SKIP() << "no headless OpenGL ES 3: " << reason;
    Renderer renderer(std::move(backend));

    struct Case {
        ResolutionPolicy policy;
        Size design;
        Vec2 borderPixel;  // window pixels, rows from the top
    };
    const Case cases[] = {
        {ResolutionPolicy::ShowAll, {1000, 1000}, {10, 54}},  // pillarboxed: the sides
        {ResolutionPolicy::ShowAll, {300, 100}, {96, 5}},     // letterboxed: top and bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design.width);
        Ref<GLView> view(GLView::create("test"));
        view->setFrameSize(kFrameWidth, kFrameHeight);
        view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);

        // The whole design area in white.
        Texture2D* white = makeTexture(1, 1, {{255, 255, 255, 255}}, nearest());
        renderer.beginFrame(kFrameWidth, kFrameHeight, {0, 0, 0, 1}, view->getViewport());
        renderer.beginPass(glm::ortho(0.0f, c.design.width, 0.0f, c.design.height, -1.0f, 1.0f), 1);
        renderer.addQuad(quadAt(0, 0, c.design.width, c.design.height, white));
        renderer.endPass();
        // Read after endPass, which has to have drawn the queue by then, and before endFrame.
        EXPECT_TRUE(colourNear(readPixel(renderer, int(c.borderPixel.x), int(c.borderPixel.y)), {0, 0, 0, 255}));
        EXPECT_TRUE(colourNear(readPixel(renderer, kFrameWidth / 2, kFrameHeight / 2), {255, 255, 255, 255}));
        // Where a touch reads the design's corners is where they are drawn.
        for (Vec2 design : {Vec2(0, 0), Vec2(c.design.width, c.design.height)}) {
            const Vec2 window = view->convertDesignToWindow(design);
            // The far edge is the first column outside, hence the uneven offsets. For the square
            // design the corners map to x = 42 and 150, so columns 43 and 148 must be white and 40
            // and 151 black; a floor that lands one lower still passes. The same offset is
            // subtracted from y because window rows run downwards.
            const int inside = design.x == 0 ? 1 : -2;  // a pixel in from the edge, and one out
            const int x = int(std::floor(window.x)) + inside;
            const int y = std::clamp(int(std::floor(window.y)) - inside, 0, kFrameHeight - 1);
            EXPECT_TRUE(colourNear(readPixel(renderer, std::clamp(x, 0, kFrameWidth - 1), y), {255, 255, 255, 255}))
                << window.x << "," << window.y;
            const int outside = design.x == 0 ? -2 : 1;
            const int ox = int(std::floor(window.x)) + outside;
            // The wide design fills the frame from side to side, so its outside columns, -2 and
            // 193, do not exist and are not read.
            if (ox >= 0 && ox < kFrameWidth) {
                EXPECT_TRUE(colourNear(readPixel(renderer, ox, kFrameHeight / 2), {0, 0, 0, 255})) << ox;
            }
        }
        renderer.endFrame();
    }
    // The loop's textures are still in the pool; they go here, before the local renderer is
    // destroyed.
    AutoreleasePool::getInstance().drain();
}

TEST_F(RendererGlTest, TexturesFromFilesGiveUpTheirPixelsAfterUploadAndReloadForANewContext) {
    // Has to last until the second renderer has drawn, since the pixels are read from this
    // directory again.
    TempDir dir;
    const std::string path = (dir.path() / "cyan.png").string();
    const std::vector<uint8_t> straight(4 * 4 * 4, 255);
    std::vector<uint8_t> rgba = straight;
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 0;  // cyan
    const std::vector<uint8_t> png = Image::encodePng(4, 4, rgba.data());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the cache opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    Texture2D* texture = TextureCache::getInstance().addImageAtResolvedPath(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->getImage().empty());
    beginFrame();
    renderer->addQuad(quadAt(0, 0, kSize, kSize, texture));
    endFrame();
    EXPECT_TRUE(texture->getImage().empty()) << "no CPU copy beside the GPU one";
    EXPECT_EQ(texture->getCpuBytes(), 0u);
    EXPECT_EQ(texture->getGpuBytes(), 4u * 4u * 4u);
    const TextureMemory memory = TextureCache::getMemoryUsage();
    // Only a lower bound, because the cache is shared by the whole process; 64 bytes is this
    // texture's 4 x 4 x 4.
    EXPECT_GE(memory.gpuBytes, 64u);
    ASSERT_FALSE(memory.largest.empty());

    // A new context: the file gives the pixels again.
    renderer.reset();
    std::string reason;
    renderer = makeRenderer(&reason);
    ASSERT_NE(renderer, nullptr) << reason;
    beginFrame();
    renderer->addQuad(quadAt(0, 0, kSize, kSize, texture));
    endFrame();
    EXPECT_TRUE(colourNear(readPixel(*renderer, 16, 16), {0, 255, 255, 255}));
    EXPECT_TRUE(texture->getImage().empty());
    // The cache outlives the test and would otherwise keep this texture for later ones.
    TextureCache::getInstance().removeAllTextures();
}

TEST_F(RendererGlTest, MipmapsAreMadeWhenTheSamplerAsksAndAverageAMinifiedTexture) {
    // One-texel checks of black and white, drawn eight times smaller.
    std::vector<Color4B> checks;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) checks.push_back((x + y) % 2 ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 0, 255});
    }
    Texture2D* texture = makeTexture(64, 64, checks, SamplerSettings::trilinear());
    beginFrame();
    renderer->addQuad(quadAt(0, 0, 8, 8, texture));
    endFrame();
    EXPECT_TRUE(texture->hasMipmaps());
    // A full chain is counted as a third more than the base level: 16384 x 4 / 3 gives 21845 in
    // whole numbers, one more than the exact sum of the levels, 21844.
    EXPECT_EQ(texture->getGpuBytes(), 64u * 64u * 4u * 4u / 3u);
    // Row 28 from the top is the fourth from the bottom, inside the 8 x 8 quad. Equal parts of 0
    // and 255 average 127.5; without mipmaps a few texels would decide the colour.
    EXPECT_TRUE(colourNear(readPixel(*renderer, 3, kSize - 4), {128, 128, 128, 255}, 12));

    Texture2D* plain = makeTexture(64, 64, checks);
    beginFrame();
    renderer->addQuad(quadAt(0, 0, 8, 8, plain));
    endFrame();
    EXPECT_FALSE(plain->hasMipmaps()) << "no mipmaps unless the sampler asks";
}

TEST_F(RendererGlTest, ARepeatingTextureDoesNotBleedItsFarEdgeIntoASpriteInsideTheImage) {
    // White then black, repeating: filtering at the sprite's left edge would reach the
    // black column across the wrap (the seam between tiles).
    Texture2D* texture = makeTexture(2, 1, {{255, 255, 255, 255}, {0, 0, 0, 255}},
                                     SamplerSettings{TextureFilter::Linear, TextureFilter::Linear, TextureWrap::Repeat,
                                                     TextureWrap::Repeat});
    Ref<Sprite> sprite(Sprite::createWithTexture(texture));
    ASSERT_TRUE(sprite);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setScale(16, 32);  // 32 x 32 pixels, 16 a texel
    // The shift puts the centre of pixel 0 only 0.2 pixels, or 0.0125 texels, into the image.
    // Plain repeat filtering there would take about 49% from the black texel and give a grey near
    // 131 instead of white.
    sprite->setPosition(0.3f, 0.0f);
    beginFrame();
    sprite->visit(*renderer, glm::mat4(1.0f), 0);
    endFrame();
    EXPECT_TRUE(colourNear(readPixel(*renderer, 0, kSize - 10), {255, 255, 255, 255}, 3));
}

}  // namespace
}  // namespace engine::test
