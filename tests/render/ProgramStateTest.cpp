// Shader programs on sprites: a fragment stage from a file with named uniforms, the
// fallback for a program that does not build, batching of a shared state, and programs
// that outlive their renderer.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramState.h"
#include "engine/scene/Sprite.h"
#include "render/SceneGl.h"

namespace engine::test {
namespace {

// Sprites get a ProgramState, which joins a GLProgram to uniform values set by name, and are drawn
// into a 32 × 32 frame whose pixels show which program ran. Tests that need a fragment file write
// it first, then create the program, set its uniforms and hand the state to the sprite. The
// sprite's texture is plain white, so the tint shader's output is simply its tint, and a white
// pixel means that the standard program drew.
constexpr const char* kTintShader = R"(#version 300 es
precision highp float;
uniform sampler2D u_texture;
uniform vec4 u_tint;
in vec4 v_color;
in vec2 v_texCoord;
out vec4 fragColor;
void main() { fragColor = texture(u_texture, v_texCoord) * v_color * u_tint; }
)";

// Red where the fragment lies in the left half of the frame, blue elsewhere.
constexpr const char* kScreenShader = R"(#version 300 es
precision highp float;
uniform vec2 u_screenSize;
out vec4 fragColor;
void main() {
    fragColor = gl_FragCoord.x < u_screenSize.x * 0.5 ? vec4(1, 0, 0, 1) : vec4(0, 0, 1, 1);
}
)";

class ProgramStateTest : public SceneGlTest {
protected:
    void SetUp() override {
        // The size is set ahead of the base SetUp so that the fixture is prepared with the small
        // frame.
        frameWidth = 32;
        frameHeight = 32;
        SceneGlTest::SetUp();
    }

    // A white sprite covering the frame.
    Sprite* fullFrameSprite() {
        Texture2D* white = makeTexture(1, 1, {{255, 255, 255, 255}}, nearest());
        Sprite* sprite = Sprite::createWithTexture(white);
        // The texture is a single texel, so a scale of 32 makes the sprite 32 × 32; centred on
        // (16, 16) it covers the frame exactly.
        sprite->setScale(float(frameWidth));
        sprite->setPosition(float(frameWidth) / 2, float(frameHeight) / 2);
        return sprite;
    }
};

TEST(ProgramStateUniforms, SettingANameAgainReplacesItsValue) {
    // The sources are not real shaders. Nothing is drawn here, so they are never compiled, and the
    // test needs no graphics fixture.
    Ref<ProgramState> state(ProgramState::create(GLProgram::createWithSources("v", "f")));
    ASSERT_TRUE(state);
    // One row for each kind of value: how to set it, how many floats it must store and what the
    // first of them is. The matrix stores 16, and glm::mat4(11.0f) puts 11 on the diagonal, so its
    // first float is 11.
    struct Case {
        const char* name;
        std::function<void()> set;
        int components;
        float first;
    };
    const Case cases[] = {
        {"u_float", [&] { state->setUniform("u_float", 1.5f); }, 1, 1.5f},
        {"u_vec2", [&] { state->setUniform("u_vec2", Vec2(2, 3)); }, 2, 2.0f},
        {"u_vec3", [&] { state->setUniform("u_vec3", glm::vec3(4, 5, 6)); }, 3, 4.0f},
        {"u_vec4", [&] { state->setUniform("u_vec4", glm::vec4(7, 8, 9, 10)); }, 4, 7.0f},
        {"u_mat4", [&] { state->setUniform("u_mat4", glm::mat4(11.0f)); }, 16, 11.0f},
    };
    for (const Case& c : cases) {
        c.set();
        const UniformValue* value = state->getUniform(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->components, c.components) << c.name;
        EXPECT_EQ(value->values[0], c.first) << c.name;
    }
    state->setUniform("u_vec2", Vec2(20, 30));
    // Still five names after u_vec2 was set a second time; a value appended instead of replaced
    // would make six.
    EXPECT_EQ(state->getUniforms().size(), 5u);
    EXPECT_EQ(state->getUniform("u_vec2")->values[1], 30.0f);
    EXPECT_EQ(state->getUniform("u_missing"), nullptr);
    EXPECT_EQ(ProgramState::create(nullptr), nullptr);
    // A plain TEST has no fixture to clean up after it, so the objects waiting in the pool are
    // released here.
    AutoreleasePool::getInstance().drain();
}

TEST_F(ProgramStateTest, SpriteDrawsThroughAFragmentFileWithItsUniforms) {
    writeFile("Shaders/tint.fsh", kTintShader);
    Ref<Sprite> sprite(fullFrameSprite());
    ProgramState* state = ProgramState::create(GLProgram::createWithFragmentFile("Shaders/tint.fsh"));
    // White times this tint gives (0, 255, 127.5), which the check below accepts as 128.
    state->setUniform("u_tint", glm::vec4(0, 1, 0.5f, 1));
    sprite->setProgramState(state);
    EXPECT_EQ(sprite->getProgramState(), state);
    drawFrame(sprite.get());
    EXPECT_TRUE(colourNear(pixel(16, 16), {0, 255, 128, 255}));

    // Back to the standard program.
    sprite->setProgramState(nullptr);
    drawFrame(sprite.get());
    EXPECT_TRUE(colourNear(pixel(16, 16), {255, 255, 255, 255}));
}

TEST_F(ProgramStateTest, ScreenSizeUniformWorksInFramePixels) {
    writeFile("Shaders/screen.fsh", kScreenShader);
    Ref<Sprite> sprite(fullFrameSprite());
    ProgramState* state = ProgramState::create(GLProgram::createWithFragmentFile("Shaders/screen.fsh"));
    // gl_FragCoord counts frame pixels, so the shader's border lies at 32 × 0.5 = 16: column 10
    // falls in the red half and column 20 in the blue one.
    state->setUniform("u_screenSize", Vec2(float(frameWidth), float(frameHeight)));
    sprite->setProgramState(state);
    drawFrame(sprite.get());
    EXPECT_TRUE(colourNear(pixel(10, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(colourNear(pixel(20, 5), {0, 0, 255, 255}));
}

TEST_F(ProgramStateTest, AProgramThatDoesNotBuildDrawsWithTheStandardOneAndLogsOnce) {
    LogCapture log;
    Ref<Sprite> sprite(fullFrameSprite());
    GLProgram* program = GLProgram::createWithFragmentFile("Shaders/missing.fsh");
    // A missing file still gives a program object, only with an empty source, so the sprite can be
    // handed its state as usual.
    EXPECT_TRUE(program->getFragmentSource().empty());
    sprite->setProgramState(ProgramState::create(program));
    drawFrame(sprite.get());
    // The second frame shows that the failed build is not reported again.
    drawFrame(sprite.get());
    EXPECT_TRUE(colourNear(pixel(16, 16), {255, 255, 255, 255}));
    // Counts every captured line, from creating the program through both frames, not only those
    // that name the file.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ProgramStateTest, SpritesSharingAStateDrawInOneCall) {
    writeFile("Shaders/tint.fsh", kTintShader);
    // One state for all four sprites: the same program, the same uniform values and, with the
    // shared texture, nothing that would split the batch.
    ProgramState* state = ProgramState::create(GLProgram::createWithFragmentFile("Shaders/tint.fsh"));
    state->setUniform("u_tint", glm::vec4(1, 0, 0, 1));
    Texture2D* white = makeTexture(1, 1, {{255, 255, 255, 255}}, nearest());
    Ref<Node> parent(Node::create());
    for (int i = 0; i < 4; ++i) {
        Sprite* sprite = Sprite::createWithTexture(white);
        sprite->setScale(4.0f);
        // Centres lie at x 4, 12, 20 and 28, each sprite 4 pixels wide. Height 4 from the bottom
        // is row 28 from the top, so pixel (28, 28) is inside the last sprite.
        sprite->setPosition(4.0f + 8.0f * float(i), 4.0f);
        sprite->setProgramState(state);
        parent->addChild(sprite);
    }
    drawFrame(parent.get());
    EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);
    EXPECT_TRUE(colourNear(pixel(28, 28), {255, 0, 0, 255}));
}

TEST_F(ProgramStateTest, AProgramOutlivingItsRendererIsBuiltAgainByTheNext) {
    writeFile("Shaders/tint.fsh", kTintShader);
    Ref<Sprite> sprite(fullFrameSprite());
    ProgramState* state = ProgramState::create(GLProgram::createWithFragmentFile("Shaders/tint.fsh"));
    state->setUniform("u_tint", glm::vec4(0, 0, 1, 1));
    sprite->setProgramState(state);
    drawFrame(sprite.get());

    // The director lets go of the renderer before it is destroyed, so it is not left pointing at a
    // dead one. The sprite and its state live on.
    Director::getInstance().setRenderer(nullptr);
    renderer.reset();
    std::string reason;
    auto backend = makeHeadlessBackend(frameWidth, frameHeight, &reason);
    ASSERT_NE(backend, nullptr) << reason;
    // The new backend knows nothing of programs built by the old one, so the tint can appear only
    // if the program is built again from its source, with the uniform values kept in the state.
    renderer = std::make_unique<Renderer>(std::move(backend));
    drawFrame(sprite.get());
    EXPECT_TRUE(colourNear(pixel(16, 16), {0, 0, 255, 255}));
}

}  // namespace
}  // namespace engine::test
