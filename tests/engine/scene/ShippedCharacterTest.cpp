// The character the build makes, read by the engine's loaders: the body and head load,
// the head hangs on HEAD_CONTAINER, and every animation of the game's table loads and
// moves only joints the body has.
#include <gtest/gtest.h>

#include "engine/core/FileUtils.h"
#include "engine/scene/Animation3D.h"
#include "engine/scene/Sprite3D.h"
#include "support/EngineFixture.h"

namespace engine::test {
namespace {

class ShippedCharacterTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
    }
};

TEST_F(ShippedCharacterTest, BodyHeadAndEveryAnimationLoadAndFitTogether) {
    Ref<Sprite3D> body(Sprite3D::create("3d/human/models/spy.c3b", "3d/human/textures/male_white.png"));
    ASSERT_TRUE(body);
    ASSERT_NE(body->getTexture(), nullptr);
    EXPECT_NE(body->getAttachNode("HEAD_CONTAINER"), nullptr);
    for (const ModelSkin& skin : body->getModelData()->getSkins()) EXPECT_LE(skin.joints.size(), kMaxMeshJoints);
    EXPECT_TRUE(Sprite3D::create("3d/human/models/head/h-exp3.c3b", "3d/human/textures/male_black.png"));

    for (const char* file : {"run", "idle_a", "walk", "m_death_A", "m_death_B", "m_death_C", "m_death_D"}) {
        const std::string path = std::string("3d/human/animations/") + file + ".c3b";
        SCOPED_TRACE(path);
        Animation3D* animation = Animation3D::create(path);
        ASSERT_NE(animation, nullptr);
        EXPECT_GT(animation->getDuration(), 0.1f);
        for (const Animation3D::Curve& curve : animation->getCurves()) {
            EXPECT_GE(body->findJoint(curve.nodeName), 0) << curve.nodeName;
        }
    }
}

}  // namespace
}  // namespace engine::test
