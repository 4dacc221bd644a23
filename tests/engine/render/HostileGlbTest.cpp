// Model and animation files that stay under the file-size limit yet would hang the
// loader, take gigabytes or flood the log: each is refused with one short line naming
// it, or loads with its cost bounded. The inputs are generated just past each budget, so
// the tests stay quick; the budgets themselves are what keeps the huge files cheap.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Animate3D.h"
#include "engine/core/Log.h"
#include "engine/render/GltfReader.h"
#include "engine/render/ModelData.h"
#include "engine/scene/Animation3D.h"
#include "engine/scene/Sprite3D.h"
#include "support/EngineFixture.h"
#include "support/GlbBuilder.h"

namespace engine::test {
namespace {

// Empties the model and animation caches on both sides of each test, so that nothing loaded in one
// test can answer a load in another. The tests write a generated file, load it with a LogCapture
// open, and check the result and the log together.
class HostileGlbTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ModelData::clearCache();
        Animation3D::clearCache();
    }
    void TearDown() override {
        ModelData::clearCache();
        Animation3D::clearCache();
        EngineFixture::TearDown();
    }

    // Every line short, one of them naming `file`.
    static void expectOneShortLineNaming(const LogCapture& log, const std::string& file) {
        // Lines that do not name the file are allowed if short, which lets one log serve two files
        // in the buffer URI test.
        EXPECT_EQ(log.count(file), 1);
        for (const LogCapture::Line& line : log.lines()) EXPECT_LT(line.message.size(), 300u) << line.message;
    }
};

// A GLB file starts with a four-byte magic, followed by the version as a 32-bit number, so the
// patch lands at byte 4. The string is taken by value, leaving the caller's copy good for the next
// version.
std::string withVersion(std::string glb, uint32_t version) {
    std::memcpy(glb.data() + 4, &version, 4);
    return glb;
}

TEST_F(HostileGlbTest, OnlyVersionTwoIsReadAsGltfBinary) {
    const std::string good = twoJointFigure().glb();
    for (const uint32_t version : {1u, 3u, 0u, 0xffffffffu}) {
        SCOPED_TRACE(version);
        const std::string name = "models/v" + std::to_string(version) + ".c3b";
        writeResource(name, withVersion(good, version));
        LogCapture log;
        EXPECT_FALSE(ModelData::load(name));
        expectOneShortLineNaming(log, name);
        EXPECT_TRUE(log.contains("version " + std::to_string(version)));
    }
    // The same patch with 2 must load, which shows that the refusals above come from the number
    // and not from the patching.
    writeResource("models/v2.c3b", withVersion(good, 2));
    EXPECT_TRUE(ModelData::load("models/v2.c3b"));
}

TEST_F(HostileGlbTest, AJsonChunkBeyondItsValueOrDepthBudgetIsRefusedBeforeItIsBuilt) {
    std::string flat = R"({"asset":{"version":"2.0"},"extras":[0)";
    // Together with the 0 already in the array this makes kMaxJsonValues + 1 numbers, over the
    // budget however the objects and the array around them are counted.
    for (std::size_t i = 0; i < gltf::kMaxJsonValues; ++i) flat += ",0";
    flat += "]}";
    // The root object is a level itself, so kMaxJsonDepth arrays inside it reach kMaxJsonDepth +
    // 1.
    const std::string deep = R"({"asset":{"version":"2.0"},"extras":)" + std::string(gltf::kMaxJsonDepth, '[') +
                             std::string(gltf::kMaxJsonDepth, ']') + "}";
    struct Case {
        const char* file;
        std::string json;
        const char* reason;
    };
    for (const Case& c : {Case{"models/flat.c3b", flat, "values"}, Case{"models/deep.c3b", deep, "deeper"}}) {
        SCOPED_TRACE(c.file);
        writeResource(c.file, glbFromJson(c.json));
        LogCapture log;
        EXPECT_FALSE(ModelData::load(c.file));
        expectOneShortLineNaming(log, c.file);
        EXPECT_TRUE(log.contains(c.reason));
    }
}

TEST_F(HostileGlbTest, AHugeBufferUriIsQuotedShort) {
    // '%' is outside the base64 alphabet, so the data cannot be decoded, and a message quoting the
    // URI whole would run to over a million characters.
    const std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"data:application/)"
                             R"(octet-stream;base64,)" +
                             std::string(1u << 20, '%') + R"("}]})";
    writeResource("models/uri.c3b", glbFromJson(json));
    writeResource("3d/uri.c3b", glbFromJson(json));
    LogCapture log;
    EXPECT_FALSE(ModelData::load("models/uri.c3b"));
    EXPECT_EQ(Animation3D::create("3d/uri.c3b"), nullptr);
    expectOneShortLineNaming(log, "models/uri.c3b");
    expectOneShortLineNaming(log, "3d/uri.c3b");
}

// One sampler of `keys` keys on HIP's translation, played by `channels` channels.
std::string sharedSampler(std::size_t channels, std::size_t keys) {
    GlbBuilder b = twoJointFigure();
    std::vector<float> times(keys);
    std::vector<float> values(keys * 3);
    for (std::size_t k = 0; k < keys; ++k) {
        times[k] = float(k) / 60.0f;
        values[k * 3] = float(k % 100);
    }
    b.addAnimation("many", {{1, "translation", times, values}});
    tinygltf::Animation& animation = b.model.animations.back();
    // Each added channel is a copy of the first and points at the same sampler, so the keys to be
    // read multiply while the stored key data stays that of one sampler.
    animation.channels.resize(channels, animation.channels.front());
    return b.glb();
}

TEST_F(HostileGlbTest, ChannelsSharingOneSamplerAreBoundedInAllTheirKeys) {
    // The division rounds down, so the added one lifts channels times 1000 just above
    // kMaxKeyFrames.
    writeResource("3d/over.c3b", sharedSampler(Animation3D::kMaxKeyFrames / 1000 + 1, 1000));
    writeResource("3d/under.c3b", sharedSampler(200, 1000));
    LogCapture log;
    EXPECT_EQ(Animation3D::create("3d/over.c3b"), nullptr);
    expectOneShortLineNaming(log, "3d/over.c3b");
    EXPECT_TRUE(log.contains("key frames in all"));
    Animation3D* under = Animation3D::create("3d/under.c3b");
    ASSERT_NE(under, nullptr);
    // All 200 channels move the same node, so they end in one curve with the 1000 keys of a single
    // channel, not 200 × 1000.
    ASSERT_EQ(under->getCurves().size(), 1u);
    EXPECT_EQ(under->getCurves()[0].translation.times.size(), 1000u);
}

TEST_F(HostileGlbTest, KeyValuesBeyondTheirRangeAreRefusedAndLargeScalesNeverReachTheDraw) {
    GlbBuilder huge = twoJointFigure();
    // 3e38 still fits a float, whose largest value is about 3.4e38, but the step between the two
    // keys, -6e38, does not. A check for finite values alone would let this file through.
    huge.addAnimation("huge", {{1, "translation", {0, 1}, {3e38f, 0, 0, -3e38f, 0, 0}}});
    writeResource("3d/huge.c3b", huge.glb());
    LogCapture log;
    EXPECT_EQ(Animation3D::create("3d/huge.c3b"), nullptr);
    expectOneShortLineNaming(log, "3d/huge.c3b");

    // Nine joints in a chain, each scaled by the largest key value: their product
    // overflows a float, yet every matrix the model draws with stays finite.
    GlbBuilder chain;
    std::vector<int> joints;
    for (int i = 0; i < 9; ++i) joints.push_back(chain.addNode("J" + std::to_string(i), i - 1));
    const int body = chain.addNode("body");
    GlbBuilder::Mesh mesh;
    addQuad(mesh, glm::vec3(0.0f), 1.0f, 8, 8, 0.0f);
    chain.setMesh(body, mesh, joints);
    const float s = Animation3D::kMaxKeyValue;
    std::vector<GlbBuilder::Channel> channels;
    // Both keys hold the same scale, so the pose at 0.5 has the full s on every axis of each
    // joint. The limit itself has to be accepted, or the create call below would return null.
    for (int joint : joints) channels.push_back({joint, "scale", {0, 1}, {s, s, s, s, s, s}});
    chain.addAnimation("grow", channels);
    writeResource("3d/chain.c3b", chain.glb());
    Sprite3D* model = Sprite3D::create("3d/chain.c3b");
    ASSERT_NE(model, nullptr);
    Animation3D* grow = Animation3D::create("3d/chain.c3b");
    ASSERT_NE(grow, nullptr);
    Animate3D* play = Animate3D::create(grow);
    play->startWithTarget(model);
    play->update(0.5f);
    for (const glm::mat4& m : model->getJointPalette(0)) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(m[c][r]));
        }
    }
    play->stop();
}

}  // namespace
}  // namespace engine::test
