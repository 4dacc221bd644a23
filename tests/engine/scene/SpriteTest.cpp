// Sprites: the quad they draw (positions and texture coordinates) for whole textures,
// texture rectangles, rotated and trimmed sheet frames and flips; factories and describe.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::drawTree;
using enginetest::makeTexture;
using enginetest::RecordingRenderer;

namespace {

// Draws sprites through a recording renderer and compares the recorded vertices with quads worked
// out by hand. The tests share one path: a sprite is made from a texture or a frame, drawn as a
// tree, and its single draw is turned into four corners and checked. Most expectations put the
// anchor at (0, 0), so that the corners read directly as sizes and offsets. The sprite frame cache
// is shared between tests and is therefore emptied after each one.
class SpriteTest : public enginetest::SceneTest {
protected:
    void TearDown() override {
        SpriteFrameCache::getInstance().removeAll();
        SceneTest::TearDown();
    }
};

// A corner as drawn: position and texture coordinates.
struct Corner {
    float x, y, u, v;
};
// top-left, bottom-left, top-right, bottom-right
using Quad = std::array<Corner, 4>;

// Draws the tree with a renderer of its own, so nothing recorded earlier mixes in, and copies out
// the four corners in the order of Quad. The tree must produce exactly one draw.
Quad drawnQuad(Node* node) {
    RecordingRenderer rr;
    drawTree(rr, node);
    Quad q{};
    EXPECT_EQ(rr.backend->draws.size(), 1u);
    // Without one draw of four vertices there is nothing to index, so a quad of zeros goes back to
    // the caller.
    if (rr.backend->draws.size() != 1u || rr.backend->draws[0].vertices.size() != 4u) return q;
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = rr.backend->draws[0].vertices[i];
        q[i] = {v.x, v.y, v.u, v.v};
    }
    return q;
}

// Positions may differ by a thousandth of a unit; texture coordinates are held tighter, as a whole
// image spans only 0 to 1.
void expectQuad(const Quad& actual, const Quad& expected) {
    const char* names[4] = {"top-left", "bottom-left", "top-right", "bottom-right"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << names[i];
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << names[i];
        EXPECT_NEAR(actual[i].u, expected[i].u, 1e-5f) << names[i];
        EXPECT_NEAR(actual[i].v, expected[i].v, 1e-5f) << names[i];
    }
}

TEST_F(SpriteTest, CornersFollowEveryMoveOfTheSpriteItsParentOrItsColourAndNothingElse) {
    Ref<Node> parent(Node::create());
    Sprite* s = Sprite::createWithTexture(makeTexture(4, 4));
    parent->addChild(s);
    // With the anchor in the corner, the left edge lies exactly at the sprite's position.
    s->setAnchorPoint(Vec2(0, 0));
    auto leftX = [&]() { return drawnQuad(parent.get())[0].x; };
    EXPECT_FLOAT_EQ(leftX(), 0.0f);
    EXPECT_FLOAT_EQ(leftX(), 0.0f);  // unchanged: kept
    parent->setPosition(10, 0);
    EXPECT_FLOAT_EQ(leftX(), 10.0f) << "an ancestor moved";
    s->setPosition(5, 0);
    // The parent's 10 and the sprite's own 5 add up.
    EXPECT_FLOAT_EQ(leftX(), 15.0f);
    s->setFlippedX(true);
    // A flip moves no corner here, so it is seen in the texture coordinate: the top-left corner
    // now reads the right edge.
    EXPECT_FLOAT_EQ(drawnQuad(parent.get())[0].u, 1.0f);
    s->setOpacity(128);
    {
        RecordingRenderer rr;
        drawTree(rr, parent.get());
        ASSERT_EQ(rr.backend->draws.size(), 1u);
        EXPECT_EQ(rr.backend->draws[0].vertices[0].a, 128);
    }
    // Drawn under another parent transform with no flag (a render texture's visit).
    RecordingRenderer rr;
    rr.renderer->beginFrame(64, 64, Color4F{});
    // The wide projection keeps the sprite on view at x = 105, well outside the 64 by 64 frame.
    rr.renderer->beginPass(glm::ortho(-4096.0f, 4096.0f, -4096.0f, 4096.0f, -4096.0f, 4096.0f), 1);
    // The sprite is visited directly, with a transform in place of its parent's and flags of 0.
    // The result must be 100 + 5 = 105; corners kept from the earlier draws would still give 15.
    s->visit(*rr.renderer, glm::translate(glm::mat4(1.0f), glm::vec3(100.0f, 0.0f, 0.0f)), 0);
    rr.renderer->endPass();
    rr.renderer->endFrame();
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    EXPECT_FLOAT_EQ(rr.backend->draws[0].vertices[0].x, 105.0f);
}

TEST_F(SpriteTest, EmptySpriteDrawsNothing) {
    Ref<Sprite> s(Sprite::create());
    ASSERT_TRUE(s);
    RecordingRenderer rr;
    drawTree(rr, s.get());
    EXPECT_TRUE(rr.backend->draws.empty());
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(SpriteTest, WholeTextureIsCentredOnThePosition) {
    Ref<Sprite> s(Sprite::createWithTexture(makeTexture(40, 20)));
    s->setPosition(100, 50);
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    // Half the size lies on each side of (100, 50): x from 80 to 120 and y from 40 to 60. Node y
    // runs up while v runs down, so the top corners have v = 0.
    expectQuad(drawnQuad(s.get()), {{{80, 60, 0, 0}, {80, 40, 0, 1}, {120, 60, 1, 0}, {120, 40, 1, 1}}});
}

TEST_F(SpriteTest, SizesAreInPointsUnderTheContentScaleFactor) {
    setContentScaleFactor(2.0f);
    Ref<Sprite> s(Sprite::createWithTexture(makeTexture(64, 32)));
    // At a factor of 2 the 64 by 32 pixels make 32 by 16 points; the texture coordinates still
    // cover the whole image.
    EXPECT_EQ(s->getContentSize(), Size(32, 16));
    s->setAnchorPoint({0, 0});
    expectQuad(drawnQuad(s.get()), {{{0, 16, 0, 0}, {0, 0, 0, 1}, {32, 16, 1, 0}, {32, 0, 1, 1}}});
}

TEST_F(SpriteTest, TextureRectSelectsPartOfTheImage) {
    Ref<Sprite> s(Sprite::createWithTexture(makeTexture(32, 32), Rect(8, 4, 16, 8)));
    s->setAnchorPoint({0, 0});
    EXPECT_EQ(s->getContentSize(), Size(16, 8));
    // In a 32 pixel image, u runs from 8/32 = 0.25 to 24/32 = 0.75, and v from 4/32 = 0.125 to
    // 12/32 = 0.375.
    expectQuad(drawnQuad(s.get()),
               {{{0, 8, 0.25f, 0.125f}, {0, 0, 0.25f, 0.375f}, {16, 8, 0.75f, 0.125f}, {16, 0, 0.75f, 0.375f}}});
}

TEST_F(SpriteTest, TextureRectLargerThanTheImageRepeatsIt) {
    Texture2D* tex = makeTexture(32, 32);
    tex->setWrap(TextureWrap::Repeat, TextureWrap::MirroredRepeat);
    Ref<Sprite> s(Sprite::createWithTexture(tex));
    s->setTextureRect(Rect(8, 8, 96, 48));
    s->setAnchorPoint({0, 0});
    EXPECT_EQ(s->getContentSize(), Size(96, 48));
    // The coordinates run on past 1 and are not cut: (8 + 96)/32 = 3.25 and (8 + 48)/32 = 1.75.
    // One quad is enough, because the wrap modes repeat the image.
    expectQuad(drawnQuad(s.get()),
               {{{0, 48, 0.25f, 0.25f}, {0, 0, 0.25f, 1.75f}, {96, 48, 3.25f, 0.25f}, {96, 0, 3.25f, 1.75f}}});
}

TEST_F(SpriteTest, RotatedFrameUndoesTheClockwiseTurnOfTheSheet) {
    // A 20 × 10 image stored turned clockwise at (100, 50) of a 200 × 100 sheet occupies
    // the region (100, 50, 10, 20); the image's top-left lies at the region's top-right.
    Ref<SpriteFrame> frame(SpriteFrame::create(makeTexture(200, 100), Rect(100, 50, 20, 10), true));
    Ref<Sprite> s(Sprite::createWithSpriteFrame(frame.get()));
    s->setAnchorPoint({0, 0});
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    EXPECT_TRUE(s->isTextureRectRotated());
    const float l = 100 / 200.0f, r = 110 / 200.0f, t = 50 / 100.0f, b = 70 / 100.0f;
    // Going right along the image means going down the sheet, so the left corners share t and the
    // right corners share b. The top edge of the image lies on the region's right side, r.
    expectQuad(drawnQuad(s.get()), {{{0, 10, r, t}, {0, 0, l, t}, {20, 10, r, b}, {20, 0, l, b}}});
}

TEST_F(SpriteTest, TrimmedFrameSitsInsideItsOriginalSizeByItsOffset) {
    // A 40 × 20 trimmed rectangle of a 100 × 100 original, its centre 10 right and 5 down.
    Ref<SpriteFrame> frame(
        SpriteFrame::create(makeTexture(64, 64), Rect(0, 0, 40, 20), false, Vec2(10, -5), Size(100, 100)));
    Ref<Sprite> s(Sprite::createWithSpriteFrame(frame.get()));
    s->setAnchorPoint({0, 0});
    EXPECT_EQ(s->getContentSize(), Size(100, 100));
    // The free space is halved and the offset added: (100 - 40)/2 + 10 = 40 across and (100 -
    // 20)/2 - 5 = 35 up.
    EXPECT_EQ(s->getOffsetPosition(), Vec2(40, 35));
    const float u = 40 / 64.0f, v = 20 / 64.0f;
    expectQuad(drawnQuad(s.get()), {{{40, 55, 0, 0}, {40, 35, 0, v}, {80, 55, u, 0}, {80, 35, u, v}}});

    // A flip mirrors the placement as well as the image.
    s->setFlippedX(true);
    // The gap of 40 on the left becomes the gap on the right, so the quad starts at 100 - 40 - 40
    // = 20. Its height is unchanged, and u swaps ends.
    expectQuad(drawnQuad(s.get()), {{{20, 55, u, 0}, {20, 35, u, v}, {60, 55, 0, 0}, {60, 35, 0, v}}});
}

TEST_F(SpriteTest, FlipsMirrorTheTextureCoordinates) {
    struct Case {
        bool flipX, flipY;
        Quad expected;
    };
    // The corners stay in place in each case: a flip in x swaps u between left and right, a flip
    // in y swaps v between top and bottom, and both together swap both.
    const Case cases[] = {
        {true, false, {{{0, 10, 1, 0}, {0, 0, 1, 1}, {10, 10, 0, 0}, {10, 0, 0, 1}}}},
        {false, true, {{{0, 10, 0, 1}, {0, 0, 0, 0}, {10, 10, 1, 1}, {10, 0, 1, 0}}}},
        {true, true, {{{0, 10, 1, 1}, {0, 0, 1, 0}, {10, 10, 0, 1}, {10, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        Ref<Sprite> s(Sprite::createWithTexture(makeTexture(10, 10)));
        s->setAnchorPoint({0, 0});
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        expectQuad(drawnQuad(s.get()), c.expected);
    }
}

TEST_F(SpriteTest, FlippedRotatedFrameMirrorsTheImage) {
    Ref<SpriteFrame> frame(SpriteFrame::create(makeTexture(20, 20), Rect(0, 0, 20, 10), true));
    Ref<Sprite> s(Sprite::createWithSpriteFrame(frame.get()));
    s->setAnchorPoint({0, 0});
    s->setFlippedX(true);
    // The stored region is 10 wide and 20 high in a 20 by 20 texture, so u ends at 0.5 and v at 1.
    // As the image's x runs along v here, the flip in x has to swap v and not u.
    const float r = 10 / 20.0f;
    // Mirrored left-right: the left corners get what the right corners had.
    expectQuad(drawnQuad(s.get()), {{{0, 10, r, 1}, {0, 0, 0, 1}, {20, 10, r, 0}, {20, 0, 0, 0}}});
}

TEST_F(SpriteTest, NegativeScaleMirrorsTheQuad) {
    Ref<Sprite> s(Sprite::createWithTexture(makeTexture(10, 10)));
    s->setAnchorPoint({0, 0});
    s->setScaleX(-1.0f);
    // A negative scale moves the corners and leaves their texture coordinates alone, the reverse
    // of a flip: the right-hand corners end up at x = -10.
    expectQuad(drawnQuad(s.get()), {{{0, 10, 0, 0}, {0, 0, 0, 1}, {-10, 10, 1, 0}, {-10, 0, 1, 1}}});
}

TEST_F(SpriteTest, DrawsOneQuadWithItsTextureProgramAndBlend) {
    Texture2D* tex = makeTexture(4, 4);
    Ref<Sprite> s(Sprite::createWithTexture(tex));
    RecordingRenderer rr;
    drawTree(rr, s.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    EXPECT_EQ(rr.backend->draws[0].texture, tex);
    EXPECT_EQ(rr.backend->draws[0].program, 0u);
    // A sprite without uniforms passes null, not a pointer to an empty list.
    EXPECT_EQ(rr.backend->draws[0].uniforms, nullptr);
    EXPECT_EQ(rr.backend->draws[0].blend, BlendFunc::premultiplied());

    UniformValue size{"u_screenSize", 2, {1920, 1080}};
    s->setProgram(77);
    s->setUniform(size);
    // Only the local value changes here; the sprite is given it by the second setUniform.
    size.values[0] = 1280;
    s->setUniform(size);  // replaces the value of the same name
    s->setBlendFunc(BlendFunc::additive());
    RecordingRenderer again;
    drawTree(again, s.get());
    ASSERT_EQ(again.backend->draws.size(), 1u);
    EXPECT_EQ(again.backend->draws[0].program, 77u);
    // The draw points at the sprite's own list and not at a copy, so the sprite has to live for as
    // long as the draw is read.
    ASSERT_EQ(again.backend->draws[0].uniforms, &s->getUniforms());
    ASSERT_EQ(s->getUniforms().size(), 1u);
    EXPECT_EQ(s->getUniforms()[0].values[0], 1280.0f);
    EXPECT_EQ(again.backend->draws[0].blend, BlendFunc::additive());
}

TEST_F(SpriteTest, FactoriesGiveNullForMissingImagesAndFrames) {
    EXPECT_EQ(Sprite::create("no/such/image.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    // Nodes still waiting in the pool are released first, so a node left over by a factory that
    // gave up would show as a count above the baseline.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Node::liveNodeCount(), baselineNodes);
}

TEST_F(SpriteTest, FrameFromTheCacheIsNamedInTheDescription) {
    SpriteFrame* frame = SpriteFrame::create(makeTexture(8, 8, "sheet.png"), Rect(0, 0, 8, 8));
    // The name under which the frame is cached is the one the description shows, in place of the
    // texture's path.
    SpriteFrameCache::getInstance().addSpriteFrame(frame, "swipe/up.png");
    Ref<Sprite> s(Sprite::createWithSpriteFrameName("swipe/up.png"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSpriteFrame(), frame);
    std::vector<std::pair<std::string, std::string>> fields;
    s->describe(fields);
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{{"frame", "\"swipe/up.png\""}}));
}

TEST_F(SpriteTest, TextureSpriteIsDescribedByItsPath) {
    Ref<Sprite> s(Sprite::createWithTexture(makeTexture(2, 2, "graphics/3.0/tile \"m\".png")));
    std::vector<std::pair<std::string, std::string>> fields;
    s->describe(fields);
    // Quotes inside the path come out escaped, so the described value stays a single quoted
    // string.
    EXPECT_EQ(fields,
              (std::vector<std::pair<std::string, std::string>>{{"texture", "\"graphics/3.0/tile \\\"m\\\".png\""}}));
}

TEST_F(SpriteTest, NewTextureForgetsTheFrameAndAnEmptySpriteTakesTheWholeImage) {
    Ref<Sprite> empty(Sprite::create());
    empty->setTexture(makeTexture(12, 6));
    // A sprite with no texture before has no rectangle worth keeping, so it takes the whole 12 by
    // 6 image.
    EXPECT_EQ(empty->getTextureRect(), Rect(0, 0, 12, 6));
    EXPECT_EQ(empty->getContentSize(), Size(12, 6));

    Ref<SpriteFrame> frame(SpriteFrame::create(makeTexture(8, 8), Rect(0, 0, 4, 4)));
    Ref<Sprite> s(Sprite::createWithSpriteFrame(frame.get()));
    ASSERT_EQ(s->getSpriteFrame(), frame.get());
    // The old frame belongs to another texture, so it is dropped, but its 4 by 4 rectangle is kept
    // and not widened to 16 by 16.
    s->setTexture(makeTexture(16, 16));
    EXPECT_EQ(s->getSpriteFrame(), nullptr);
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 4, 4)) << "the rectangle stays";
}

TEST_F(SpriteTest, SetSpriteFrameSwitchesTextureAndSize) {
    Ref<Sprite> s(Sprite::createWithTexture(makeTexture(4, 4)));
    Texture2D* sheet = makeTexture(64, 64);
    Ref<SpriteFrame> frame(SpriteFrame::create(sheet, Rect(16, 0, 32, 16)));
    s->setSpriteFrame(frame.get());
    EXPECT_EQ(s->getTexture(), sheet);
    // The content size follows the frame's rectangle, not the 64 by 64 sheet.
    EXPECT_EQ(s->getContentSize(), Size(32, 16));
    s->setSpriteFrame(nullptr);
    EXPECT_EQ(s->getSpriteFrame(), frame.get()) << "null changes nothing";
}

}  // namespace
