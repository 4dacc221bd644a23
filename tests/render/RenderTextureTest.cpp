// Render textures headless: drawing into the target and showing it upright, the
// keep-matrix projection, clearing, and the target's lifetime.
#include <gtest/gtest.h>

#include "engine/app/GLView.h"
#include "engine/core/Ref.h"
#include "engine/render/null/NullBackend.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "render/SceneGl.h"

namespace engine::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

class RenderTextureTest : public SceneGlTest {
protected:
    void SetUp() override {
        frameWidth = 32;
        frameHeight = 32;
        SceneGlTest::SetUp();
    }

    // A colour layer of `size` at `origin` (bottom-left) in its parent.
    static LayerColor* square(Color4B colour, Vec2 origin, float size) {
        LayerColor* layer = LayerColor::create(colour, size, size);
        layer->setPosition(origin);
        return layer;
    }
};

TEST_F(RenderTextureTest, DrawsIntoTheTargetAndShowsItUpright) {
    Ref<RenderTexture> target(RenderTexture::create(16, 16, TexturePixelFormat::RGBA8, DepthStencilFormat::D24S8));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->hasDepthStencil());
    Ref<LayerColor> red(square(kRed, Vec2(0, 0), 8));  // lower-left quarter

    target->beginWithClear(0, 1, 0, 1);
    red->visit(*renderer, glm::mat4(1.0f), 0);
    target->end();

    // The target's own sprite fills the render texture's content box, upright.
    target->setAnchorPoint(Vec2(0, 0));
    target->setPosition(0, 0);
    target->getTexture()->setSampler({TextureFilter::Nearest, TextureFilter::Nearest,
                                      TextureWrap::Clamp, TextureWrap::Clamp});
    drawFrame(target.get());
    EXPECT_TRUE(colourNear(pixel(2, 29), kRed));    // lower-left (rows from the top)
    EXPECT_TRUE(colourNear(pixel(2, 18), kGreen));  // upper-left of the target
    EXPECT_TRUE(colourNear(pixel(13, 29), kGreen));
    EXPECT_TRUE(colourNear(pixel(20, 29), kBlack));  // outside the target
}

TEST_F(RenderTextureTest, DrawingIntoATargetMidFrameLeavesTheFrameAlone) {
    Ref<RenderTexture> target(RenderTexture::create(8, 8));
    Ref<LayerColor> before(square(kRed, Vec2(0, 0), 8));
    Ref<LayerColor> inside(square(kGreen, Vec2(0, 0), 8));
    Ref<LayerColor> after(square(kRed, Vec2(16, 0), 8));

    renderer->beginFrame(frameWidth, frameHeight, {0, 0, 0, 1});
    renderer->beginPass(pixelProjection(frameWidth, frameHeight), 1);
    before->visit(*renderer, glm::mat4(1.0f), 0);  // queued, not yet drawn
    target->beginWithClear(0, 0, 0, 0);
    inside->visit(*renderer, glm::mat4(1.0f), 0);
    target->end();
    after->visit(*renderer, glm::mat4(1.0f), 0);
    renderer->endPass();
    renderer->endFrame();

    EXPECT_TRUE(colourNear(pixel(4, 28), kRed));   // queued before: on the frame
    EXPECT_TRUE(colourNear(pixel(20, 28), kRed));  // after: on the frame, same projection
    EXPECT_TRUE(colourNear(pixel(12, 28), kBlack));

    // The green went into the target, whose sprite sits at its centre (4, 4).
    drawFrame(target->getSprite());
    EXPECT_TRUE(colourNear(pixel(2, 29), kGreen));
}

TEST_F(RenderTextureTest, EndingAnInnerTargetGoesBackToTheOuterOne) {
    Ref<RenderTexture> outer(RenderTexture::create(16, 16));
    Ref<RenderTexture> inner(RenderTexture::create(8, 8));
    Ref<LayerColor> intoInner(square(kGreen, Vec2(0, 0), 8));
    Ref<LayerColor> intoOuterAfter(square(kRed, Vec2(8, 0), 8));  // the outer one's lower-right quarter

    outer->beginWithClear(0, 0, 0, 1);
    inner->beginWithClear(0, 0, 0, 0);
    intoInner->visit(*renderer, glm::mat4(1.0f), 0);
    inner->end();
    intoOuterAfter->visit(*renderer, glm::mat4(1.0f), 0);
    outer->end();

    outer->setAnchorPoint(Vec2(0, 0));
    outer->setPosition(0, 0);
    outer->getTexture()->setSampler({TextureFilter::Nearest, TextureFilter::Nearest,
                                     TextureWrap::Clamp, TextureWrap::Clamp});
    drawFrame(outer.get());
    EXPECT_TRUE(colourNear(pixel(12, 29), kRed)) << "drawn after the inner target ended: into the outer one";
    EXPECT_TRUE(colourNear(pixel(2, 29), kBlack)) << "the inner target's green stays in the inner one";
}

TEST_F(RenderTextureTest, KeepMatrixDrawsWithTheSceneCamera) {
    // A 32 x 32 design area drawn into a 16 x 16 target: with the scene's camera the
    // whole design area lands in the target, halved; with its own projection the
    // target shows design units 0..16 only.
    GLView* view = GLView::create("test");
    view->setFrameSize(32, 32);
    view->setDesignResolutionSize(32, 32, ResolutionPolicy::ShowAll);
    Director::getInstance().setOpenGLView(view);
    Director::getInstance().runWithScene(Scene::create());

    Ref<LayerColor> upperRight(square(kRed, Vec2(16, 16), 16));
    Ref<RenderTexture> target(RenderTexture::create(16, 16));
    target->getTexture()->setSampler({TextureFilter::Nearest, TextureFilter::Nearest,
                                      TextureWrap::Clamp, TextureWrap::Clamp});
    target->setAnchorPoint(Vec2(0, 0));

    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        target->setKeepMatrix(keep);
        target->beginWithClear(0, 0, 0, 1);
        upperRight->visit(*renderer, glm::mat4(1.0f), 0);
        target->end();
        drawFrame(target.get());
        // Rows from the top: the target occupies rows 16..31, columns 0..15.
        EXPECT_TRUE(colourNear(pixel(12, 20), keep ? kRed : kBlack));
        EXPECT_TRUE(colourNear(pixel(4, 28), kBlack));
    }
}

TEST_F(RenderTextureTest, EachClearReplacesTheWholeContent) {
    Ref<RenderTexture> target(RenderTexture::create(8, 8));
    Ref<LayerColor> left(square(kRed, Vec2(0, 0), 4));
    Ref<LayerColor> right(square(kRed, Vec2(4, 4), 4));
    target->beginWithClear(0, 0, 0, 1);
    left->visit(*renderer, glm::mat4(1.0f), 0);
    target->end();
    target->beginWithClear(0, 0, 0, 1);
    right->visit(*renderer, glm::mat4(1.0f), 0);
    target->end();

    target->setAnchorPoint(Vec2(0, 0));
    drawFrame(target.get());
    EXPECT_TRUE(colourNear(pixel(6, 25), kRed));   // upper-right of the target
    EXPECT_TRUE(colourNear(pixel(1, 30), kBlack));  // the first drawing is gone
}

TEST_F(RenderTextureTest, DrawsEveryNodeWhateverItsCameraMask) {
    Ref<RenderTexture> target(RenderTexture::create(8, 8));
    Ref<LayerColor> hidden(square(kRed, Vec2(0, 0), 8));
    hidden->setCameraMask(static_cast<uint16_t>(CameraFlag::User3));
    target->beginWithClear(0, 0, 0, 1);
    hidden->visit(*renderer, glm::mat4(1.0f), 0);
    target->end();
    target->setAnchorPoint(Vec2(0, 0));
    drawFrame(target.get());
    EXPECT_TRUE(colourNear(pixel(4, 28), kRed));
}

TEST(RenderTextureLifetime, ReleasesItsTargetOnceAndNeverIntoADeadRenderer) {
    auto owned = std::make_unique<NullBackend>();
    NullBackend* backend = owned.get();
    auto renderer = std::make_unique<Renderer>(std::move(owned));
    Director::getInstance().setRenderer(renderer.get());

    Ref<RenderTexture> target(RenderTexture::create(4, 4));
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(backend->getLiveTargetCount(), 0u);  // made when first drawn into
    target->begin();
    target->end();
    target->begin();
    target->end();
    EXPECT_EQ(backend->getLiveTargetCount(), 1u);
    target = nullptr;
    EXPECT_EQ(backend->getLiveTargetCount(), 0u);

    // A render texture that outlives its renderer forgets the target instead.
    target.reset(RenderTexture::create(4, 4));
    target->begin();
    target->end();
    Director::getInstance().reset();
    renderer.reset();
    target->begin();  // no renderer: nothing happens
    target->end();
    target = nullptr;
    AutoreleasePool::getInstance().drain();
}

}  // namespace
}  // namespace engine::test
