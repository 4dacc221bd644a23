// The collision debug node: nothing new without a running game, and the reference frame
// at the visible size's middle height otherwise.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "game/level/GameFixture.h"
#include "game/objects/TestDrawNode.h"

namespace {

class TestDrawNodeTest : public level_testing::GameFixture {};

TEST_F(TestDrawNodeTest, WithoutAGameItKeepsItsDrawing) {
    engine::Ref<TestDrawNode> node(TestDrawNode::createTestDrawNode());
    ASSERT_TRUE(node);
    node->drawLine(engine::Vec2(), engine::Vec2(1, 1), GameObject::kDebugColor);
    node->update(1.0f / 60.0f);
    EXPECT_EQ(node->getLineVertexCount(), 2u);
    EXPECT_EQ(node->getLineWidth(), 2.0f);
}

TEST_F(TestDrawNodeTest, DrawsTwoCirclesAndTheLineBetweenThemAndFollowsTheCamera) {
    view->setFrameSize(1280, 720);
    view->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::FixedHeight);
    writeLevel(1, {level_testing::BlockSpec(6)});
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    engine::Ref<TestDrawNode> node(TestDrawNode::createTestDrawNode());
    node->update(1.0f / 60.0f);
    EXPECT_EQ(node->getLineVertexCount(), 2u * 2u * TestDrawNode::kReferenceSegments + 2u);
    EXPECT_EQ(node->getPositionY(), game->getCameraPosition().y);
    EXPECT_EQ(node->getScaleX(), game->getCameraScale());
    // The last line drawn is the one between the circles' rims.
    const engine::Vec2 from = node->convertToWorldSpace(engine::Vec2(50, 360));
    EXPECT_EQ(from.y, node->convertToWorldSpace(engine::Vec2(1230, 360)).y);
}

}  // namespace
