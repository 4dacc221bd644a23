// The outline sprite: its window-sized target, the shader, and what drawWith puts into
// the target.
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
    // Runs the base class first so that its own records stay complete, then adds to the same event
    // list that holds the draws, which makes their order comparable. A clear counts as "clear
    // target" just when a target other than 0 is bound and depth and stencil are cleared too;
    // anything else is a plain "clear".
    void clear(engine::Color4F color, bool clearColor, bool clearDepthStencil) override {
        RecordingBackend::clear(color, clearColor, clearDepthStencil);
        events.push_back(getCurrentTarget() != 0 && clearDepthStencil ? "clear target" : "clear");
    }
};

class Outline3DTest : public ui_testing::UiFixture {
protected:
    // The raw pointer is taken before the backend is moved into the renderer, which owns it from
    // then on. The fixture's renderer is replaced, so the Director must be pointed at the new one.
    // The shader file is written here because createOutline3D reads it.
    void SetUp() override {
        UiFixture::SetUp();
        auto owned = std::make_unique<ClearRecordingBackend>();
        backend = owned.get();
        renderer = std::make_unique<engine::Renderer>(std::move(owned));
        engine::Director::getInstance().setRenderer(renderer.get());
        writeResource("Shaders/2d/mq_outline.fsh", "#version 300 es\n// outline\n");
    }
    // Not owned: valid for as long as the renderer that holds the backend.
    ClearRecordingBackend* backend = nullptr;
};

// Fractions are cut for the target, so 960.6 × 640.4 becomes 960 × 640, while the sprite is
// centred on the uncut window at 480.3 and 320.2. The texture rectangle has to match the target's
// size, not the window's.
TEST_F(Outline3DTest, TargetCoversTheWindowInWholePoints) {
    setDesignWindow(960.6f, 640.4f);
    Outline3D* outline = Outline3D::createOutline3D();
    ASSERT_NE(outline, nullptr);
    engine::RenderTexture* target = outline->getRenderTexture();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getContentSize(), engine::Size(960, 640));
    EXPECT_TRUE(target->hasDepthStencil());
    EXPECT_TRUE(target->isKeepMatrix());
    EXPECT_NEAR(outline->getPositionX(), 480.3f, 1e-3f);
    EXPECT_NEAR(outline->getPositionY(), 320.2f, 1e-3f);
    // It shows the whole target, upside up.
    EXPECT_EQ(outline->getTexture(), target->getTexture());
    EXPECT_EQ(outline->getTextureRect(), engine::Rect(0, 0, 960, 640));
    EXPECT_EQ(outline->getScaleY(), -1.0f);
    ASSERT_NE(outline->getProgramState(), nullptr);
    EXPECT_EQ(outline->getProgramState()->getProgram()->getFragmentSource(), "#version 300 es\n// outline\n");
    EXPECT_NE(outline->getProgramState()->getUniform("u_screenSize"), nullptr);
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
    // Drops what creating the outline may have recorded, so the lists below hold the two drawWith
    // calls alone.
    backend->draws.clear();
    backend->events.clear();

    outline->drawWith(first);
    outline->drawWith(second);
    // The clear has to come before each draw. Without the second one the red 100 × 100 layer would
    // still show around the green 50 × 50 one.
    EXPECT_EQ(backend->events, (std::vector<std::string>{"clear target", "draw", "clear target", "draw"}));
    ASSERT_EQ(backend->draws.size(), 2u);
    EXPECT_NE(backend->draws[1].target, 0u);
    EXPECT_EQ(backend->draws[1].vertices[0].g, 255);
    float maxX = 0;
    for (const engine::Vertex& v : backend->draws[1].vertices) maxX = std::max(maxX, v.x);
    // The parent stands at 500, so a draw that included its transform would reach 550 instead of
    // 50.
    EXPECT_EQ(maxX, 50.0f);
}

// The null check comes ahead of the clear: with no event recorded, the last picture stays in the
// target.
TEST_F(Outline3DTest, ANullModelLeavesThePicture) {
    Outline3D* outline = Outline3D::createOutline3D();
    ASSERT_NE(outline, nullptr);
    backend->events.clear();
    outline->drawWith(nullptr);
    EXPECT_TRUE(backend->events.empty());
}

TEST_F(Outline3DTest, TheTargetIsReleasedOnceWithTheSprite) {
    engine::Ref<engine::RenderTexture> target;
    {
        engine::Ref<Outline3D> outline(Outline3D::createOutline3D());
        ASSERT_TRUE(outline);
        // The test takes its own reference so that the target can still be inspected after the
        // sprite is gone.
        target.reset(outline->getRenderTexture());
        // Draining drops the references the pool still holds. Otherwise the count would be higher
        // than the two real owners, sprite and test, and the sprite would outlive the scope.
        engine::AutoreleasePool::getInstance().drain();
        EXPECT_EQ(target->getReferenceCount(), 2u);
    }
    // One reference, the test's, is left. A count of 2 would mean the sprite leaked the target,
    // and a second release would have destroyed it under the test.
    EXPECT_EQ(target->getReferenceCount(), 1u);
}

}  // namespace
