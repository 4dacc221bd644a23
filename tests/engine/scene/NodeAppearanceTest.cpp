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

class NodeAppearance : public enginetest::SceneTest {};

TEST_F(NodeAppearance, DisplayedColourAndOpacityFollowTheCascadeFlags) {
    struct Case {
        bool cascadeColor;
        bool cascadeOpacity;
        Color3B expectedColor;
        uint8_t expectedOpacity;
    };
    // The parent is (128, 255, 0) at opacity 128. With cascading, each channel is parent · child /
    // 255: 255 · 128 / 255 = 128 for red and green, 0 for blue, and 128 · 128 / 255 = 64.25, kept
    // as 64, for opacity. Without it the child shows its own values.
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
        parent->addChild(child);
        EXPECT_EQ(child->getDisplayedColor(), c.expectedColor) << c.cascadeColor;
        EXPECT_EQ(child->getDisplayedOpacity(), c.expectedOpacity) << c.cascadeOpacity;
        // Cascading changes only the displayed values. The node's own colour and opacity have to
        // survive, since later updates are worked out from them.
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

    // Zero is the hard case: if the displayed value were scaled from the previous displayed one,
    // the leaf could never come back from 0. It has to be worked out again from the leaf's own
    // 255.
    root->setOpacity(0);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    root->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);

    // `mid` does not cascade colour, so the tint stops at it.
    root->setColor(Color3B(10, 20, 30));
    // The middle node is itself tinted, because its parent cascades. The flag on a node governs
    // what its children receive, not what it receives.
    EXPECT_EQ(mid->getDisplayedColor(), Color3B(10, 20, 30));
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(NodeAppearance, TurningCascadeOffGivesChildrenTheirOwnValuesBack) {
    Ref<Node> parent(Node::create());
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(100);
    Node* child = Node::create();
    parent->addChild(child);
    ASSERT_EQ(child->getDisplayedOpacity(), 100);
    // Switching the flag must update the children at once, without another setOpacity call. The
    // child's own opacity is 255, so it shows 255 when off and 255 · 100 / 255 = 100 when on
    // again.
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
    // The Ref keeps the child alive between the two parents, when no tree holds it.
    Ref<Node> child(Node::create());
    tinting->addChild(child.get());
    ASSERT_EQ(child->getDisplayedColor(), Color3B::BLACK);
    child->removeFromParentAndCleanup(false);
    // The displayed colour is checked only after joining the new parent, which is where the old
    // black tint has to be replaced by the child's own white.
    plain->addChild(child.get());
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(NodeAppearance, SpriteDrawsItsDisplayedColourPremultiplied) {
    Ref<Node> parent(Node::create());
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Sprite* sprite = Sprite::createWithTexture(makeTexture(2, 2));
    sprite->setColor(Color3B(255, 100, 0));
    parent->addChild(sprite);
    RecordingRenderer rr;
    drawTree(rr, parent.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    // The opacity comes from the parent and the colour from the sprite. Alpha 128 scales red 255
    // to 128 and green 100 to 50.2, stored as 50, so the vertices carry both already multiplied.
    for (const Vertex& v : rr.backend->draws[0].vertices) {
        EXPECT_EQ(v.r, 128);
        EXPECT_EQ(v.g, 50);
        EXPECT_EQ(v.b, 0);
        EXPECT_EQ(v.a, 128);
    }
}

TEST_F(NodeAppearance, CameraMaskCanRecurseOrNot) {
    Ref<Node> root(Node::create());
    Node* child = Node::create();
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    root->addChild(child);

    // By default the mask is written to the whole subtree as it stands at the call, so the
    // children have to be attached first. Passing false below changes the root alone, and the
    // child keeps 8.
    root->setCameraMask(8);
    EXPECT_EQ(child->getCameraMask(), 8);
    EXPECT_EQ(grandchild->getCameraMask(), 8);

    root->setCameraMask(2, false);
    EXPECT_EQ(root->getCameraMask(), 2);
    EXPECT_EQ(child->getCameraMask(), 8);
}

TEST_F(NodeAppearance, OnlyNodesWithThePassFlagInTheirMaskDraw) {
    Texture2D* tex = makeTexture(2, 2);
    Ref<Sprite> root(Sprite::createWithTexture(tex));
    // The red values 1 and 2 serve as tags that show which sprite a recorded quad came from. Both
    // sprites are opaque, so premultiplying leaves these small numbers intact.
    root->setColor(Color3B(1, 0, 0));
    Sprite* child = Sprite::createWithTexture(tex);
    child->setColor(Color3B(2, 0, 0));
    root->addChild(child);
    // The parent is left out of the default pass but its default-masked child still draws.
    root->setCameraMask(static_cast<uint16_t>(CameraFlag::User3) | 16, false);

    RecordingRenderer defaultPass;
    drawTree(defaultPass, root.get(), static_cast<uint16_t>(CameraFlag::Default));
    EXPECT_EQ(drawnQuadTags(*defaultPass.backend), (std::vector<int>{2}));

    // The same tree drawn for the other flag gives the opposite result: the root draws and its
    // child does not. A node's mask decides for that node only, and skipping it does not skip its
    // children.
    RecordingRenderer userPass;
    drawTree(userPass, root.get(), static_cast<uint16_t>(CameraFlag::User3));
    EXPECT_EQ(drawnQuadTags(*userPass.backend), (std::vector<int>{1}));
}

}  // namespace
