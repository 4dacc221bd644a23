// Global z-order: a node's own drawing moves across the whole tree within a camera pass,
// lower first, ties in tree order; 0 everywhere leaves the tree's order.
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::drawnQuadTags;
using enginetest::makeTexture;
using enginetest::RecordingRenderer;

namespace {

class NodeGlobalZ : public enginetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        texture.reset(makeTexture(4, 4));
        // root ─ a(1) ─ a1(2)
        //      └ b(3) ─ b1(4)
        root.reset(Node::create());
        a = tagged(root.get(), 1);
        a1 = tagged(a, 2);
        b = tagged(root.get(), 3);
        b1 = tagged(b, 4);
    }
    void TearDown() override {
        root.reset();
        texture.reset();
        SceneTest::TearDown();
    }

    Sprite* tagged(Node* parent, uint8_t tag) {
        Sprite* s = Sprite::createWithTexture(texture.get());
        s->setColor(Color3B(tag, 0, 0));
        parent->addChild(s);
        return s;
    }

    std::vector<int> drawOrder() {
        RecordingRenderer rr;
        enginetest::drawTree(rr, root.get());
        return drawnQuadTags(*rr.backend);
    }

    Ref<Texture2D> texture;
    Ref<Node> root;
    Sprite* a = nullptr;
    Sprite* a1 = nullptr;
    Sprite* b = nullptr;
    Sprite* b1 = nullptr;
};

TEST_F(NodeGlobalZ, LowerGlobalZDrawsFirstAcrossTheTreeAndTiesKeepTreeOrder) {
    EXPECT_EQ(drawOrder(), (std::vector<int>{1, 2, 3, 4}));

    b1->setGlobalZOrder(-1000.0f);  // below everything, though deepest in the tree
    EXPECT_EQ(drawOrder(), (std::vector<int>{4, 1, 2, 3}));

    a->setGlobalZOrder(2.0f);  // only a's own drawing moves; its child stays
    EXPECT_EQ(drawOrder(), (std::vector<int>{4, 2, 3, 1}));

    a1->setGlobalZOrder(-1000.0f);  // a tie with b1: tree order
    EXPECT_EQ(drawOrder(), (std::vector<int>{2, 4, 3, 1}));

    for (Sprite* s : {a, a1, b, b1}) s->setGlobalZOrder(0.0f);
    EXPECT_EQ(drawOrder(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(NodeGlobalZ, NodesCountThemselvesOutWhenBackAtZeroOrDestroyed) {
    const int before = Renderer::globalZNodeCount();
    a->setGlobalZOrder(-1.0f);
    a->setGlobalZOrder(-2.0f);
    b->setGlobalZOrder(3.0f);
    EXPECT_EQ(Renderer::globalZNodeCount(), before + 2);
    a->setGlobalZOrder(0.0f);
    EXPECT_EQ(Renderer::globalZNodeCount(), before + 1);
    root.reset();  // b goes with the tree
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(Renderer::globalZNodeCount(), before);
}

TEST_F(NodeGlobalZ, NotANumberCountsAsZero) {
    a->setGlobalZOrder(std::nanf(""));
    EXPECT_EQ(a->getGlobalZOrder(), 0.0f);
    EXPECT_EQ(drawOrder(), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
