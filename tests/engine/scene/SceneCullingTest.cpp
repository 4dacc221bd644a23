// Drawing a scene through its cameras: nodes wholly outside a camera's view are culled
// by that camera's pass only, render textures cull against their own view, and a
// scrolling track of many blocks of tiles in several textures draws one call per
// texture, with the picture of drawing every tile in order.
#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/GLView.h"
#include "engine/core/Ref.h"
#include "engine/render/SoftwareCompositor.h"
#include "engine/scene/Camera.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::drawnQuadTags;
using enginetest::makeTexture;
using enginetest::RecordingRenderer;

namespace {

constexpr float kWidth = 200.0f;  // design size of the window
constexpr float kHeight = 100.0f;

class SceneCullingTest : public enginetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GLView* view = GLView::create("test");
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::ShowAll);
        Director::getInstance().setOpenGLView(view);
        texture.reset(makeTexture(4, 4));
    }

    void render(Scene* scene) {
        rr.renderer->beginFrame(int(kWidth), int(kHeight), Color4F{});
        scene->render(*rr.renderer);
        rr.renderer->endFrame();
    }

    // A 4 × 4 sprite centred on `position`, tagged by its red channel.
    Sprite* tagged(Node* parent, uint8_t tag, Vec2 position, uint16_t mask = 1) {
        Sprite* s = Sprite::createWithTexture(texture.get());
        s->setColor(Color3B(tag, 0, 0));
        s->setPosition(position);
        s->setCameraMask(mask);
        parent->addChild(s);
        return s;
    }

    Ref<Texture2D> texture;
    RecordingRenderer rr;
};

TEST_F(SceneCullingTest, EachCameraCullsWhatLiesWhollyOutsideItsOwnView) {
    Ref<Scene> scene(Scene::create());
    const uint16_t both = static_cast<uint16_t>(CameraFlag::Default) | static_cast<uint16_t>(CameraFlag::User1);
    tagged(scene.get(), 1, {100, 50}, both);
    tagged(scene.get(), 2, {-1, 50}, both);   // spans -3..1: partly in the default view
    tagged(scene.get(), 3, {-3, 50}, both);   // spans -5..-1: outside both views
    tagged(scene.get(), 4, {260, 50}, both);  // in the moved camera's view only
    tagged(scene.get(), 5, {500, 50}, both);  // beyond both
    // Placed through a turned parent: culling looks at where a sprite ends up.
    Node* turned = Node::create();
    turned->setPosition(100, 50);
    turned->setRotation(180.0f);
    turned->setCameraMask(both);
    scene->addChild(turned);
    tagged(turned, 6, {60, 0}, both);    // at (40, 50)
    tagged(turned, 7, {-150, 0}, both);  // at (250, 50)
    Camera* moved = Camera::create();
    moved->setCameraFlag(CameraFlag::User1);
    moved->setDepth(1);
    moved->setPosition(240, 0);  // shows 240..440 × 0..100
    scene->addChild(moved);

    render(scene.get());
    EXPECT_EQ(drawnQuadTags(*rr.backend), (std::vector<int>{1, 2, 6, 4, 7}));
    EXPECT_EQ(rr.renderer->getLastFrameStats().culledCommands, 4u + 5u);
}

TEST_F(SceneCullingTest, RenderTexturePassesCullAgainstTheirOwnView) {
    Director::getInstance().setRenderer(rr.renderer.get());
    Ref<RenderTexture> target(RenderTexture::create(128, 128));
    ASSERT_TRUE(target);
    Ref<Node> before(Node::create());
    tagged(before.get(), 1, {10, 10});
    Ref<Node> inside(Node::create());
    tagged(inside.get(), 2, {100, 100});  // off the window's 0..64 view, inside the target's 0..128
    tagged(inside.get(), 3, {200, 200});  // outside both
    Ref<Node> after(Node::create());
    tagged(after.get(), 4, {100, 100});  // the window's view again: culled
    tagged(after.get(), 5, {20, 20});

    Renderer& r = *rr.renderer;
    r.beginFrame(64, 64, Color4F{});
    r.beginPass(glm::ortho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 1.0f), 1);
    before->visit(r, glm::mat4(1.0f), 0);
    target->begin();
    inside->visit(r, glm::mat4(1.0f), 0);
    target->end();
    after->visit(r, glm::mat4(1.0f), 0);
    r.endPass();
    r.endFrame();

    EXPECT_EQ(drawnQuadTags(*rr.backend), (std::vector<int>{1, 2, 5}));
    ASSERT_EQ(rr.backend->draws.size(), 3u) << "the target's pass is a barrier: quad 5 may not join quad 1";
    EXPECT_EQ(rr.backend->draws[0].target, 0u);
    EXPECT_NE(rr.backend->draws[1].target, 0u);
    EXPECT_EQ(rr.backend->draws[2].target, 0u);
    EXPECT_EQ(rr.renderer->getLastFrameStats().culledCommands, 2u);
}

TEST_F(SceneCullingTest, TrackOfTiledBlocksDrawsOneCallPerTileTexture) {
    // Like the game's track: blocks of six overlapping tiles in six textures, placed edge
    // to edge from well behind the view to far ahead of it, scrolled a little each frame.
    constexpr int kBlocks = 40;
    constexpr int kTiles = 6;
    constexpr float kBlockWidth = 60.0f;
    std::array<Ref<Texture2D>, kTiles> tiles;
    for (auto& t : tiles) t.reset(makeTexture(4, 4));
    // Tile rectangles in a block (x0, y0, x1, y1), later ones over earlier ones.
    const float rects[kTiles][4] = {{4, 0, 56, 36},  {4, 30, 56, 40}, {0, 30, 8, 40},
                                    {0, 0, 8, 34},   {52, 30, 60, 40}, {52, 0, 60, 34}};
    Ref<Scene> scene(Scene::create());
    Node* track = Node::create();
    scene->addChild(track);
    for (int block = 0; block < kBlocks; ++block) {
        Node* b = Node::create();
        b->setPosition(float(block) * kBlockWidth - 3.0f * kWidth, float(block % 3) * 10.0f);
        for (int tile = 0; tile < kTiles; ++tile) {
            Sprite* s = Sprite::createWithTexture(tiles[std::size_t(tile)].get());
            const float* rc = rects[tile];
            s->setAnchorPoint(Vec2(0, 0));
            s->setPosition(rc[0], rc[1]);
            s->setScale((rc[2] - rc[0]) / 4.0f, (rc[3] - rc[1]) / 4.0f);
            // Tagged block by block and tile by tile: the key of its place in drawing order.
            // Opaque, so that wherever two tiles overlap the picture shows which came last.
            s->setColor(Color3B(uint8_t(block), uint8_t(tile * 40), 0));
            b->addChild(s);
        }
        track->addChild(b);
    }

    struct Case {
        float scroll;  // track moved left by, design units
        uint32_t draws;
    };
    const Case cases[] = {
        {0.0f, 6},    // a block starts on the left edge; the one before only touches it
        {17.5f, 6},   // the first block in view shows its middle, top and right tiles
        {181.0f, 6},  // the first block in view is whole but for a unit
        // Only the first block's two rightmost tiles show: they take the first two batches,
        // and the next block's right tiles, which overlap its own middle and top, cannot
        // go back before those; from then on every block joins the eight.
        {58.0f, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        track->setPositionX(-c.scroll);
        rr.backend->draws.clear();
        render(scene.get());
        EXPECT_EQ(rr.renderer->getLastFrameStats().drawCalls, c.draws);
        EXPECT_GT(rr.renderer->getLastFrameStats().culledCommands, uint32_t(kBlocks * kTiles * 3 / 4));

        // The picture as drawn against the picture of the same quads put back in tree order.
        struct Drawn {
            int key;
            const enginetest::RecordedDraw* draw;
            std::size_t first;
        };
        std::vector<Drawn> quads;
        enginetest::SoftwareCompositor drawn{int(kWidth), int(kHeight)};
        for (const auto& d : rr.backend->draws) {
            drawn.drawTriangles(d.vertices.data(), d.indices.data(), d.indices.size(), d.viewProjection, d.texture);
            for (std::size_t i = 0; i < d.vertices.size(); i += 4) {
                const Vertex& v = d.vertices[i];
                quads.push_back({v.r * kTiles + v.g / 40, &d, i});
            }
        }
        std::sort(quads.begin(), quads.end(), [](const Drawn& a, const Drawn& b) { return a.key < b.key; });
        enginetest::SoftwareCompositor inOrder{int(kWidth), int(kHeight)};
        static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
        for (const Drawn& q : quads) {
            inOrder.drawTriangles(q.draw->vertices.data() + q.first, kQuad, 6, q.draw->viewProjection,
                                  q.draw->texture);
        }
        EXPECT_EQ(drawn.getPixels(), inOrder.getPixels());
        EXPECT_EQ(drawn.coveredPixels(), std::size_t(kWidth) * 40u) << "every column shows 40 rows of a block";
    }
}

}  // namespace
