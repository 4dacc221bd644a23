// Models from GLB files: the default scene's hierarchy, the skin and the triangles of a
// good file, and no model (one log line naming the file) for missing, truncated or
// malformed ones, whatever part of the file is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ModelData.h"
#include "engine/render/null/NullBackend.h"
#include "support/EngineFixture.h"
#include "support/GlbBuilder.h"

namespace engine::test {
namespace {

// Builds GLB files in memory, writes them as resources and loads them through ModelData::load,
// then checks the nodes, skins and triangles or the refusal and its log line. ModelData keeps a
// static cache by path, and tests reuse paths such as models/figure.c3b, so the cache is cleared
// on both sides of each test. Without that, one test could be handed the data or the remembered
// failure of another.
class ModelDataTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ModelData::clearCache();
    }
    void TearDown() override {
        // Comes before the base teardown, because dropping a model also releases its mesh from the
        // backend, which belongs to the fixture's renderer.
        ModelData::clearCache();
        EngineFixture::TearDown();
    }
};

TEST_F(ModelDataTest, ReadsTheHierarchySkinAndTrianglesOfAFile) {
    writeResource("models/figure.c3b", twoJointFigure().glb());
    std::shared_ptr<const ModelData> model = ModelData::load("models/figure.c3b");
    ASSERT_TRUE(model);
    const std::vector<ModelNode>& nodes = model->getNodes();
    ASSERT_EQ(nodes.size(), 4u);
    const int hip = model->findNode("HIP");
    const int head = model->findNode("HEAD");
    ASSERT_GE(hip, 0);
    ASSERT_GE(head, 0);
    // Parents are stored as indices into the node list. As a parent comes before its children, one
    // forward pass can work out all world transforms.
    EXPECT_EQ(nodes[std::size_t(head)].parent, hip);
    EXPECT_LT(hip, head);  // parents first
    EXPECT_EQ(nodes[std::size_t(head)].translation, glm::vec3(0.0f, 10.0f, 0.0f));
    // A name that is not found gives -1, so results must be checked before they are used as an
    // index.
    EXPECT_EQ(model->findNode("TAIL"), -1);

    ASSERT_EQ(model->getSkins().size(), 1u);
    const ModelSkin& skin = model->getSkins()[0];
    // The skin lists node indices, while vertices name positions in this list: joint 1 of a vertex
    // means skin.joints[1], the head.
    EXPECT_EQ(skin.joints, (std::vector<int>{hip, head}));
    // Joint 1, column 3, row 1 in glm's column-major order: the y translation, which undoes the
    // head's offset of 10.
    EXPECT_FLOAT_EQ(skin.inverseBind[1][3][1], -10.0f);
    EXPECT_EQ(model->getVertices().size(), 12u);
    // 18 indices make six triangles.
    EXPECT_EQ(model->getIndices().size(), 18u);
    ASSERT_EQ(model->getParts().size(), 1u);
    EXPECT_EQ(model->getParts()[0].indexCount, 18u);
    // The shared vertex's weights as written, summing to 1.
    const MeshVertex& shared = model->getVertices()[8];
    EXPECT_EQ(shared.joints[1], 1);
    EXPECT_FLOAT_EQ(shared.weights[0] + shared.weights[1], 1.0f);

    // Read once: the same data for the second caller.
    EXPECT_EQ(ModelData::load("models/figure.c3b").get(), model.get());
}

TEST_F(ModelDataTest, AMeshWithoutASkinFollowsItsOwnNode) {
    GlbBuilder b;
    const int holder = b.addNode("holder", -1, glm::vec3(5.0f, 0.0f, 0.0f));
    const int prop = b.addNode("prop", holder);
    GlbBuilder::Mesh mesh;
    addQuad(mesh, glm::vec3(0.0f), 2.0f);
    // With neither joints nor weights in the file, the loader has to supply the binding itself.
    mesh.joints.clear();
    mesh.weights.clear();
    b.setMesh(prop, mesh);
    writeResource("models/prop.c3b", b.glb());
    std::shared_ptr<const ModelData> model = ModelData::load("models/prop.c3b");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->getSkins().size(), 1u);
    EXPECT_EQ(model->getSkins()[0].joints, (std::vector<int>{model->findNode("prop")}));
    EXPECT_FLOAT_EQ(model->getVertices()[0].weights[0], 1.0f);
}

// A good figure broken in one place.
struct BrokenCase {
    const char* what;
    // Edits the builder's model in place before it is turned into GLB bytes.
    std::function<void(GlbBuilder&)> breakIt;
};

TEST_F(ModelDataTest, AMalformedFileGivesNoModelAndOneLogLineNamingIt) {
    // Each edit aims at one rule. The oversized joint list repeats a valid node, so only its
    // length is wrong, and the rotation of four zeros has no length to divide by, so normalising
    // it gives NaN.
    const std::vector<BrokenCase> cases = {
        {"an accessor past its buffer", [](GlbBuilder& b) { b.model.bufferViews[0].byteLength += 4096; }},
        {"an accessor offset past its view", [](GlbBuilder& b) { b.model.accessors[0].byteOffset = 1u << 20; }},
        {"an element count past the view", [](GlbBuilder& b) { b.model.accessors[0].count *= 50; }},
        {"an index past the vertices",
         [](GlbBuilder& b) {
             const tinygltf::Accessor& indices = b.model.accessors[std::size_t(b.model.meshes[0].primitives[0].indices)];
             const tinygltf::BufferView& bufferView = b.model.bufferViews[std::size_t(indices.bufferView)];
             // Overwrites the low byte of the first index, glTF data being little-endian; the
             // figure has 12 vertices, so an index of 200 or more points past them.
             b.model.buffers[0].data[bufferView.byteOffset] = 200;
         }},
        {"a vertex naming a joint the skin lacks",
         [](GlbBuilder& b) {
             const int joints = b.model.meshes[0].primitives[0].attributes["JOINTS_0"];
             const tinygltf::BufferView& bufferView = b.model.bufferViews[std::size_t(b.model.accessors[std::size_t(joints)].bufferView)];
             // The first vertex now names joint 7, while the figure's skin has only joints 0 and
             // 1.
             b.model.buffers[0].data[bufferView.byteOffset] = 7;
         }},
        {"a skin joint outside the scene", [](GlbBuilder& b) { b.model.skins[0].joints[0] = 99; }},
        {"more joints than a draw can take",
         [](GlbBuilder& b) { b.model.skins[0].joints.assign(kMaxMeshJoints + 1, 1); }},
        {"a node with two parents", [](GlbBuilder& b) { b.model.nodes[0].children.push_back(2); }},
        {"a node that is its own ancestor", [](GlbBuilder& b) { b.model.nodes[2].children.push_back(0); }},
        {"positions of the wrong shape",
         [](GlbBuilder& b) { b.model.accessors[0].type = TINYGLTF_TYPE_VEC2; }},
        {"no triangles", [](GlbBuilder& b) { b.model.meshes[0].primitives[0].mode = TINYGLTF_MODE_LINE; }},
        {"a rotation that is not finite",
         [](GlbBuilder& b) { b.model.nodes[1].rotation = {0.0, 0.0, 0.0, 0.0}; }},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh figure for each case, so that breaks do not pile up and hide one another.
        GlbBuilder b = twoJointFigure();
        c.breakIt(b);
        // The case's place in the list gives each file its own path (the first is
        // models/broken-0.c3b), since the result of a load is remembered by path. The loop
        // variable must stay a reference for this subtraction to work.
        const std::string name = std::string("models/broken-") + std::to_string(&c - cases.data()) + ".c3b";
        writeResource(name, b.glb());
        LogCapture log;
        EXPECT_FALSE(ModelData::load(name));
        EXPECT_EQ(log.count(name), 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(ModelDataTest, MissingEmptyTruncatedAndForeignFilesGiveNoModel) {
    const std::string good = twoJointFigure().glb();
    writeResource("models/empty.c3b", "");
    writeResource("models/text.c3b", "<plist><dict/></plist>");
    writeResource("models/truncated.c3b", good.substr(0, good.size() / 2));
    // 20 bytes cover the 12 byte GLB header and the 8 byte header of the first chunk, but none of
    // its JSON.
    writeResource("models/header.c3b", good.substr(0, 20));
    for (const char* name : {"models/missing.c3b", "models/empty.c3b", "models/text.c3b", "models/truncated.c3b",
                             "models/header.c3b", "../outside.c3b"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(ModelData::load(name));
        EXPECT_EQ(log.count(name), 1);
        // Asking again costs no second line.
        EXPECT_FALSE(ModelData::load(name));
        EXPECT_EQ(log.count(name), 1);
    }
}

TEST_F(ModelDataTest, AFileThatNamesAnOutsideBufferIsRefused) {
    // The buffer file exists and is long enough: four VEC3 floats need 4 * 12 = 48 of its 64
    // bytes. So the refusal is not down to a missing or short file.
    writeResource("secret.bin", std::string(64, 'x'));
    writeResource("models/outside.c3b",
                  glbFromJson(R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../secret.bin","byteLength":64}],)"
                              R"("bufferViews":[{"buffer":0,"byteLength":48}],)"
                              R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
                              R"("min":[0,0,0],"max":[1,1,1]}],)"
                              R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
                              R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})"));
    LogCapture log;
    EXPECT_FALSE(ModelData::load("models/outside.c3b"));
    EXPECT_EQ(log.count("models/outside.c3b"), 1);
}

TEST_F(ModelDataTest, EachBackendGetsItsOwnUploadOnce) {
    writeResource("models/figure.c3b", twoJointFigure().glb());
    std::shared_ptr<const ModelData> model = ModelData::load("models/figure.c3b");
    ASSERT_TRUE(model);
    // Relies on the fixture's renderer running on a NullBackend; the cast itself does not check.
    auto& backend = static_cast<NullBackend&>(renderer->getBackend());
    const uint64_t handle = model->getMeshHandle(backend);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(model->getMeshHandle(backend), handle);
    // Two requests, one mesh: the second call returned the first upload.
    EXPECT_EQ(backend.getLiveMeshCount(), 1u);
    // Both the cache and the local pointer can keep the data alive, so both let go before the
    // count is read; the uploaded mesh goes with the data.
    ModelData::clearCache();
    model.reset();
    EXPECT_EQ(backend.getLiveMeshCount(), 0u);
}

}  // namespace
}  // namespace engine::test
