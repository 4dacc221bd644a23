// Colour and opacity cascading, and camera masks.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::drawnQuadTags;
using enginetest::drawTree;
using enginetest::makeTexture;
using enginetest::RecordingRenderer;

namespace {

// Builds small node trees and checks what a parent passes down: displayed colour and opacity,
// which multiply a node's own value by its parent's displayed one while the parent's cascade flag
// is on, and the camera mask that decides in which passes a node draws. The drawing tests run a
// tree through a RecordingRenderer and read back what reached the backend, so they see the values
// after colour has been multiplied by opacity.
class NodeAppearance : public enginetest::SceneTest {};

TEST_F(NodeAppearance, DisplayedColourAndOpacityFollowTheCascadeFlags) {
    struct Case {
        bool cascadeColor;
        bool cascadeOpacity;
        Color3B expectedColor;
        uint8_t expectedOpacity;
    };
    // With colour cascading, red is 255 * 128 / 255 = 128, green 128 * 255 / 255 = 128 and blue
    // 255 * 0 / 255 = 0. With opacity cascading, 128 * 128 / 255 = 64.25 gives 64.
    const Case cases[] = {
        {true, true, Color3B(128, 128, 0), 64},
        {false, true, Color3B(255, 128, 255), 64},
        {true, false, Color3B(128, 128, 0), 128},
        {false, false, Color3B(255, 128, 255), 128},
    };
    for (const Case& c : cases) {
        Ref<Node> parent(Node::create());
        parent->setCascadeColorEnabled(c.cascadeColor);
        parent->setCascadeOpacityEnabled(c.cascadeOpacity);
        parent->setColor(Color3B(128, 255, 0));
        parent->setOpacity(128);
        Node* child = Node::create();
        child->setColor(Color3B(255, 128, 255));
        child->setOpacity(128);
        // Both nodes have their values before they are joined, so addChild itself must bring the
        // child's displayed values up to date.
        parent->addChild(child);
        EXPECT_EQ(child->getDisplayedColor(), c.expectedColor) << c.cascadeColor;
        EXPECT_EQ(child->getDisplayedOpacity(), c.expectedOpacity) << c.cascadeOpacity;
        EXPECT_EQ(child->getColor(), Color3B(255, 128, 255)) << "the real colour is kept";
        EXPECT_EQ(child->getOpacity(), 128);
    }
}

TEST_F(NodeAppearance, ParentChangesReachDescendantsWhileCascading) {
    Ref<Node> root(Node::create());
    root->setCascadeOpacityEnabled(true);
    root->setCascadeColorEnabled(true);
    Node* mid = Node::create();
    mid->setCascadeOpacityEnabled(true);
    Node* leaf = Node::create();
    mid->addChild(leaf);
    root->addChild(mid);

    root->setOpacity(0);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    // Going back from 0 works only because displayed values are worked out afresh from each node's
    // own opacity; scaling the old displayed 0 would stay at 0.
    root->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);

    // `mid` does not cascade colour, so the tint stops at it.
    root->setColor(Color3B(10, 20, 30));
    // The parent's flag decides: root cascades colour, so mid is tinted although its own colour
    // flag is off.
    EXPECT_EQ(mid->getDisplayedColor(), Color3B(10, 20, 30));
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(NodeAppearance, TurningCascadeOffGivesChildrenTheirOwnValuesBack) {
    Ref<Node> parent(Node::create());
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(100);
    Node* child = Node::create();
    parent->addChild(child);
    // The child keeps its own opacity of 255, so it shows 255 * 100 / 255 = 100 while the flag is
    // on and 255 once it is off.
    ASSERT_EQ(child->getDisplayedOpacity(), 100);
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 100);
}

TEST_F(NodeAppearance, ChildLeavingACascadingParentForAPlainOneLosesTheTint) {
    Ref<Node> tinting(Node::create());
    tinting->setCascadeColorEnabled(true);
    tinting->setColor(Color3B(0, 0, 0));
    Ref<Node> plain(Node::create());
    // Held by a Ref because between leaving one parent and joining the other no parent owns it.
    Ref<Node> child(Node::create());
    tinting->addChild(child.get());
    ASSERT_EQ(child->getDisplayedColor(), Color3B::BLACK);
    child->removeFromParentAndCleanup(false);
    plain->addChild(child.get());
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
}

// Colour × opacity / 255 is rounded to the nearest value, on every channel: truncating
// would darken (3 at 128 gives 1.51, drawn as 2; 251 at 128 gives 125.99, drawn as 126).
TEST_F(NodeAppearance, SpriteDrawsItsDisplayedColourPremultipliedAndRounded) {
    struct Case {
        Color3B colour;
        uint8_t opacity;
        Color3B drawn;
    };
    // Low opacities show the rounding best: 128 at 1 gives 0.502, drawn as 1, while 1 at 127 gives
    // 0.498, drawn as 0.
    const Case cases[] = {
        {{3, 251, 255}, 128, {2, 126, 128}},
        {{251, 3, 100}, 128, {126, 2, 50}},
        {{100, 255, 3}, 128, {50, 128, 2}},
        {{1, 1, 200}, 128, {1, 1, 100}},
        {{1, 200, 2}, 127, {0, 100, 1}},
        {{200, 128, 255}, 1, {1, 1, 1}},
        {{127, 0, 255}, 255, {127, 0, 255}},
        {{255, 255, 255}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b)
                                        << " at " << int(c.opacity));
        Ref<Node> parent(Node::create());
        parent->setCascadeOpacityEnabled(true);
        // The opacity is set on the parent and the sprite's own stays at 255, so the vertices can
        // only get it through the cascade.
        parent->setOpacity(c.opacity);
        Sprite* sprite = Sprite::createWithTexture(makeTexture(2, 2));
        sprite->setColor(c.colour);
        parent->addChild(sprite);
        RecordingRenderer rr;
        drawTree(rr, parent.get());
        if (c.opacity == 0) {
            // Nothing to see: drawn or not, it must not show.
            for (const auto& draw : rr.backend->draws) {
                for (const Vertex& v : draw.vertices) EXPECT_EQ(v.a, 0);
            }
            // Leaves before the assertion below, which demands exactly one draw; a renderer may
            // skip an invisible sprite altogether.
            continue;
        }
        ASSERT_EQ(rr.backend->draws.size(), 1u);
        for (const Vertex& v : rr.backend->draws[0].vertices) {
            EXPECT_EQ(v.r, c.drawn.r);
            EXPECT_EQ(v.g, c.drawn.g);
            EXPECT_EQ(v.b, c.drawn.b);
            EXPECT_EQ(v.a, c.opacity);
        }
    }
}

TEST_F(NodeAppearance, CameraMaskCanRecurseOrNot) {
    Ref<Node> root(Node::create());
    Node* child = Node::create();
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    root->addChild(child);

    root->setCameraMask(8);
    EXPECT_EQ(child->getCameraMask(), 8);
    EXPECT_EQ(grandchild->getCameraMask(), 8);

    // Passing false changes root alone, so the child keeps the 8 it got from the recursive call
    // above.
    root->setCameraMask(2, false);
    EXPECT_EQ(root->getCameraMask(), 2);
    EXPECT_EQ(child->getCameraMask(), 8);
}

TEST_F(NodeAppearance, OnlyNodesWithThePassFlagInTheirMaskDraw) {
    Texture2D* tex = makeTexture(2, 2);
    Ref<Sprite> root(Sprite::createWithTexture(tex));
    // Red 1 for the parent and red 2 for the child tell the quads apart in the expected lists
    // below. Full opacity leaves these values unchanged by premultiplying.
    root->setColor(Color3B(1, 0, 0));
    Sprite* child = Sprite::createWithTexture(tex);
    child->setColor(Color3B(2, 0, 0));
    root->addChild(child);
    // The parent is left out of the default pass but its default-masked child still draws.
    root->setCameraMask(static_cast<uint16_t>(CameraFlag::User3) | 16, false);

    RecordingRenderer defaultPass;
    drawTree(defaultPass, root.get(), static_cast<uint16_t>(CameraFlag::Default));
    EXPECT_EQ(drawnQuadTags(*defaultPass.backend), (std::vector<int>{2}));

    RecordingRenderer userPass;
    drawTree(userPass, root.get(), static_cast<uint16_t>(CameraFlag::User3));
    // The passes mirror each other: the child was left with its default mask, so it is missing
    // here, and a parent that does draw does not bring its child along.
    EXPECT_EQ(drawnQuadTags(*userPass.backend), (std::vector<int>{1}));
}

}  // namespace
