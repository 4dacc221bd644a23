// Scenes draw one pass per camera, lowest depth first; cameras filter by mask and carry
// their own view-projection.
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec4.hpp>

#include "engine/app/GLView.h"
#include "engine/core/Ref.h"
#include "engine/render/null/NullBackend.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using enginetest::drawnQuadTags;
using enginetest::makeTexture;
using enginetest::RecordingRenderer;

namespace {

// Renders small scenes through a recording renderer and checks which quads each camera's pass
// drew, in what order and with what matrix. The fixture installs an 800 by 400 view and a shared
// texture. Most tests then fill a scene with tagged(), add cameras, call render() once and read
// the recorded draws. The last one lets the Director drive the frame instead, with a renderer of
// its own.
class SceneCamera : public enginetest::SceneTest {
protected:
    void SetUp() override {
        // The base resets the Director, so it has to run before the view is installed.
        SceneTest::SetUp();
        GLView* view = GLView::create("test");
        // Frame and design size are equal, so ShowAll scales by 1 and leaves no borders.
        view->setFrameSize(800, 400);
        view->setDesignResolutionSize(800, 400, ResolutionPolicy::ShowAll);
        Director::getInstance().setOpenGLView(view);
        // makeTexture returns an autoreleased object; the Ref keeps it alive for the sprites of
        // the whole test.
        texture.reset(makeTexture(4, 4));
    }

    void render(RecordingRenderer& rr, Scene* scene) {
        rr.renderer->beginFrame(800, 400, Color4F{});
        scene->render(*rr.renderer);
        rr.renderer->endFrame();
    }

    // The tag travels in the red channel, where drawnQuadTags reads it back. The sprite stays at
    // the origin unless the caller moves it; centred there it spans -2..2, so the default camera
    // still sees part of it.
    Sprite* tagged(Scene* scene, uint8_t tag, uint16_t mask) {
        Sprite* s = Sprite::createWithTexture(texture.get());
        s->setColor(Color3B(tag, 0, 0));
        s->setCameraMask(mask);
        scene->addChild(s);
        return s;
    }

    Ref<Texture2D> texture;
};

Vec2 clip(const glm::mat4& viewProjection, Vec2 world) {
    // A point on the z = 0 plane; dividing by w keeps the result right for a perspective matrix
    // too.
    const glm::vec4 p = viewProjection * glm::vec4(world.x, world.y, 0, 1);
    return {p.x / p.w, p.y / p.w};
}

TEST_F(SceneCamera, SceneCoversTheDesignSize) {
    Ref<Scene> scene(Scene::create());
    EXPECT_EQ(scene->getContentSize(), Size(800, 400));
    // With the anchor ignored, position (0, 0) puts the scene's corner at the origin; honouring
    // the 0.5 anchor would shift it by (-400, -200).
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(SceneCamera, DefaultCameraMapsTheDesignAreaToClipSpace) {
    Ref<Scene> scene(Scene::create());
    // The matrix is read from a recorded draw, so something visible has to be drawn.
    tagged(scene.get(), 1, 1);
    RecordingRenderer rr;
    render(rr, scene.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    const glm::mat4& vp = rr.backend->draws[0].viewProjection;
    const Vec2 bottomLeft = clip(vp, {0, 0});
    const Vec2 topRight = clip(vp, {800, 400});
    EXPECT_NEAR(bottomLeft.x, -1.0f, 1e-5f);
    EXPECT_NEAR(bottomLeft.y, -1.0f, 1e-5f);
    EXPECT_NEAR(topRight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(topRight.y, 1.0f, 1e-5f);
}

TEST_F(SceneCamera, PassesRunFromTheLowestDepthUp) {
    Ref<Scene> scene(Scene::create());
    // Added in an order that differs from the depths.
    tagged(scene.get(), 10, static_cast<uint16_t>(CameraFlag::Default));
    tagged(scene.get(), 20, static_cast<uint16_t>(CameraFlag::User1));
    tagged(scene.get(), 30, static_cast<uint16_t>(CameraFlag::User3));
    Camera* front = Camera::create();
    front->setCameraFlag(CameraFlag::User1);
    front->setDepth(5);
    scene->addChild(front);
    Camera* background = Camera::create();
    background->setCameraFlag(CameraFlag::User3);
    background->setDepth(-100);
    scene->addChild(background);

    RecordingRenderer rr;
    render(rr, scene.get());
    // 30 comes from depth -100, 10 from the scene's own camera, whose depth lies between the two,
    // and 20 from depth 5.
    EXPECT_EQ(drawnQuadTags(*rr.backend), (std::vector<int>{30, 10, 20}));
    // The three quads share a texture, so a batch carried over from one pass to the next would
    // lower this count.
    EXPECT_EQ(rr.renderer->getLastFrameStats().drawCalls, 3u) << "one flush per pass";
}

TEST_F(SceneCamera, NodeInSeveralMasksIsDrawnByEachOfThoseCameras) {
    Ref<Scene> scene(Scene::create());
    tagged(scene.get(), 7, static_cast<uint16_t>(CameraFlag::Default) | static_cast<uint16_t>(CameraFlag::User2));
    Camera* second = Camera::create();
    second->setCameraFlag(CameraFlag::User2);
    scene->addChild(second);
    Camera* unrelated = Camera::create();
    unrelated->setCameraFlag(CameraFlag::User8);
    scene->addChild(unrelated);
    RecordingRenderer rr;
    render(rr, scene.get());
    // One quad from the default camera and one from User2; the User8 camera matches no node and
    // adds nothing.
    EXPECT_EQ(drawnQuadTags(*rr.backend), (std::vector<int>{7, 7}));
}

TEST_F(SceneCamera, CameraViewIsTheInverseOfItsPlacement) {
    Ref<Scene> scene(Scene::create());
    // Inside the moved camera's view, or it would be culled.
    tagged(scene.get(), 1, static_cast<uint16_t>(CameraFlag::User1))->setPosition(110, 60);
    Camera* moved = Camera::create();
    moved->setCameraFlag(CameraFlag::User1);
    moved->setPosition(100, 50);
    scene->addChild(moved);
    RecordingRenderer rr;
    render(rr, scene.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    // The camera's position becomes the lower-left corner of its view, so (100, 50) lands on (-1,
    // -1). The single draw is the moved camera's, since the sprite's mask leaves out the default
    // one.
    const Vec2 corner = clip(rr.backend->draws[0].viewProjection, {100, 50});
    EXPECT_NEAR(corner.x, -1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-5f);
}

TEST_F(SceneCamera, CamerasAreNotDrawnAndOnlyDirectChildrenCount) {
    Ref<Scene> scene(Scene::create());
    Node* holder = Node::create();
    Camera* nested = Camera::create();
    nested->setCameraFlag(CameraFlag::User4);
    holder->addChild(nested);
    scene->addChild(holder);
    // Only the nested camera matches this mask, so a draw would mean that a grandchild of the
    // scene had been given a pass.
    tagged(scene.get(), 9, static_cast<uint16_t>(CameraFlag::User4));
    RecordingRenderer rr;
    render(rr, scene.get());
    EXPECT_TRUE(rr.backend->draws.empty());
}

TEST_F(SceneCamera, DirectorFrameDrawsTheRunningScene) {
    auto owned = std::make_unique<NullBackend>();
    // Taken before the move: the renderer owns the backend from then on, and this pointer stays
    // valid as long as the renderer lives.
    NullBackend* backend = owned.get();
    Renderer renderer(std::move(owned));
    Director::getInstance().setRenderer(&renderer);
    Scene* scene = Scene::create();
    tagged(scene, 1, 1);
    tagged(scene, 2, 1);
    Director::getInstance().runWithScene(scene);
    Director::getInstance().stepFrame(1.0f / 60.0f);
    EXPECT_EQ(backend->getFrameCount(), 1u);
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 1u);
    // Two sprites of four vertices with the same texture merge into one call.
    EXPECT_EQ(renderer.getLastFrameStats().vertices, 8u);
    // The Director holds the address of the local renderer, so it must be reset before this scope
    // ends; TearDown would come too late.
    Director::getInstance().reset();
}

}  // namespace
