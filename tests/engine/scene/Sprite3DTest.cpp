// Model nodes: creation from a file, joints by name, attachment nodes that follow their
// joint, the joint palette against a pose worked out by hand, textures that are let go,
// the depth clears of the force-2D queue, and what the tree dump shows.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/actions/Animate3D.h"
#include "engine/actions/RepeatActions.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullBackend.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite3D.h"
#include "support/EngineFixture.h"
#include "support/GlbBuilder.h"

namespace engine::test {
namespace {

// Builds a small jointed figure, writes it as a resource and makes model nodes from it, so the
// expected numbers can be worked out by hand. Poses go in by joint index, and come back either as
// the world place of a node hung on a joint or as palette matrices. The drawing tests put the
// model in a running scene, step a frame and read what the null backend recorded. The model and
// animation caches outlive a single test, so the fixture empties them on both sides of each one.
constexpr const char* kFigure = "3d/figure.c3b";

class Sprite3DTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The caches are emptied before the figure is written, so that a model loaded under this
        // path comes from this test's file and not from an earlier one. The base SetUp has to run
        // first, since the resource is written through the fixture.
        ModelData::clearCache();
        Animation3D::clearCache();
        writeResource(kFigure, twoJointFigure().glb());
    }
    void TearDown() override {
        // Cached models and animations go before the base fixture is torn down, so nothing loaded
        // here reaches the next test.
        ModelData::clearCache();
        Animation3D::clearCache();
        EngineFixture::TearDown();
    }

    // The cast is unchecked and holds only while the fixture builds its renderer on a NullBackend.
    NullBackend& backend() { return static_cast<NullBackend&>(renderer->getBackend()); }

    // A running scene holding `node`.
    Scene* runScene(Node* node) {
        Scene* scene = Scene::create();
        scene->addChild(node);
        Director::getInstance().runWithScene(scene);
        return scene;
    }
};

// Compares with a tolerance, since a quarter turn through sine and cosine leaves small rounding
// errors in the zero components.
void expectNear(const glm::vec4& actual, const glm::vec4& expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "component " << i;
}

TEST_F(Sprite3DTest, IsMadeFromAModelFileOrNotAtAll) {
    Sprite3D* model = Sprite3D::create(kFigure);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getModelPath(), kFigure);
    // The count is taken over the whole model: it is 4 here, while the palette of part 0 has only
    // 2 entries.
    EXPECT_EQ(model->getJointCount(), 4u);
    EXPECT_EQ(model->getTypeName(), "Sprite3D");

    LogCapture log;
    EXPECT_EQ(Sprite3D::create("3d/none.c3b"), nullptr);
    // The failed load gives null and names the path in the log exactly once.
    EXPECT_EQ(log.count("3d/none.c3b"), 1);
}

TEST_F(Sprite3DTest, AttachNodesAreFoundByJointNameAndFollowTheirJoint) {
    Sprite3D* model = Sprite3D::create(kFigure);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getAttachNode("NECK"), nullptr);
    Node* head = model->getAttachNode("HEAD");
    ASSERT_NE(head, nullptr);
    // A second request gives the same node, so whatever already hangs on the joint stays together.
    EXPECT_EQ(model->getAttachNode("HEAD"), head);
    // The attachment node is a direct child of the model, so the model's own position and scale
    // act on it as well as the joint.
    EXPECT_EQ(head->getParent(), model);

    Node* hat = Node::create();
    hat->setPosition(1, 0);
    head->addChild(hat);
    model->setPosition(100, 50);
    model->setScale(2);
    // The head joint lies at (0, 10), so the hat is at (1, 10) in the model; doubled that is (2,
    // 20), and moved by (100, 50) it is (102, 70).
    EXPECT_EQ(hat->convertToWorldSpace(Vec2(0, 0)), Vec2(102, 70));

    // Turning the hip a quarter to the left carries the head and the hat with it.
    const std::size_t hip = std::size_t(model->findJoint("HIP"));
    // The present pose is copied and only its rotation replaced, so the joint keeps its
    // translation and scale.
    JointPose turned = model->getJointPose(hip);
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    model->setJointPose(hip, turned);
    // No frame is drawn between the change and the reading, so the pose is brought up to date by
    // hand.
    model->updatePose();
    const Vec2 moved = hat->convertToWorldSpace(Vec2(0, 0));
    // A quarter turn takes (1, 10) to (-10, 1); the scale of 2 makes that (-20, 2), added to the
    // model's position.
    EXPECT_NEAR(moved.x, 100 - 20, 1e-3f);
    EXPECT_NEAR(moved.y, 50 + 2, 1e-3f);
}

TEST_F(Sprite3DTest, ThePaletteMatchesAPoseWorkedOutByHand) {
    Sprite3D* model = Sprite3D::create(kFigure);
    ASSERT_NE(model, nullptr);
    const std::size_t head = std::size_t(model->findJoint("HEAD"));
    JointPose pose = model->getJointPose(head);
    pose.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    model->setJointPose(head, pose);

    const std::vector<glm::mat4>& palette = model->getJointPalette(0);
    ASSERT_EQ(palette.size(), 2u);
    // The hip is at rest; the head turns about its own origin (0, 10).
    const glm::vec4 onHead(0, 12, 0, 1);
    // A palette matrix takes a vertex from the rest pose to the present one, so an unturned hip
    // leaves the point where it was.
    expectNear(palette[0] * onHead, onHead);
    // Seen from the head's origin the point is (0, 2); the quarter turn makes it (-2, 0), and
    // adding (0, 10) back gives (-2, 10).
    expectNear(palette[1] * onHead, glm::vec4(-2, 10, 0, 1));
    // The vertex (3, 10) weighted half to each: (3, 10) and (0, 13) averaged.
    const glm::vec4 shared(3, 10, 0, 1);
    expectNear(0.5f * (palette[0] * shared) + 0.5f * (palette[1] * shared), glm::vec4(1.5f, 11.5f, 0, 1));
}

TEST_F(Sprite3DTest, DrawsEachPartWithItsPaletteInTheNodesPlace) {
    Sprite3D* model = Sprite3D::create(kFigure);
    ASSERT_NE(model, nullptr);
    model->setPosition3D(glm::vec3(300, 200, 5));
    model->setRotation3D(glm::vec3(0, 100, 0));
    runScene(model);
    stepFrames(1);
    ASSERT_EQ(backend().getMeshDrawCount(), 1u);
    const MeshDraw& draw = backend().getLastMeshDraw();
    EXPECT_EQ(draw.indexCount, 18u);
    EXPECT_EQ(draw.jointCount, 2u);
    // Column 3 of the matrix is its translation, which the turn about y must leave alone.
    EXPECT_EQ(draw.model[3], glm::vec4(300, 200, 5, 1));
    EXPECT_EQ(draw.state.cull, MeshRenderState::Cull::Back);
    EXPECT_TRUE(draw.state.depthTest);
    EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);
}

TEST_F(Sprite3DTest, AUniformScaleKeepsATurnedModelInProportion) {
    Sprite3D* model = Sprite3D::create(kFigure);
    ASSERT_NE(model, nullptr);
    model->setScale(3);
    model->setRotation3D(glm::vec3(0, 90, 0));
    // Turned a quarter about y, the model's depth runs across the screen, scaled like the rest.
    const glm::vec4 front = model->getNodeToParentTransform() * glm::vec4(0, 0, 1, 1);
    // The point one unit in front lands at x = 3. Had the single-value scale left z at 1, it would
    // land at x = 1.
    EXPECT_NEAR(front.x, 3.0f, 1e-4f);
    EXPECT_NEAR(front.z, 0.0f, 1e-4f);
    model->setScale(2, 4);  // two scales: x and y only
    EXPECT_FLOAT_EQ(model->getScaleZ(), 3.0f);
}

TEST_F(Sprite3DTest, ForcedInto2DEachModelClearsTheDepthOnceWithWhatHangsOnIt) {
    Node* root = Node::create();
    Sprite3D* body = Sprite3D::create(kFigure);
    Sprite3D* other = Sprite3D::create(kFigure);
    Sprite3D* head = Sprite3D::create(kFigure);
    ASSERT_TRUE(body && other && head);
    for (Sprite3D* m : {body, other, head}) m->setForce2DQueue(true);
    // The head also asks for the 2D queue, but as it hangs inside the body it must not cause a
    // clear of its own.
    body->getAttachNode("HEAD")->addChild(head);
    root->addChild(body);
    root->addChild(other);
    runScene(root);
    // The backend's count keeps running, so each half of the test compares the difference over one
    // frame.
    const uint64_t clearsBefore = backend().getClearCount();
    stepFrames(1);
    // The frame's own clear, then one for the body with its head and one for the other.
    EXPECT_EQ(backend().getClearCount() - clearsBefore, 3u);
    EXPECT_EQ(backend().getMeshDrawCount(), 3u);

    // Sharing the pass's depth: one clear for all.
    for (Sprite3D* m : {body, other, head}) m->setForce2DQueue(false);
    const uint64_t clearsThen = backend().getClearCount();
    stepFrames(1);
    EXPECT_EQ(backend().getClearCount() - clearsThen, 2u);
}

TEST_F(Sprite3DTest, ANewTextureLetsTheOldOneGo) {
    writePng("3d/white.png", 4, 4);
    writePng("3d/black.png", 4, 4);
    // The Ref keeps the model alive through the drain of the autorelease pool further down.
    Ref<Sprite3D> model(Sprite3D::create(kFigure, "3d/white.png"));
    ASSERT_TRUE(model);
    ASSERT_NE(model->getTexture(), nullptr);
    Ref<Texture2D> white(model->getTexture());
    model->setTexture("3d/black.png");
    EXPECT_NE(model->getTexture(), white.get());
    EXPECT_TRUE(model->getTexture()->getPath().ends_with("black.png"));
    // Only the cache and this test hold the first texture now.
    AutoreleasePool::getInstance().drain();
    EXPECT_EQ(white->getReferenceCount(), 2u);
    LogCapture log;
    model->setTexture("3d/missing.png");
    // A texture that can't be loaded leaves the model with none, not with the previous one.
    EXPECT_EQ(model->getTexture(), nullptr);
}

TEST_F(Sprite3DTest, TheTreeDumpShowsTheModelAndItsRunningAnimation) {
    GlbBuilder b = twoJointFigure();
    // One track with keys at 0 and 1; the lambda joins the rotation values of both keys, 0 and
    // then 40, into the single list the builder takes.
    b.addAnimation("wave", {{2, "rotation", {0, 1}, [] {
                                 std::vector<float> v = zRotation(0);
                                 const std::vector<float> end = zRotation(40);
                                 v.insert(v.end(), end.begin(), end.end());
                                 return v;
                             }()}});
    writeResource("3d/wave.c3b", b.glb());
    Ref<Sprite3D> model(Sprite3D::create(kFigure));
    ASSERT_TRUE(model);
    auto fields = [&model] {
        std::vector<std::pair<std::string, std::string>> out;
        model->describe(out);
        return out;
    };
    using Field = std::pair<std::string, std::string>;
    EXPECT_EQ(fields(), (std::vector<Field>{{"model", "\"3d/figure.c3b\""}}));
    // The endless repeat keeps the animation running until it is stopped by the pointer kept here.
    Action* loop = model->runAction(RepeatForever::create(Animate3D::create(Animation3D::create("3d/wave.c3b"))));
    stepFrames(1);
    EXPECT_EQ(fields(), (std::vector<Field>{{"model", "\"3d/figure.c3b\""}, {"animation", "\"3d/wave.c3b\""}}));
    model->stopAction(loop);
    // The animation field goes as soon as the action is stopped, without another frame.
    EXPECT_EQ(fields().size(), 1u);
}

}  // namespace
}  // namespace engine::test
