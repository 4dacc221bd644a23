// The outline shader on the GPU: a node drawn through the outline sprite gains a dark rim
// around its silhouette, its own pixels stay as they were, and the rest stays clear.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/GLView.h"
#include "engine/core/Ref.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/ui/Outline3D.h"
#include "render/SceneGl.h"

namespace engine::test {
namespace {

class Outline3DGlTest : public SceneGlTest {
protected:
    void SetUp() override {
        frameWidth = 64;
        frameHeight = 64;
        SceneGlTest::SetUp();
        if (IsSkipped()) return;
        std::filesystem::create_directories(root / "Shaders/2d");
        std::filesystem::copy_file(PEBBLE_RESOURCE_DIR "/Shaders/2d/mq_outline.fsh", root / "Shaders/2d/mq_outline.fsh");
        GLView* view = GLView::create("test");
        view->setFrameSize(64, 64);
        view->setDesignResolutionSize(64, 64, ResolutionPolicy::ShowAll);
        Director::getInstance().setOpenGLView(view);
        Director::getInstance().runWithScene(Scene::create());
    }
};

TEST_F(Outline3DGlTest, ANodeGainsADarkRimAroundItsSilhouette) {
    Ref<Outline3D> outline(Outline3D::createOutline3D());
    ASSERT_TRUE(outline);
    // A white square over design units 24..40 both ways; the frame is cleared to blue.
    Ref<LayerColor> model(LayerColor::create(Color4B(255, 255, 255, 255), 16, 16));
    model->setPosition(24, 24);
    outline->drawWith(model.get());
    drawFrame(outline.get(), {0, 0, 1, 1});

    EXPECT_TRUE(colourNear(pixel(32, 32), Color4B(255, 255, 255, 255)));  // the model itself
    for (const auto& [x, y] : {std::pair{41, 32}, std::pair{22, 32}, std::pair{32, 41}, std::pair{32, 22}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const Color4B rim = pixel(x, y);
        EXPECT_LT(rim.b, 120);  // dark, not the blue behind
        EXPECT_LT(rim.r, 80);
    }
    EXPECT_TRUE(colourNear(pixel(50, 32), Color4B(0, 0, 255, 255)));  // well away: clear
    EXPECT_TRUE(colourNear(pixel(4, 4), Color4B(0, 0, 255, 255)));
}

}  // namespace
}  // namespace engine::test
