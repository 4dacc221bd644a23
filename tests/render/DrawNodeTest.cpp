// Drawing nodes headless: lines of a width, circle outlines, clearing, the node's
// transform and opacity.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/scene/DrawNode.h"
#include "render/SceneGl.h"

namespace engine::test {
namespace {

constexpr Color4F kRed{1, 0, 0, 1};
constexpr Color4B kRedPixel{255, 0, 0, 255};
constexpr Color4B kBlackPixel{0, 0, 0, 255};

class DrawNodeTest : public SceneGlTest {
protected:
    void SetUp() override {
        frameWidth = 64;
        frameHeight = 64;
        SceneGlTest::SetUp();
    }
};

TEST_F(DrawNodeTest, LinesAreDrawnAtTheNodesWidth) {
    Ref<DrawNode> node(DrawNode::create(4.0f));
    ASSERT_TRUE(node);
    node->drawLine(Vec2(0, 20), Vec2(64, 20), kRed);  // rows 42..45 from the top
    drawFrame(node.get());
    for (int row = 42; row <= 45; ++row) EXPECT_TRUE(colourNear(pixel(30, row), kRedPixel)) << row;
    EXPECT_TRUE(colourNear(pixel(30, 40), kBlackPixel));
    EXPECT_TRUE(colourNear(pixel(30, 47), kBlackPixel));

    node->setLineWidth(1.0f);
    drawFrame(node.get());
    EXPECT_TRUE(colourNear(pixel(30, 42), kBlackPixel));
}

TEST_F(DrawNodeTest, CircleOutlineRunsThroughItsRimNotItsCentre) {
    Ref<DrawNode> node(DrawNode::create(2.0f));
    node->drawCircle(Vec2(32, 32), 20, 0, 50, false, kRed);
    EXPECT_EQ(node->getLineVertexCount(), 100u);
    drawFrame(node.get());
    // Rim points at angles 0, 90, 180 and 270 degrees (rows from the top).
    for (auto [x, y] : {std::pair{52, 32}, {32, 12}, {12, 32}, {32, 52}}) {
        EXPECT_TRUE(colourNear(pixel(x, y), kRedPixel, 60)) << x << "," << y;
    }
    EXPECT_TRUE(colourNear(pixel(32, 32), kBlackPixel));
    EXPECT_TRUE(colourNear(pixel(42, 32), kBlackPixel));

    // A radius to the centre, and a stretch on x.
    node->clear();
    node->drawCircle(Vec2(32, 32), 10, 0, 40, true, 2.0f, 1.0f, kRed);
    EXPECT_EQ(node->getLineVertexCount(), 82u);
    drawFrame(node.get());
    EXPECT_TRUE(colourNear(pixel(42, 32), kRedPixel, 60));  // on the radius
    EXPECT_TRUE(colourNear(pixel(52, 32), kRedPixel, 60));  // the rim, 20 out on x
    EXPECT_TRUE(colourNear(pixel(32, 22), kRedPixel, 60));  // the rim, 10 out on y
}

TEST_F(DrawNodeTest, ClearForgetsEverythingDrawn) {
    Ref<DrawNode> node(DrawNode::create());
    node->drawLine(Vec2(0, 10), Vec2(64, 10), kRed);
    node->clear();
    EXPECT_EQ(node->getLineVertexCount(), 0u);
    drawFrame(node.get());
    EXPECT_TRUE(inkBox().empty());
}

TEST_F(DrawNodeTest, TransformAndOpacityApply) {
    Ref<DrawNode> node(DrawNode::create(2.0f));
    node->drawLine(Vec2(0, 0), Vec2(10, 0), kRed);
    node->setPosition(20, 30);
    node->setScale(2.0f);
    node->setOpacity(128);
    drawFrame(node.get());
    // From (20, 30) to (40, 30) in frame pixels, half red over black.
    EXPECT_TRUE(colourNear(pixel(30, 33), {128, 0, 0, 255}, 3));
    EXPECT_TRUE(colourNear(pixel(45, 33), kBlackPixel));
    EXPECT_TRUE(colourNear(pixel(15, 33), kBlackPixel));
}

}  // namespace
}  // namespace engine::test
