// Tiled sprites: the rectangle cut into cells per wrap, mirrored cells turned over, only
// the cells on view drawn, in one batch, tinted and following the transform.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Ref.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/TiledSprite.h"

using namespace engine;
using enginetest::drawTree;
using enginetest::makeTexture;
using enginetest::RecordingRenderer;

namespace {

using Span = TiledSprite::Span;
using SpriteAxis = TiledSprite::Axis;

// An image 10 long at 20 in a texture 100 long.
SpriteAxis axisOf(double start, double end, TextureWrap wrap, double direction = 1.0, double base = 0.0) {
    // The image covers 20..30 of the 100 long texture, so texture coordinates run from 0.2 to 0.3.
    // Start and end are measured in the image's own units, with cell 0 at 0..10. A point p on that
    // line lands in the node at base + direction * (p - start): with start 2.5 the cell edge at 10
    // lands at 7.5, and with base 20 and direction -1 it lands at 10.
    SpriteAxis axis;
    axis.start = start;
    axis.end = end;
    axis.size = 10.0;
    axis.wrap = wrap;
    axis.cellOrigin = 20.0;
    axis.textureSize = 100.0;
    axis.base = base;
    axis.direction = direction;
    return axis;
}

// Table test of the cutting arithmetic alone, with no node or renderer. In the first case cell 0
// is entered at 2.5, so its texture coordinate starts at 0.2 + 2.5 / 100 = 0.225, and the last
// cell stops halfway, at 0.25. In the mirrored case from -5, cell -1 is odd and therefore turned
// over, which makes its coordinates run from 0.25 down to 0.2.
TEST(TiledSpriteSpans, CellsAreCutAtTheRectangleAndTurnedOverWhereMirrored) {
    struct Case {
        const char* name;
        SpriteAxis axis;
        double visibleLow, visibleHigh;
        long long first;
        std::vector<Span> spans;  // node ends, texture coordinates there
    };
    // Finite, but far beyond each rectangle in the table, so a case with these bounds loses
    // nothing to the visible range.
    constexpr double inf = 1e30;
    const std::vector<Case> cases = {
        {"repeat from a quarter in", axisOf(2.5, 25.0, TextureWrap::Repeat), -inf, inf, 0,
         {{0.0f, 7.5f, 0.225f, 0.3f}, {7.5f, 17.5f, 0.2f, 0.3f}, {17.5f, 22.5f, 0.2f, 0.25f}}},
        {"mirrored: odd cells turned over", axisOf(0.0, 30.0, TextureWrap::MirroredRepeat), -inf, inf, 0,
         {{0.0f, 10.0f, 0.2f, 0.3f}, {10.0f, 20.0f, 0.3f, 0.2f}, {20.0f, 30.0f, 0.2f, 0.3f}}},
        {"mirrored before the image", axisOf(-5.0, 5.0, TextureWrap::MirroredRepeat), -inf, inf, -1,
         {{0.0f, 5.0f, 0.25f, 0.2f}, {5.0f, 10.0f, 0.2f, 0.25f}}},
        {"clamp stretches the edge texels", axisOf(-5.0, 15.0, TextureWrap::Clamp), -inf, inf, -1,
         {{0.0f, 5.0f, 0.2f, 0.2f}, {5.0f, 15.0f, 0.2f, 0.3f}, {15.0f, 20.0f, 0.3f, 0.3f}}},
        {"inside the image: one piece", axisOf(2.0, 8.0, TextureWrap::Repeat), -inf, inf, 0,
         {{0.0f, 6.0f, 0.22f, 0.28f}}},
        {"node axis running down (image y)", axisOf(0.0, 20.0, TextureWrap::Repeat, -1.0, 20.0), -inf, inf, 0,
         {{10.0f, 20.0f, 0.3f, 0.2f}, {0.0f, 10.0f, 0.3f, 0.2f}}},
        {"only the cells on view", axisOf(0.0, 1000.0, TextureWrap::Repeat), 512.0, 531.0, 51,
         {{510.0f, 520.0f, 0.2f, 0.3f}, {520.0f, 530.0f, 0.2f, 0.3f}, {530.0f, 540.0f, 0.2f, 0.3f}}},
        {"nothing on view", axisOf(0.0, 100.0, TextureWrap::Repeat), 200.0, 300.0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Span> spans;
        // The limit of 100 spans is far above the three that the longest case expects, so the cap
        // plays no part here. The return value is the index of the first cell kept: a view from
        // 512 falls in the cell 510..520, which is number 51.
        const long long first = TiledSprite::spansOf(c.axis, c.visibleLow, c.visibleHigh, 100, spans);
        // With no spans there is no first cell, so the returned index is left unchecked.
        if (!c.spans.empty()) {
            EXPECT_EQ(first, c.first);
        }
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(spans.size(), c.spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_FLOAT_EQ(spans[i].low, c.spans[i].low) << i;
            EXPECT_FLOAT_EQ(spans[i].high, c.spans[i].high) << i;
            EXPECT_NEAR(spans[i].texLow, c.spans[i].texLow, 1e-6f) << i;
            EXPECT_NEAR(spans[i].texHigh, c.spans[i].texHigh, 1e-6f) << i;
        }
    }
}

// At 10 units a cell this rectangle holds a hundred million cells and the view hides none of them,
// so only the limit keeps the list short.
TEST(TiledSpriteSpans, AHugeRectangleSeenWholeIsCappedAtTheSpanLimit) {
    std::vector<Span> spans;
    TiledSprite::spansOf(axisOf(0.0, 1e9, TextureWrap::Repeat), -1e30, 1e30, TiledSprite::kMaxSpansPerAxis, spans);
    EXPECT_EQ(spans.size(), TiledSprite::kMaxSpansPerAxis);
}

class TiledSpriteTest : public enginetest::SceneTest {
protected:
    // A tiled sprite of a 10x10 cell at (20, 30) of a 100x100 texture.
    TiledSprite* makeTiled(TextureWrap s, TextureWrap t) {
        // In texture coordinates the cell is 0.2..0.3 across and 0.3..0.4 down, the ranges the
        // drawing test holds its vertices to.
        SpriteFrame* frame = SpriteFrame::create(makeTexture(100, 100), Rect(20, 30, 10, 10));
        TiledSprite* sprite = TiledSprite::createWithSpriteFrame(frame, s, t);
        sprite->setAnchorPoint(Vec2(0, 0));
        return sprite;
    }
};

TEST_F(TiledSpriteTest, DrawsOnlyTheCellsOnViewInOneBatchTintedAndMoved) {
    Ref<Node> parent(Node::create());
    TiledSprite* tiled = makeTiled(TextureWrap::Repeat, TextureWrap::Repeat);
    tiled->setTextureRect(Rect(0, 0, 10000, 10000));  // a thousand cells each way
    parent->addChild(tiled);
    parent->setColor(Color3B(255, 0, 0));
    parent->setCascadeColorEnabled(true);
    tiled->setOpacity(128);
    // World 0 now falls on node coordinate 5000, a multiple of the cell size, so cell edges stay
    // on multiples of ten in the world.
    tiled->setPosition(-5000, -5000);

    // The view: 64x64 world units around the origin.
    RecordingRenderer rr;
    const auto drawFrame = [&]() {
        // Leaves only the latest frame in the list, so that draws[0] and the size checks speak of
        // that frame. References into the old list end here.
        rr.backend->draws.clear();
        rr.renderer->beginFrame(64, 64, Color4F{});
        rr.renderer->beginPass(glm::ortho(-32.0f, 32.0f, -32.0f, 32.0f, -10.0f, 10.0f), 1);
        parent->visit(*rr.renderer, glm::mat4(1.0f), 0);
        rr.renderer->endPass();
        rr.renderer->endFrame();
    };
    drawFrame();
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    const std::vector<Vertex>& vertices = rr.backend->draws[0].vertices;
    // -32..32 meets the cells from -40..-30 to 30..40 on each axis: 8 x 8.
    EXPECT_EQ(tiled->getDrawnQuadCount(), 64u);
    EXPECT_EQ(vertices.size(), 64u * 4u);
    for (const Vertex& v : vertices) {
        // Colour arrives multiplied by opacity: the parent's red 255 at the sprite's opacity 128
        // gives 128, with alpha 128 beside it.
        EXPECT_EQ(v.r, 128);
        EXPECT_EQ(v.g, 0);
        EXPECT_EQ(v.a, 128);
        EXPECT_GE(v.u, 0.2f);
        EXPECT_LE(v.u, 0.3f);
        EXPECT_GE(v.v, 0.3f);
        EXPECT_LE(v.v, 0.4f);
        // Cells at the rim are drawn whole, not cut at the view's edge, so vertices reach 40
        // although the view ends at 32.
        EXPECT_LE(std::abs(v.x), 40.0f);
        EXPECT_LE(std::abs(v.y), 40.0f);
    }

    // A sheared and moved parent: every corner is the transform of its node position.
    parent->setSkewY(30.0f);
    parent->setPosition(3.0f, 0.0f);
    drawFrame();
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    const glm::mat4 toWorld = tiled->getNodeToWorldTransform();
    const glm::mat4 toNode = glm::inverse(toWorld);
    for (const Vertex& v : rr.backend->draws[0].vertices) {
        // Takes the drawn corner back to node space, where the grid is still straight whatever the
        // parent's shear does to it in the world.
        const glm::vec4 local = toNode * glm::vec4(v.x, v.y, 0.0f, 1.0f);
        // Corners lie on the cell grid of node space.
        EXPECT_NEAR(local.x - 10.0f * std::round(local.x / 10.0f), 0.0f, 0.05f);
        EXPECT_NEAR(local.y - 10.0f * std::round(local.y / 10.0f), 0.0f, 0.05f);
    }
    // The sheared view meets a number of cells that is not worked out here, so only an empty
    // result is ruled out.
    EXPECT_GT(tiled->getDrawnQuadCount(), 0u);

    // Wholly off view: nothing at all.
    tiled->setPosition(20000, 0);
    drawFrame();
    EXPECT_TRUE(rr.backend->draws.empty());
    // The count belongs to the latest visit and must not keep the previous frame's value.
    EXPECT_EQ(tiled->getDrawnQuadCount(), 0u);
}

// The texture rectangle spans 2.5..37.5 by 2.5..30, touching cells 0 to 3 across and 0 to 2 down,
// hence 12 quads. The view of -100..100 holds them all, so changes in the count come from the
// opaque rule alone.
TEST_F(TiledSpriteTest, LeavesOutTheCellsHiddenWhileOpaqueAndDrawsThemWhenTranslucent) {
    Ref<Node> parent(Node::create());
    parent->setCascadeOpacityEnabled(true);
    TiledSprite* tiled = makeTiled(TextureWrap::Repeat, TextureWrap::Repeat);
    tiled->setTextureRect(Rect(2.5f, 2.5f, 35, 27.5f));  // parts of 4 x 3 cells
    parent->addChild(tiled);
    RecordingRenderer rr;
    const auto drawnQuads = [&]() {
        rr.renderer->beginFrame(64, 64, Color4F{});
        rr.renderer->beginPass(glm::ortho(-100.0f, 100.0f, -100.0f, 100.0f, -10.0f, 10.0f), 1);
        parent->visit(*rr.renderer, glm::mat4(1.0f), 0);
        rr.renderer->endPass();
        rr.renderer->endFrame();
        return tiled->getDrawnQuadCount();
    };
    EXPECT_EQ(drawnQuads(), 12u);
    // Only the cells meeting the inside stay; one that merely touches its edge goes.
    tiled->setShownWhenOpaque(Rect(10, 10, 20, 20));
    // The rectangle 10..30 is read in the coordinates of the texture rectangle. Cells 1 and 2 lie
    // in it on both axes, while cell 0 ends at 10 and cell 3 starts at 30, which leaves 2 x 2.
    EXPECT_EQ(drawnQuads(), 4u);
    // One step below 255 already counts as translucent, and it reaches the sprite from its parent
    // through the opacity cascade.
    parent->setOpacity(254);
    EXPECT_EQ(drawnQuads(), 12u);
    parent->setOpacity(255);
    // The rectangle set earlier is still in force: opacity is judged anew at each visit and does
    // not discard it.
    EXPECT_EQ(drawnQuads(), 4u);
    tiled->clearShownWhenOpaque();
    EXPECT_EQ(drawnQuads(), 12u);
}

TEST_F(TiledSpriteTest, DescribesItsFrameOrTextureAndItsWraps) {
    TiledSprite* tiled = makeTiled(TextureWrap::Repeat, TextureWrap::MirroredRepeat);
    std::vector<std::pair<std::string, std::string>> fields;
    tiled->describe(fields);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // described.
    ASSERT_FALSE(fields.empty());
    // The wrap entry comes last, as a JSON array with the horizontal wrap before the vertical one.
    EXPECT_EQ(fields.back(), (std::pair<std::string, std::string>{"wrap", "[\"repeat\",\"mirroredRepeat\"]"}));
    EXPECT_EQ(tiled->getTypeName(), "TiledSprite");
}

}  // namespace
