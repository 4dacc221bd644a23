// The GLES 3 backend drawn headless: clears, texture sampling and wrap modes, blending,
// render targets, programs and uniforms, lines, the streaming buffers and read-back.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/gles3/SpriteShaders.h"
#include "render/HeadlessGl.h"

namespace engine::test {
namespace {

// These five opaque colours have alpha 255, so their premultiplied and straight forms are the same
// bytes. That lets one constant serve as a quad colour, a texel and an expected read-back value.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kClear{0, 0, 0, 0};

// Tests on this fixture start with a fresh backend whose 64x64 frame SetUp has already begun, so
// they can clear and draw at once. TearDown drains the autorelease pool before it drops the
// backend, so textures from makeTexture need no release here.
class Gles3BackendTest : public HeadlessGlTest {};

TEST_F(Gles3BackendTest, ClearedFrameReadsBackTheClearColour) {
    // The expected bytes are the floats times 255: 0.2 gives 51, 0.4 gives 102, 0.6 gives 153. The
    // tolerance of 1 leaves room for rounding.
    backend->clear({0.2f, 0.4f, 0.6f, 1.0f}, true, true);
    // The first element names std::pair so that the list's type can be deduced; the bare braces
    // after it convert to that type. The four corners would show a clear that missed an edge.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {31, 17}}) {
        EXPECT_TRUE(colourNear(pixel(x, y), {51, 102, 153, 255}, 1)) << x << "," << y;
    }
}

TEST_F(Gles3BackendTest, ReadPixelsGivesRowsFromTheTop) {
    backend->clear({0, 0, 1, 1}, true, false);
    // Drawing counts y from the bottom and reading counts rows from the top, so y 32..64 here
    // comes back as rows 0..31.
    drawQuad({0, 32, 64, 64, kRed});  // upper half (y up)

    std::vector<uint8_t> frame(kSize * kSize * 4);
    ASSERT_TRUE(backend->readPixels(0, 0, kSize, kSize, frame.data()));
    auto at = [&](int x, int y) {
        // Rows are tightly packed, four bytes to a pixel: at(5, 32) starts at byte (32 * 64 + 5) *
        // 4 = 8212.
        const uint8_t* p = &frame[(std::size_t(y) * kSize + x) * 4];
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(colourNear(at(5, 0), kRed));
    EXPECT_TRUE(colourNear(at(5, 31), kRed));
    EXPECT_TRUE(colourNear(at(5, 32), kBlue));
    EXPECT_TRUE(colourNear(at(5, 63), kBlue));

    // A sub-rectangle is placed from the top as well: rows 30..33 straddle the edge.
    uint8_t strip[4 * 4] = {};
    // With a width of 1 each row takes four bytes, so strip[0] and strip[4] are the red bytes of
    // rows 30 and 31, while strip[8 + 2] and strip[12 + 2] are the blue bytes of rows 32 and 33.
    ASSERT_TRUE(backend->readPixels(10, 30, 1, 4, strip));
    EXPECT_EQ(strip[0], 255);
    EXPECT_EQ(strip[4], 255);
    EXPECT_EQ(strip[8 + 2], 255);
    EXPECT_EQ(strip[12 + 2], 255);
}

TEST_F(Gles3BackendTest, ReadPixelsRefusesRectanglesOutsideTheTarget) {
    struct Case { int x, y, w, h; };
    uint8_t buffer[kSize * kSize * 4];
    // The cases cover a negative origin, an origin equal to the size, an overhang (60 + 5 = 65),
    // zero width or height, and a rectangle one pixel too wide. A partly outside rectangle is
    // refused as a whole, not clipped.
    for (Case c : {Case{-1, 0, 1, 1}, {0, -1, 1, 1}, {64, 0, 1, 1}, {0, 64, 1, 1}, {60, 0, 5, 1},
                   {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 65, 64}}) {
        EXPECT_FALSE(backend->readPixels(c.x, c.y, c.w, c.h, buffer))
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    EXPECT_FALSE(backend->readPixels(0, 0, 1, 1, nullptr));
    // The exact full frame must still be accepted, which pins the limit: x + w may equal 64 but
    // not pass it.
    EXPECT_TRUE(backend->readPixels(0, 0, kSize, kSize, buffer));
}

TEST_F(Gles3BackendTest, TexturedQuadSamplesTheRightTexels) {
    // Rows from the top: red green / blue white.
    Texture2D* texture = makeTexture(2, 2, {kRed, kGreen, kBlue, kWhite}, nearest());
    ASSERT_NE(texture, nullptr);
    backend->clear({0, 0, 0, 1}, true, false);
    // Each texel is magnified to 32x32 pixels, so the sample points at 8 and 56 lie well inside a
    // texel, away from the borders at 32.
    drawQuad({0, 0, 64, 64, kWhite}, texture);

    EXPECT_TRUE(colourNear(pixel(8, 8), kRed));
    EXPECT_TRUE(colourNear(pixel(56, 8), kGreen));
    EXPECT_TRUE(colourNear(pixel(8, 56), kBlue));
    EXPECT_TRUE(colourNear(pixel(56, 56), kWhite));
    // The test never calls prepareTexture: by the end of the draw the backend has given the
    // texture a handle itself.
    EXPECT_NE(texture->getBackendHandle(), 0u);
}

TEST_F(Gles3BackendTest, VertexColourTintsTheTexture) {
    Texture2D* texture = makeTexture(1, 1, {kWhite}, nearest());
    backend->clear({0, 0, 0, 1}, true, false);
    // A white texel leaves the vertex colour unchanged when the two are multiplied, so the
    // expected value is the tint itself.
    drawQuad({0, 0, 64, 64, {255, 128, 0, 255}}, texture);
    EXPECT_TRUE(colourNear(pixel(32, 32), {255, 128, 0, 255}));
}

TEST_F(Gles3BackendTest, WrapModesRepeatTheTextureAcrossUvZeroToTwo) {
    // A 2-texel strip red|green spread over uv 0..2 shows four bands of 16 pixels.
    struct Case {
        TextureWrap wrap;
        Color4B bands[4];
    };
    const Case cases[] = {
        {TextureWrap::Repeat, {kRed, kGreen, kRed, kGreen}},
        {TextureWrap::MirroredRepeat, {kRed, kGreen, kGreen, kRed}},
        {TextureWrap::Clamp, {kRed, kGreen, kGreen, kGreen}},
    };
    // Over uv 0..2, one texel covers 16 of the 64 pixels and the samples sit in the band middles.
    // Pixel 40 has a coordinate of 40.5 / 32 = 1.27: Repeat takes it to 0.27 (red), MirroredRepeat
    // to 0.73 (green), and Clamp holds it at the last texel (green).
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.wrap));
        // Along s: a 2x1 texture; along t: a 1x2 texture, so each axis has its own mode.
        Texture2D* across = makeTexture(2, 1, {kRed, kGreen}, nearest(c.wrap, TextureWrap::Clamp));
        Texture2D* down = makeTexture(1, 2, {kRed, kGreen}, nearest(TextureWrap::Clamp, c.wrap));
        backend->clear({0, 0, 0, 1}, true, false);
        drawQuad({0, 32, 64, 64, kWhite, 0, 0, 2, 1}, across);  // top half
        for (int band = 0; band < 4; ++band) {
            EXPECT_TRUE(colourNear(pixel(band * 16 + 8, 16), c.bands[band])) << "s band " << band;
        }
        backend->clear({0, 0, 0, 1}, true, false);
        // v = 0 is at the quad's top edge, so t bands count downwards, in the same order as the
        // rows that pixel() takes.
        drawQuad({0, 0, 64, 64, kWhite, 0, 0, 1, 2}, down);
        for (int band = 0; band < 4; ++band) {
            EXPECT_TRUE(colourNear(pixel(32, band * 16 + 8), c.bands[band])) << "t band " << band;
        }
    }
}

TEST_F(Gles3BackendTest, SamplerSettingsApplyAtEachDraw) {
    // The same texture drawn twice: linear filtering blends the black and white texels
    // in the middle, nearest does not.
    Texture2D* texture = makeTexture(2, 1, {kBlack, kWhite}, nearest());
    // Red is neither a texel colour nor a blend of them. If either draw went missing, its sample
    // would read r = 255 and fail its check.
    backend->clear({1, 0, 0, 1}, true, false);
    drawQuad({0, 0, 64, 32, kWhite}, texture);  // bottom half, nearest
    // The sampler changes between two draws of one texture in one frame. Settings fixed at upload
    // time would leave the second draw unfiltered.
    texture->setSampler({TextureFilter::Linear, TextureFilter::Linear, TextureWrap::Clamp,
                         TextureWrap::Clamp});
    drawQuad({0, 32, 64, 64, kWhite}, texture);  // top half, linear

    // Pixel 32 has u = 32.5 / 64 = 0.508, just past the border between the two texel centres'
    // halves, so linear filtering gives about 131. Pixel 31 has u = 0.492, which nearest filtering
    // resolves to the black texel.
    const Color4B linearMiddle = pixel(32, 16);
    EXPECT_GT(linearMiddle.r, 100);
    EXPECT_LT(linearMiddle.r, 160);
    const Color4B nearestMiddle = pixel(31, 48);
    EXPECT_TRUE(colourNear(nearestMiddle, kBlack));
}

TEST_F(Gles3BackendTest, BlendFunctionsCombineWithTheFrame) {
    // A half-transparent red (premultiplied: 128, 0, 0, 128) over (0, 128, 255, 255);
    // together the cases use every blend factor.
    struct Case {
        const char* name;
        BlendFunc blend;
        Color4B expected;
    };
    // The source alpha is 128 / 255 = 0.502, so OneMinusSrcAlpha is 0.498. Premultiplied gives
    // green 128 * 0.498 = 64 and alpha 128 + 127 = 255. Straight alpha scales the source too: red
    // 128 * 0.502 = 64, alpha 64 + 127 = 191. Additive alpha would be 383 and saturates at 255.
    const Case cases[] = {
        {"premultiplied", BlendFunc::premultiplied(), {128, 64, 127, 255}},
        {"additive", BlendFunc::additive(), {128, 128, 255, 255}},
        {"disabled", BlendFunc::disabled(), {128, 0, 0, 128}},
        {"straight alpha", {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}, {64, 64, 127, 191}},
        {"destination colour", {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha}, {0, 64, 127, 255}},
        {"inverse destination", {BlendFactor::OneMinusDstColor, BlendFactor::Zero}, {128, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blending reads what is already in the frame, so the destination is laid down again
        // before each case.
        backend->clear({0, 128 / 255.0f, 1, 1}, true, false);
        drawQuad({0, 0, 64, 64, {128, 0, 0, 128}}, nullptr, c.blend);
        EXPECT_TRUE(colourNear(pixel(32, 32), c.expected));
    }
}

TEST_F(Gles3BackendTest, RenderTargetIsDrawnThenSampled) {
    Texture2D* colour = Texture2D::createRenderTarget(16, 16);
    ASSERT_NE(colour, nullptr);
    const uint64_t target = backend->createTarget(*colour, true);
    ASSERT_NE(target, 0u);
    EXPECT_NE(colour->getBackendHandle(), 0u);

    backend->bindTarget(target);
    EXPECT_EQ(backend->getTargetWidth(), 16);
    backend->clear({0, 1, 0, 1}, true, true);
    // The draw helper builds its projection from the bound target's size, so these coordinates are
    // pixels of the 16x16 target. Row 13 from the top is y = 2 from the bottom, inside the quad;
    // row 2 is y = 13, outside it.
    drawQuad({0, 0, 8, 8, kRed});  // lower-left quarter of the target
    EXPECT_TRUE(colourNear(pixel(2, 13), kRed));   // read from the top: the bottom rows
    EXPECT_TRUE(colourNear(pixel(2, 2), kGreen));

    // Binding 0 returns to the frame. This has to come before the texture is sampled, because
    // OpenGL leaves reading a texture undefined while it is being drawn into.
    backend->bindTarget(0);
    EXPECT_EQ(backend->getTargetWidth(), kSize);
    backend->clear({0, 0, 0, 1}, true, false);
    colour->setSampler(nearest());
    drawQuad({0, 0, 64, 64, kWhite}, colour);
    // The target's first row is the bottom of what was drawn into it, and texture
    // coordinate v = 0 is the texture's first row: the image comes back upside down,
    // which is why a sprite that shows a target flips it.
    EXPECT_TRUE(colourNear(pixel(8, 8), kRed));
    EXPECT_TRUE(colourNear(pixel(8, 56), kGreen));
    EXPECT_TRUE(colourNear(pixel(56, 8), kGreen));

    backend->releaseTarget(target);
}

TEST_F(Gles3BackendTest, DepthTestInATargetKeepsTheNearerQuad) {
    Texture2D* colour = Texture2D::createRenderTarget(16, 16);
    const uint64_t target = backend->createTarget(*colour, true);
    ASSERT_NE(target, 0u);
    backend->bindTarget(target);
    backend->clear({0, 0, 0, 0}, true, true);

    QuadMesh nearQuad;
    nearQuad.add({0, 0, 16, 16, kRed, 0, 0, 1, 1, 0.5f});
    QuadMesh farQuad;
    farQuad.add({0, 0, 16, 16, kBlue, 0, 0, 1, 1, -0.5f});
    // The nearer quad goes first, so draw order alone would leave blue on top. Red can survive
    // only if the second draw is rejected by depth: the projection makes larger z nearer, so 0.5
    // beats -0.5.
    draw(nearQuad, nullptr, BlendFunc::disabled(), 0, nullptr, true);
    draw(farQuad, nullptr, BlendFunc::disabled(), 0, nullptr, true);
    EXPECT_TRUE(colourNear(pixel(8, 8), kRed));

    // Without the test the later quad wins.
    draw(farQuad, nullptr, BlendFunc::disabled(), 0, nullptr, false);
    EXPECT_TRUE(colourNear(pixel(8, 8), kBlue));
}

TEST_F(Gles3BackendTest, AnOversizedTargetIsRefusedWithOneLogLine) {
    LogCapture log;
    Texture2D* colour = Texture2D::createRenderTarget(1, 1);
    // Beyond any GPU's limit: refused with one log line, nothing bound.
    Texture2D* huge = Texture2D::createRenderTarget(1 << 20, 4);
    // Both texture objects must exist before createTarget is tried, so the zero handle below is
    // the backend's refusal and not a failed texture creation.
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(backend->createTarget(*huge, false), 0u);
    EXPECT_EQ(log.count("render target"), 1);
    EXPECT_EQ(huge->getBackendHandle(), 0u);
    // A target of ordinary size must still be created afterwards, so the refusal leaves the
    // backend usable.
    EXPECT_NE(backend->createTarget(*colour, false), 0u);
}

TEST_F(Gles3BackendTest, AnUnpreparedTargetTextureIsSkippedQuietly) {
    Texture2D* colour = Texture2D::createRenderTarget(4, 4);
    backend->clear({0, 0, 1, 1}, true, false);
    // The texture was never passed to createTarget, so nothing has been drawn into it. The draw is
    // dropped and the blue clear shows instead of the white quad.
    drawQuad({0, 0, 64, 64, kWhite}, colour);
    EXPECT_TRUE(colourNear(pixel(32, 32), kBlue));
}

TEST_F(Gles3BackendTest, BrokenShaderGivesZeroAndOneLogLine) {
    LogCapture log;
    std::string error;
    // The vertex source is the standard one, so the error has to name the fragment stage.
    EXPECT_EQ(backend->createProgram(kSpriteVertexShader, "this is not GLSL", &error), 0u);
    EXPECT_NE(error.find("fragment"), std::string::npos) << error;
    // The error text must fit on one line, even though GLSL compilers often report several.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, LogPriority::Error);
    EXPECT_EQ(log.lines()[0].tag, "gles3");

    // An empty source (a shader file that could not be read) fails the same way.
    EXPECT_EQ(backend->createProgram(kSpriteVertexShader, "", nullptr), 0u);
    // The capture still holds the line from the first failure, so two in total means one more. The
    // null error pointer shows that the text is optional.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(Gles3BackendTest, ProgramsReceiveNamedUniforms) {
    // The source starts right after the opening bracket because GLSL ES requires #version on the
    // first line. The shader takes a different component from each uniform, so a vector uploaded
    // too short would change the result.
    constexpr std::string_view fragment = R"(#version 300 es
precision highp float;
uniform float u_one;
uniform vec2 u_two;
uniform vec3 u_three;
uniform vec4 u_four;
uniform mat4 u_swap;
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = u_swap * vec4(u_one, u_two.y, u_three.z, u_four.w) * v_color.a; }
)";
    std::string error;
    const uint64_t program = backend->createProgram(kSpriteVertexShader, fragment, &error);
    ASSERT_NE(program, 0u) << error;

    // The component count comes from the list's length, so 1 to 4 describe a float or vector and
    // 16 a mat4.
    auto uniform = [](std::string name, std::initializer_list<float> values) {
        UniformValue u;
        u.name = std::move(name);
        u.components = int(values.size());
        std::copy(values.begin(), values.end(), u.values);
        return u;
    };
    // Swaps red and green (column-major), keeps blue and alpha.
    const std::vector<UniformValue> uniforms = {
        uniform("u_one", {1.0f}),
        uniform("u_two", {0.0f, 0.5f}),
        uniform("u_three", {0.0f, 0.0f, 0.25f}),
        uniform("u_four", {0.0f, 0.0f, 0.0f, 1.0f}),
        uniform("u_swap", {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
        uniform("u_absent", {3.0f}),  // not in the program: ignored
    };
    backend->clear({0, 0, 0, 0}, true, false);
    QuadMesh mesh;
    mesh.add({0, 0, 64, 64, kWhite});
    // The shader builds (1, 0.5, 0.25, 1) and the matrix swaps the first two, giving (0.5, 1,
    // 0.25, 1), or about (128, 255, 64, 255). The batch carries only a pointer to the uniforms, so
    // the vector must outlive the call.
    draw(mesh, nullptr, BlendFunc::disabled(), program, &uniforms);
    EXPECT_TRUE(colourNear(pixel(32, 32), {128, 255, 64, 255}));

    // Program 0 is the standard sprite program.
    drawQuad({0, 0, 64, 64, kGreen}, nullptr, BlendFunc::disabled());
    EXPECT_TRUE(colourNear(pixel(32, 32), kGreen));
    backend->releaseProgram(program);
}

TEST_F(Gles3BackendTest, ThePairOfSourcesMakesOneProgramHoweverOftenAskedFor) {
    constexpr std::string_view fragment = R"(#version 300 es
precision highp float;
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color.bgra; }
)";
    // The count is compared with its starting value, so the test does not depend on how many
    // programs the backend already holds.
    const std::size_t before = backend->getProgramCount();
    const uint64_t first = backend->createProgram(kSpriteVertexShader, fragment, nullptr);
    const uint64_t second = backend->createProgram(kSpriteVertexShader, fragment, nullptr);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first, second) << "sprites of equal sources batch together";
    EXPECT_EQ(backend->getProgramCount(), before + 1);
    // first and second are the same number, so releases must be counted: this one gives back one
    // of two holds.
    backend->releaseProgram(first);
    EXPECT_EQ(backend->getProgramCount(), before + 1) << "still held by the second";
    QuadMesh mesh;
    mesh.add({0, 0, 64, 64, {255, 0, 0, 255}});
    // Drawing after the first release shows that the program still works, not just that it is
    // counted. The bgra swizzle turns red into blue, which the standard program would not do.
    draw(mesh, nullptr, BlendFunc::disabled(), second);
    EXPECT_TRUE(colourNear(pixel(32, 32), {0, 0, 255, 255}));
    backend->releaseProgram(second);
    EXPECT_EQ(backend->getProgramCount(), before);
}

TEST_F(Gles3BackendTest, ScreenSizeUniformGivesScreenSpaceEffects) {
    // The outline effect's pattern: a fragment shader that works in frame pixels.
    constexpr std::string_view fragment = R"(#version 300 es
precision highp float;
uniform vec2 u_screenSize;
out vec4 fragColor;
void main() { fragColor = vec4(gl_FragCoord.x / u_screenSize.x, 0.0, 0.0, 1.0); }
)";
    const uint64_t program = backend->createProgram(kSpriteVertexShader, fragment, nullptr);
    ASSERT_NE(program, 0u);
    UniformValue size;
    size.name = "u_screenSize";
    size.components = 2;
    // The test supplies the screen size itself, as an ordinary named uniform that matches the
    // frame.
    size.values[0] = 64.0f;
    size.values[1] = 64.0f;
    const std::vector<UniformValue> uniforms = {size};
    QuadMesh mesh;
    mesh.add({0, 0, 64, 64, kWhite});
    draw(mesh, nullptr, BlendFunc::disabled(), program, &uniforms);
    // gl_FragCoord lies at pixel centres, so column 0 gives 0.5 / 64 * 255 = 2, column 31 gives
    // 31.5 / 64 * 255 = 125.5, and column 63 gives 63.5 / 64 * 255 = 253.
    EXPECT_TRUE(colourNear(pixel(0, 10), {2, 0, 0, 255}));
    EXPECT_TRUE(colourNear(pixel(31, 10), {126, 0, 0, 255}));
    EXPECT_TRUE(colourNear(pixel(63, 10), {253, 0, 0, 255}));
}

TEST_F(Gles3BackendTest, LinesDrawWithTheirWidth) {
    backend->clear({0, 0, 0, 1}, true, false);
    const Vertex ends[2] = {{0, 32.5f, 0, 255, 255, 255, 255, 0, 0}, {64, 32.5f, 0, 255, 255, 255, 255, 0, 0}};
    const uint16_t indices[2] = {0, 1};
    DrawBatch batch;
    // The batch is filled by hand because QuadMesh emits triangles. It points at the local arrays,
    // which must stay alive until draw returns.
    batch.vertices = ends;
    batch.vertexCount = 2;
    batch.indices = indices;
    batch.indexCount = 2;
    batch.primitive = DrawBatch::Primitive::Lines;
    batch.lineWidth = 5.0f;
    batch.viewProjection = pixelProjection(kSize, kSize);
    backend->draw(batch);
    // Line centre at y = 32.5 from the bottom = row 31 from the top; 5 pixels thick.
    for (int row = 29; row <= 33; ++row) EXPECT_TRUE(colourNear(pixel(20, row), kWhite)) << row;
    // The line spans y 30 to 35 from the bottom, which is rows 33 up to 29. Rows 27 and 35 are
    // checked rather than 28 and 34, leaving one row of slack on each side.
    EXPECT_TRUE(colourNear(pixel(20, 27), kBlack));
    EXPECT_TRUE(colourNear(pixel(20, 35), kBlack));
}

TEST_F(Gles3BackendTest, StreamingBuffersSurviveWrappingAndGrowth) {
    backend->clear({0, 0, 0, 1}, true, false);
    // 64 batches of 1000 quads (96 KB of vertices each) wrap the vertex buffer several
    // times within one frame; batch k paints column k with its own colour.
    for (int k = 0; k < kSize; ++k) {
        QuadMesh mesh;
        for (int i = 0; i < 1000; ++i) {
            // The red byte identifies the batch: k * 4 reaches 252 at column 63 and still fits in
            // a byte. If a later batch overwrote vertices that were still waiting to be drawn, a
            // column would show the wrong number or stay black.
            mesh.add({float(k), 0, float(k + 1), 8, {uint8_t(k * 4), 0, 255, 255}});
        }
        draw(mesh);
    }
    std::vector<uint8_t> row(kSize * 4);
    // Row 60 from the top is y = 3 from the bottom, inside the quads' 0..8 strip.
    ASSERT_TRUE(backend->readPixels(0, 60, kSize, 1, row.data()));
    for (int k = 0; k < kSize; ++k) EXPECT_EQ(row[k * 4], k * 4) << "column " << k;

    // One batch of the largest size (65536 vertices) needs a bigger buffer than the first.
    QuadMesh big;
    // 16384 quads of four vertices use indices 0..65535, the full range of uint16_t. One more quad
    // would wrap QuadMesh's base index back to 0.
    for (int i = 0; i < 16384; ++i) {
        // x wraps at 64, so the quads cover each column 256 times, on a strip above the one
        // painted earlier.
        const float x = float(i % kSize);
        big.add({x, 8, x + 1, 16, {0, 255, 0, 255}});
    }
    draw(big);
    EXPECT_TRUE(colourNear(pixel(3, 50), kGreen));
    EXPECT_TRUE(colourNear(pixel(60, 50), kGreen));
}

TEST_F(Gles3BackendTest, EmptyBatchesDrawNothing) {
    backend->clear({0, 0, 1, 1}, true, false);
    QuadMesh mesh;
    mesh.add({0, 0, 64, 64, kRed});
    DrawBatch batch = mesh.batch(pixelProjection(kSize, kSize));
    // The two cases are tried separately: no indices with valid vertices, then null vertices with
    // both counts still set. Either one drawing would replace the blue with red.
    batch.indexCount = 0;
    backend->draw(batch);
    batch = mesh.batch(pixelProjection(kSize, kSize));
    batch.vertices = nullptr;
    backend->draw(batch);
    EXPECT_TRUE(colourNear(pixel(32, 32), kBlue));
}

TEST_F(Gles3BackendTest, HeadlessFrameTakesTheSizeOfEachFrame) {
    // SetUp has already begun a 64x64 frame, so this checks that a later beginFrame replaces the
    // size.
    backend->beginFrame(32, 16);
    EXPECT_EQ(backend->getFrameWidth(), 32);
    EXPECT_EQ(backend->getFrameHeight(), 16);
    EXPECT_EQ(backend->getTargetWidth(), 32);
    backend->clear({1, 0, 0, 1}, true, true);
    EXPECT_TRUE(colourNear(pixel(31, 15), kRed));
    uint8_t rgba[4];
    // Column 32 was valid in the 64-pixel frame and is refused now, so the read limits follow the
    // current frame.
    EXPECT_FALSE(backend->readPixels(32, 0, 1, 1, rgba));
    backend->endFrame();
    // The finished frame stays readable.
    EXPECT_TRUE(colourNear(pixel(0, 0), kRed));
}

TEST_F(Gles3BackendTest, BeforePresentRunsWithTheFrameBound) {
    Texture2D* colour = Texture2D::createRenderTarget(8, 8);
    const uint64_t target = backend->createTarget(*colour, false);
    backend->clear({0, 1, 0, 1}, true, false);
    int calls = 0;
    Color4B seen;
    // The callback reads (40, 40), which lies outside the 8x8 target that is bound when endFrame
    // is called. Seeing green there means endFrame has bound the frame again before it runs the
    // callback.
    backend->setBeforePresent([&] {
        ++calls;
        seen = pixel(40, 40);
    });
    backend->bindTarget(target);
    backend->clear({1, 0, 0, 1}, true, false);
    backend->endFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(colourNear(seen, kGreen));
}

TEST(Gles3BackendLifetime, ATextureOutlivesItsBackend) {
    // Textures live in caches across backends (a context change, one test after another);
    // a later backend sees the old handle as foreign and uploads the pixels again.
    std::string reason;
    auto first = makeHeadlessBackend(8, 8, &reason);
    // The macro returns from the test in both of its outcomes, so first is not null below.
    if (!first) PEBBLE_NO_GL("headless OpenGL ES 3", reason);
    // The Ref keeps the texture alive across both backends, whatever the autorelease pool does.
    Ref<Texture2D> texture(makeTexture(1, 1, {kRed}, nearest()));
    first->prepareTexture(*texture);
    const uint64_t firstHandle = texture->getBackendHandle();
    EXPECT_NE(firstHandle, 0u);
    first.reset();

    auto second = makeHeadlessBackend(8, 8, &reason);
    // A context was available a moment ago, so a failure here counts as a real one and is not
    // skipped as missing GL.
    ASSERT_NE(second, nullptr) << reason;
    second->beginFrame(8, 8);
    // The old handle is released before the texture is drawn, so the second backend must cope with
    // a handle it never gave out.
    second->releaseTexture(firstHandle);  // foreign: ignored
    second->clear({0, 0, 0, 1}, true, false);
    QuadMesh mesh;
    mesh.add({0, 0, 8, 8, kWhite});
    DrawBatch batch = mesh.batch(pixelProjection(8, 8));
    batch.texture = texture.get();
    second->draw(batch);
    // A new context can hand out the same GL texture names again, so the handle has to differ by
    // more than that name for the backend to notice and upload the pixels once more.
    EXPECT_NE(texture->getBackendHandle(), firstHandle);
    uint8_t rgba[4];
    ASSERT_TRUE(second->readPixels(4, 4, 1, 1, rgba));
    EXPECT_TRUE(colourNear({rgba[0], rgba[1], rgba[2], rgba[3]}, kRed));
    // This test has no fixture to drain the pool for it, so it does so itself while the second
    // backend still exists.
    AutoreleasePool::getInstance().drain();
}

// No headless surface is requested, so this test also runs on a machine without OpenGL ES 3. A
// null surface must give a null backend and a reason, not a crash.
TEST(Gles3BackendLifetime, CreateWithoutASurfaceFails) {
    std::string reason;
    EXPECT_EQ(Gles3Backend::create(nullptr, &reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace engine::test
