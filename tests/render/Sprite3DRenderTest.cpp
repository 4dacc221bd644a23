// Models drawn by the GLES 3 backend headless: a vertex skinned half to each of two
// joints lands where the pose worked out by hand (and the CPU palette) puts it; depth
// testing and back-face culling; a model among 2D nodes in the force-2D queue; the
// outline material's dark rim.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/FileUtils.h"
#include "engine/render/Material.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite3D.h"
#include "render/SceneGl.h"
#include "support/GlbBuilder.h"

namespace engine::test {
namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

class Sprite3DRenderTest : public SceneGlTest {
protected:
    void SetUp() override {
        frameWidth = 64;
        frameHeight = 64;
        SceneGlTest::SetUp();
        ModelData::clearCache();
    }
    void TearDown() override {
        ModelData::clearCache();
        SceneGlTest::TearDown();
    }

    // One frame under the 2D camera's projection (pixels, y up, the default depth range).
    void drawFrame3D(Node* node, Color4F clear = {0, 0, 0, 1}) {
        renderer->beginFrame(frameWidth, frameHeight, clear);
        renderer->beginPass(glm::ortho(0.0f, float(frameWidth), 0.0f, float(frameHeight), Camera::kDefaultNearPlane,
                                       Camera::kDefaultFarPlane),
                            1);
        node->visit(*renderer, glm::mat4(1.0f), 0);
        renderer->endPass();
        renderer->endFrame();
    }

    Sprite3D* load(const std::string& name, const GlbBuilder& b) {
        writeFile(name, b.glb());
        return Sprite3D::create(name);
    }

    // A texture of four texels in a row: red, green, blue, white.
    void writeStripes(const std::string& name) {
        const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        const std::vector<uint8_t> png = Image::encodePng(4, 1, rgba);
        writeFile(name, std::string(png.begin(), png.end()));
    }
};

// Centre of the ink's box in pixels, y up like the frame's coordinates.
glm::vec2 inkCentre(const InkBox& box, int frameHeight) {
    return {float(box.left + box.right + 1) * 0.5f, float(frameHeight) - float(box.top + box.bottom + 1) * 0.5f};
}

TEST_F(Sprite3DRenderTest, AVertexOnTwoJointsLandsWhereTheHandWorkedPoseSays) {
    // The figure's shared quad alone: side 2 at (2, 10), half on HIP, half on HEAD.
    GlbBuilder b;
    const int rootJoint = b.addNode("root");
    const int hip = b.addNode("HIP", rootJoint);
    const int head = b.addNode("HEAD", hip, glm::vec3(0, 10, 0));
    const int body = b.addNode("body");
    GlbBuilder::Mesh mesh;
    addQuad(mesh, glm::vec3(2, 10, 0), 2.0f, 0, 1, 0.5f);
    glm::mat4 headInverse(1.0f);
    headInverse[3] = glm::vec4(0, -10, 0, 1);
    b.setMesh(body, mesh, {hip, head}, {glm::mat4(1.0f), headInverse});
    Ref<Sprite3D> model(load("shared.c3b", b));
    ASSERT_TRUE(model);
    model->setPosition(20, 10);
    model->setScale(4);

    drawFrame3D(model.get());
    const glm::vec2 rest = inkCentre(inkBox(), frameHeight);
    EXPECT_NEAR(rest.x, 28, 0.5f);  // 20 + 4 × 2
    EXPECT_NEAR(rest.y, 50, 0.5f);  // 10 + 4 × 10

    // The head turns a quarter left about its joint (0, 10): on the head alone the quad's
    // centre would go to (0, 12); weighted half to each joint it goes to (1, 11).
    JointPose turned = model->getJointPose(std::size_t(head));
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    model->setJointPose(std::size_t(head), turned);
    drawFrame3D(model.get());
    const glm::vec2 posed = inkCentre(inkBox(), frameHeight);
    EXPECT_NEAR(posed.x, 24, 0.5f);
    EXPECT_NEAR(posed.y, 54, 0.5f);

    // The CPU palette agrees with the picture.
    const std::vector<glm::mat4>& palette = model->getJointPalette(0);
    const glm::vec4 centre(2, 10, 0, 1);
    const glm::vec4 skinned = model->getNodeToParentTransform() * (0.5f * (palette[0] * centre) + 0.5f * (palette[1] * centre));
    EXPECT_NEAR(skinned.x, posed.x, 0.5f);
    EXPECT_NEAR(skinned.y, posed.y, 0.5f);
}

TEST_F(Sprite3DRenderTest, TheNearerFaceWinsAndFacesTurnedAwayAreNotDrawn) {
    // On one rigid node: a green square 5 units nearer, drawn first; a red square behind
    // it, drawn second; and a blue square on the right, turned away from the viewer.
    writeStripes("stripes.png");
    GlbBuilder b;
    const int node = b.addNode("square");
    GlbBuilder::Mesh mesh;
    auto square = [&mesh](glm::vec3 centre, float u, bool away) {
        addQuad(mesh, centre, 16.0f);
        for (std::size_t i = mesh.uvs.size() - 8; i < mesh.uvs.size(); i += 2) {
            mesh.uvs[i] = u;
            mesh.uvs[i + 1] = 0.5f;
        }
        if (away) std::swap(mesh.indices[mesh.indices.size() - 1], mesh.indices[mesh.indices.size() - 2]),
                  std::swap(mesh.indices[mesh.indices.size() - 4], mesh.indices[mesh.indices.size() - 5]);
    };
    square(glm::vec3(20, 32, 5), 0.375f, false);   // green
    square(glm::vec3(24, 32, 0), 0.125f, false);   // red
    square(glm::vec3(48, 32, 0), 0.625f, true);    // blue, clockwise
    mesh.joints.clear();
    mesh.weights.clear();
    b.setMesh(node, mesh);
    Ref<Sprite3D> model(load("squares.c3b", b));
    ASSERT_TRUE(model);
    model->setTexture("stripes.png");
    model->getTexture()->setSampler({TextureFilter::Nearest, TextureFilter::Nearest, TextureWrap::Clamp,
                                     TextureWrap::Clamp});

    drawFrame3D(model.get());
    auto hue = [](Color4B c) { return c.r > 100 ? 'r' : c.g > 100 ? 'g' : c.b > 100 ? 'b' : '-'; };
    EXPECT_EQ(hue(pixel(22, 32)), 'g');  // both squares: the nearer one
    EXPECT_EQ(hue(pixel(30, 32)), 'r');  // the red one alone
    EXPECT_EQ(hue(pixel(48, 32)), '-');  // turned away
}

TEST_F(Sprite3DRenderTest, InThe2DQueueAModelDrawsInSceneOrderAndTestsDepthAgainstItselfOnly) {
    writeStripes("stripes.png");
    GlbBuilder b;
    const int node = b.addNode("square");
    GlbBuilder::Mesh mesh;
    addQuad(mesh, glm::vec3(0, 0, 0), 16.0f);
    for (std::size_t i = 0; i < mesh.uvs.size(); i += 2) mesh.uvs[i] = 0.375f;  // green
    mesh.joints.clear();
    mesh.weights.clear();
    b.setMesh(node, mesh);
    writeFile("square.c3b", b.glb());

    Ref<Node> scene(Node::create());
    scene->addChild(LayerColor::create(kBlue, 64, 64));  // behind everything
    Sprite3D* near = Sprite3D::create("square.c3b", "stripes.png");
    Sprite3D* far = Sprite3D::create("square.c3b", "stripes.png");
    ASSERT_TRUE(near && far);
    for (Sprite3D* m : {near, far}) {
        m->setForce2DQueue(true);
        m->getTexture()->setSampler({TextureFilter::Nearest, TextureFilter::Nearest, TextureWrap::Clamp,
                                     TextureWrap::Clamp});
    }
    near->setPosition3D(glm::vec3(24, 32, 100));
    far->setPosition3D(glm::vec3(32, 32, -100));  // later in the tree: drawn above the nearer one
    far->setColor({255, 0, 0});                  // green × red: black, to tell them apart
    scene->addChild(near);
    scene->addChild(far);
    LayerColor* above = LayerColor::create(kRed, 4, 4);
    above->setPosition(34, 30);
    scene->addChild(above);

    drawFrame3D(scene.get());
    EXPECT_TRUE(colourNear(pixel(4, 4), kBlue));
    EXPECT_GT(pixel(20, 32).g, 150);                          // the first model over the 2D layer
    EXPECT_TRUE(colourNear(pixel(28, 32), {0, 0, 0, 255}, 4));  // the later model over the first
    EXPECT_TRUE(colourNear(pixel(35, 32), kRed));             // the 2D layer after both
}

TEST_F(Sprite3DRenderTest, TheOutlineMaterialDrawsADarkRimAFewPixelsWide) {
    FileUtils::getInstance().setSearchPaths({PEBBLE_RESOURCE_DIR});
    Material* material = Material::createWithFilename("Shaders/materials/outline.material");
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->setTechnique("outline"));

    // A cube of side 20 with smooth corner normals, as outlined models are made.
    GlbBuilder b;
    const int node = b.addNode("cube");
    GlbBuilder::Mesh mesh;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? 10.0f : -10.0f, (i & 2) ? 10.0f : -10.0f, (i & 4) ? 10.0f : -10.0f);
        const glm::vec3 n = glm::normalize(corner);
        mesh.positions.insert(mesh.positions.end(), {corner.x, corner.y, corner.z});
        mesh.normals.insert(mesh.normals.end(), {n.x, n.y, n.z});
        mesh.uvs.insert(mesh.uvs.end(), {0.5f, 0.5f});
    }
    // Faces counter-clockwise from outside, by corner bits (x 1, y 2, z 4).
    const uint16_t faces[6][4] = {{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 3, 7}, {0, 4, 6, 2}, {6, 7, 3, 2}, {0, 1, 5, 4}};
    for (const auto& f : faces) {
        for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(f[i]);
    }
    b.setMesh(node, mesh);
    Ref<Sprite3D> cube(load("cube.c3b", b));
    ASSERT_TRUE(cube);
    cube->setPosition(32, 32);

    drawFrame3D(cube.get(), {0.8f, 0.8f, 0.8f, 1});
    const Color4B background{204, 204, 204, 255};
    EXPECT_TRUE(colourNear(pixel(32, 32), background, 40));  // no texture: white, softly lit
    EXPECT_TRUE(colourNear(pixel(10, 32), background));     // no rim without the material

    cube->setMaterial(material);
    drawFrame3D(cube.get(), {0.8f, 0.8f, 0.8f, 1});
    const Color4B face = pixel(32, 32);
    EXPECT_GT(face.r, 150);                      // the model itself, textured pass
    EXPECT_LT(pixel(20, 32).r, 60);              // 2 pixels left of its edge (22): the rim
    EXPECT_LT(pixel(32, 20).r, 60);              // and below it
    EXPECT_TRUE(colourNear(pixel(14, 32), background));  // 8 pixels off: the background
}

TEST_F(Sprite3DRenderTest, AModelDrawnIntoARenderTargetKeepsItsDepthThere) {
    // The squares of the depth test, drawn into a target with a depth buffer in the
    // middle of a frame, then shown.
    writeStripes("stripes.png");
    GlbBuilder b;
    const int node = b.addNode("square");
    GlbBuilder::Mesh mesh;
    addQuad(mesh, glm::vec3(20, 32, 5), 16.0f);
    addQuad(mesh, glm::vec3(24, 32, 0), 16.0f);
    for (std::size_t i = 0; i < mesh.uvs.size(); i += 2) mesh.uvs[i] = i < 8 ? 0.375f : 0.125f;  // green, red
    mesh.joints.clear();
    mesh.weights.clear();
    b.setMesh(node, mesh);
    Ref<Sprite3D> model(load("squares.c3b", b));
    ASSERT_TRUE(model);
    model->setTexture("stripes.png");
    model->setForce2DQueue(true);
    model->getTexture()->setSampler({TextureFilter::Nearest, TextureFilter::Nearest, TextureWrap::Clamp,
                                     TextureWrap::Clamp});
    Ref<RenderTexture> target(RenderTexture::create(64, 64, TexturePixelFormat::RGBA8, DepthStencilFormat::D24S8));
    ASSERT_TRUE(target);
    target->getTexture()->setSampler({TextureFilter::Nearest, TextureFilter::Nearest, TextureWrap::Clamp,
                                      TextureWrap::Clamp});

    renderer->beginFrame(frameWidth, frameHeight, {0, 0, 0, 1});
    renderer->beginPass(pixelProjection(frameWidth, frameHeight), 1);
    target->beginWithClear(0, 0, 0, 1);
    model->visit(*renderer, glm::mat4(1.0f), 0);
    target->end();
    renderer->endPass();
    renderer->endFrame();
    EXPECT_TRUE(colourNear(pixel(22, 32), {0, 0, 0, 255}));  // nothing on the frame itself

    target->setAnchorPoint(Vec2(0, 0));
    drawFrame(target.get());
    auto hue = [](Color4B c) { return c.r > 100 ? 'r' : c.g > 100 ? 'g' : '-'; };
    EXPECT_EQ(hue(pixel(22, 32)), 'g');
    EXPECT_EQ(hue(pixel(30, 32)), 'r');
}

}  // namespace
}  // namespace engine::test
