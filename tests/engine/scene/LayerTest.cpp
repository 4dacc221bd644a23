// Layers cover the window; colour layers draw one untextured premultiplied quad.
#include <gtest/gtest.h>

#include "engine/app/GLView.h"
#include "engine/core/Ref.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SceneTestSupport.h"

using namespace engine;
using enginetest::drawTree;
using enginetest::RecordingRenderer;

namespace {

// Frame and design size are equal, so the policy has nothing to scale or letterbox, and the window
// size that layers take over is exactly 1280 × 720 in the expected values below.
class LayerTest : public enginetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GLView* view = GLView::create("test");
        view->setFrameSize(1280, 720);
        view->setDesignResolutionSize(1280, 720, ResolutionPolicy::ShowAll);
        Director::getInstance().setOpenGLView(view);
    }
};

TEST_F(LayerTest, LayerCoversTheWindowAndScalesAboutItsCentre) {
    Ref<Layer> layer(Layer::create());
    EXPECT_EQ(layer->getContentSize(), Size(1280, 720));
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // With this flag the position places the lower left corner, so a layer at (0, 0) covers the
    // window. The anchor still serves as the pivot for scaling.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(0, 0));
    EXPECT_EQ(layer->convertToWorldSpace({1280, 720}), Vec2(1280, 720));

    layer->setScale(0.5f);
    // The pivot is (640, 360), so the corner moves to 640 − 640 · 0.5 = 320 and 360 − 360 · 0.5 =
    // 180, while the centre stays put.
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(320, 180));
    EXPECT_EQ(layer->convertToWorldSpace({640, 360}), Vec2(640, 360));
}

TEST_F(LayerTest, ColourLayerDrawsOnePremultipliedQuadOverItsSize) {
    Ref<LayerColor> layer(LayerColor::create(Color4B(255, 100, 0, 128), 300, 200));
    layer->setPosition(10, 20);
    EXPECT_EQ(layer->getContentSize(), Size(300, 200));
    EXPECT_EQ(layer->getColor(), Color3B(255, 100, 0));
    EXPECT_EQ(layer->getOpacity(), 128);

    RecordingRenderer rr;
    drawTree(rr, layer.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    const enginetest::RecordedDraw& d = rr.backend->draws[0];
    EXPECT_EQ(d.texture, nullptr);
    ASSERT_EQ(d.vertices.size(), 4u);
    // Vertices run down the left edge and then down the right one, higher y first. Position (10,
    // 20) plus size 300 × 200 gives x from 10 to 310 and y from 20 to 220. The colour is
    // multiplied by alpha 128: 255 becomes 128, and 100 becomes 50.2, stored as 50.
    const float corners[4][2] = {{10, 220}, {10, 20}, {310, 220}, {310, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d.vertices[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(d.vertices[i].y, corners[i][1]);
        EXPECT_EQ(d.vertices[i].r, 128);
        EXPECT_EQ(d.vertices[i].g, 50);
        EXPECT_EQ(d.vertices[i].b, 0);
        EXPECT_EQ(d.vertices[i].a, 128);
    }
}

TEST_F(LayerTest, ColourLayerWithoutASizeCoversTheWindow) {
    Ref<LayerColor> layer(LayerColor::create(Color4B(0, 0, 0, 255)));
    EXPECT_EQ(layer->getContentSize(), Size(1280, 720));
    EXPECT_EQ(layer->getTypeName(), "LayerColor");
}

TEST_F(LayerTest, ColourLayerTintsItsCascadingChildrenAndDrawsBelowThem) {
    Ref<LayerColor> plane(LayerColor::create(Color4B(255, 255, 255, 255), 100, 10));
    plane->setCascadeColorEnabled(true);
    plane->setColor(Color3B(0, 128, 255));
    LayerColor* element = LayerColor::create(Color4B(255, 255, 255, 255), 5, 5);
    // The tint is already set when the child arrives, so addChild itself has to pass it on. A
    // white child shows the parent's colour unchanged.
    plane->addChild(element);
    EXPECT_EQ(element->getDisplayedColor(), Color3B(0, 128, 255));
    RecordingRenderer rr;
    drawTree(rr, plane.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u) << "same untextured state: one batch";
    // Two quads of four vertices share the draw. Both start at x = 0, so vertex 2, on the right
    // edge, tells them apart: 100 for the plane, 5 for the element.
    ASSERT_EQ(rr.backend->draws[0].vertices.size(), 8u);
    EXPECT_FLOAT_EQ(rr.backend->draws[0].vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(rr.backend->draws[0].vertices[2].x, 100.0f) << "the plane's quad comes first";
}

}  // namespace
