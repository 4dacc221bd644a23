// The outline sprite: its target sized to the model's rectangle on screen, the shader,
// and what drawWith puts into the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/AutoreleasePool.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RecordingBackend.h"
#include "engine/scene/LayerColor.h"
#include "game/ui/Outline3D.h"
#include "game/ui/UiFixture.h"

namespace {

// Records clears next to draws, and which target each went to.
class ClearRecordingBackend : public enginetest::RecordingBackend {
public:
    void clear(engine::Color4F color, bool clearColor, bool clearDepthStencil) override {
        RecordingBackend::clear(color, clearColor, clearDepthStencil);
        // A clear counts as one of a target only when a render target is bound and depth and
        // stencil are wiped with it. If either condition fails it is logged as a plain clear, and
        // the expected event list no longer matches.
        events.push_back(getCurrentTarget() != 0 && clearDepthStencil ? "clear target" : "clear");
    }
};

class Outline3DTest : public ui_testing::UiFixture {
protected:
    // The base fixture goes first, so that the recording renderer set here is the one that stays.
    // The plain backend pointer is taken before the move and stays good while renderer owns the
    // object.
    void SetUp() override {
        UiFixture::SetUp();
        auto owned = std::make_unique<ClearRecordingBackend>();
        backend = owned.get();
        renderer = std::make_unique<engine::Renderer>(std::move(owned));
        engine::Director::getInstance().setRenderer(renderer.get());
        // The shader must exist before a test creates an outline; the first test compares its
        // source with this text byte for byte.
        writeResource("Shaders/2d/mq_outline.fsh", "#version 300 es\n// outline\n");
    }
    ClearRecordingBackend* backend = nullptr;
};

TEST_F(Outline3DTest, TheTargetHoldsTheModelsRectangleAndItsRim) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    Outline3D* outline = Outline3D::createOutline3D();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->getRenderTexture(), nullptr);  // nothing drawn yet
    // A scale of -1 turns the picture upside down without changing its size, so the area checks
    // below need no correction for it.
    EXPECT_EQ(outline->getScaleY(), -1.0f);
    ASSERT_NE(outline->getProgramState(), nullptr);
    EXPECT_EQ(outline->getProgramState()->getProgram()->getFragmentSource(), "#version 300 es\n// outline\n");
    EXPECT_NE(outline->getProgramState()->getUniform("u_screenSize"), nullptr);

    engine::Ref<engine::LayerColor> model(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 100, 100));
    // At this position the 100 by 100 model covers x from 200 to 300 and y from 100 to 200. With a
    // rim of 5 points the area must reach at least from 195 to 305 and from 95 to 205.
    model->setPosition(200, 100);
    outline->drawWith(model.get());
    engine::RenderTexture* target = outline->getRenderTexture();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->hasDepthStencil());
    EXPECT_TRUE(target->isKeepMatrix());
    const engine::Size size = target->getContentSize();
    // Both sides are whole multiples of the step, so slightly different rectangles can round to
    // the same target size. The casts are there because the remainder needs integers.
    EXPECT_EQ(int(size.width) % Outline3D::kTargetStep, 0);
    EXPECT_EQ(int(size.height) % Outline3D::kTargetStep, 0);
    EXPECT_LT(size.width * size.height, win.width * win.height / 4.0f);
    // The model and a rim of a few points around it lie inside the target's area.
    const engine::Rect area = target->getKeepMatrixArea();
    EXPECT_EQ(area.size, size);
    EXPECT_LE(area.origin.x, 200.0f - 5.0f);
    EXPECT_LE(area.origin.y, 100.0f - 5.0f);
    EXPECT_GE(area.origin.x + area.size.width, 300.0f + 5.0f);
    EXPECT_GE(area.origin.y + area.size.height, 200.0f + 5.0f);
    // The sprite shows the whole target over that area.
    EXPECT_EQ(outline->getTexture(), target->getTexture());
    EXPECT_EQ(outline->getTextureRect(), engine::Rect(0, 0, size.width, size.height));
    EXPECT_NEAR(outline->getPositionX(), area.origin.x + size.width / 2, 1e-3f);
    EXPECT_NEAR(outline->getPositionY(), area.origin.y + size.height / 2, 1e-3f);
    EXPECT_NE(outline->getProgramState()->getUniform("u_pictureSize"), nullptr);
}

TEST_F(Outline3DTest, TheTargetIsMadeAgainOnlyWhenTheModelOutgrowsItOrShrinksFarBelowIt) {
    Outline3D* outline = Outline3D::createOutline3D();
    ASSERT_NE(outline, nullptr);
    engine::Ref<engine::LayerColor> model(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 100, 100));
    model->setPosition(200, 100);
    outline->drawWith(model.get());
    // The extra reference keeps the first target alive. Without it a released target's address
    // could be handed out again, and the pointer comparisons below would prove nothing.
    engine::Ref<engine::RenderTexture> first(outline->getRenderTexture());
    ASSERT_TRUE(first);
    model->setPosition(203, 98);  // a small move keeps the target
    outline->drawWith(model.get());
    EXPECT_EQ(outline->getRenderTexture(), first.get());
    model->setContentSize(engine::Size(300, 300));  // outgrown
    outline->drawWith(model.get());
    ASSERT_NE(outline->getRenderTexture(), first.get());
    const engine::Size grown = outline->getRenderTexture()->getContentSize();
    EXPECT_GE(grown.width, 300.0f);
    model->setContentSize(engine::Size(10, 10));  // far smaller: a small target again
    outline->drawWith(model.get());
    EXPECT_LT(outline->getRenderTexture()->getContentSize().width, grown.width);
}

TEST_F(Outline3DTest, AModelOffScreenHidesTheOutline) {
    Outline3D* outline = Outline3D::createOutline3D();
    ASSERT_NE(outline, nullptr);
    engine::Ref<engine::LayerColor> model(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 100, 100));
    // The model now spans x from -5000 to -4900, far to the left of the window, so none of it can
    // be seen.
    model->setPosition(-5000, 100);
    outline->drawWith(model.get());
    EXPECT_FALSE(outline->isVisible());
    // Visibility has to come back by itself when the same outline is drawn with the model inside
    // the window again.
    model->setPosition(100, 100);
    outline->drawWith(model.get());
    EXPECT_TRUE(outline->isVisible());
}

TEST_F(Outline3DTest, EachDrawReplacesTheTargetsContent) {
    Outline3D* outline = Outline3D::createOutline3D();
    ASSERT_NE(outline, nullptr);
    engine::LayerColor* first = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 100, 100);
    engine::LayerColor* second = engine::LayerColor::create(engine::Color4B(0, 255, 0, 255), 50, 50);
    // The model's parents do not move it in the target.
    engine::Node* parent = engine::Node::create();
    parent->setPosition(500, 500);
    parent->addChild(second);
    // Whatever the creation recorded is dropped, so the lists hold just the two calls below.
    backend->draws.clear();
    backend->events.clear();

    outline->drawWith(first);
    outline->drawWith(second);
    EXPECT_EQ(backend->events, (std::vector<std::string>{"clear target", "draw", "clear target", "draw"}));
    ASSERT_EQ(backend->draws.size(), 2u);
    EXPECT_NE(backend->draws[1].target, 0u);
    EXPECT_EQ(backend->draws[1].vertices[0].g, 255);
    // The second model is 50 wide, so its right edge lies at 50 when only its own transform
    // counts. Its parent's offset of 500 would push that edge to 550.
    float maxX = 0;
    for (const engine::Vertex& v : backend->draws[1].vertices) maxX = std::max(maxX, v.x);
    EXPECT_EQ(maxX, 50.0f);
}

TEST_F(Outline3DTest, ANullModelLeavesThePicture) {
    Outline3D* outline = Outline3D::createOutline3D();
    ASSERT_NE(outline, nullptr);
    backend->events.clear();
    outline->drawWith(nullptr);
    // No event means neither a clear nor a draw, so whatever the target held is left alone.
    EXPECT_TRUE(backend->events.empty());
}

TEST_F(Outline3DTest, TheTargetIsReleasedOnceWithTheSprite) {
    engine::Ref<engine::RenderTexture> target;
    {
        engine::Ref<Outline3D> outline(Outline3D::createOutline3D());
        ASSERT_TRUE(outline);
        engine::Ref<engine::LayerColor> model(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 10, 10));
        outline->drawWith(model.get());
        target.reset(outline->getRenderTexture());
        ASSERT_TRUE(target);
        // Draining drops the references the autorelease pool still holds, so the count shows the
        // lasting owners: the sprite and the local target make 2. When the block ends the sprite
        // goes and 1 is left; a second release by the sprite would take the count to 0.
        engine::AutoreleasePool::getInstance().drain();
        EXPECT_EQ(target->getReferenceCount(), 2u);
    }
    EXPECT_EQ(target->getReferenceCount(), 1u);
}

}  // namespace
