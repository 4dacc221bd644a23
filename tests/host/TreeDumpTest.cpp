// Tree dumps: the JSON shape of a node and its children, the kinds' extra fields, and
// output that stays valid whatever a node reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/host/TreeDump.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"

namespace {

using nlohmann::json;

// A node kind that reports extra fields, some of them not JSON.
class Described : public engine::Node {
public:
    // The new node goes to the autorelease pool, so the caller does not own the returned pointer.
    // The test keeps it in a Ref, and TearDown drains the pool.
    static Described* create(std::vector<std::pair<std::string, std::string>> fields) {
        auto* node = new Described(std::move(fields));
        node->init();
        node->autorelease();
        return node;
    }
    std::string_view getTypeName() const override { return "Described"; }
    // Appends the pairs as they were given, in order and with duplicates, so it is left to the
    // dump to sort out repeated keys and bad values. A value is meant as JSON text, which is why a
    // string carries its own quotes.
    void describe(std::vector<std::pair<std::string, std::string>>& out) const override {
        out.insert(out.end(), extra.begin(), extra.end());
    }

private:
    explicit Described(std::vector<std::pair<std::string, std::string>> fields) : extra(std::move(fields)) {}
    std::vector<std::pair<std::string, std::string>> extra;
};

class TreeDumpTest : public testing::Test {
protected:
    // Runs after the test body, when its Ref locals are already gone. Draining last also releases
    // whatever the reset puts into the pool.
    void TearDown() override {
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
    }
};

TEST_F(TreeDumpTest, EachNodeHasTheStandardFieldsAndChildrenInDrawingOrder) {
    engine::Ref<engine::Scene> scene(engine::Scene::create());
    engine::Node* back = engine::Node::create();
    // The quotes in the name show that the dump escapes names; unescaped they would break the
    // parse below.
    back->setName("back \"layer\"");
    back->setTag(7);
    back->setPosition(10.5f, -3);
    back->setAnchorPoint({0.5f, 1});
    back->setContentSize({200, 100});
    back->setScale(2, 0.5f);
    back->setSkewX(15);
    back->setRotation(-90);
    back->setOpacity(128);
    back->setColor({1, 2, 3});
    back->setVisible(false);
    back->setCameraMask(6, false);
    // Added first but with the higher z, while the node added second has z -2. Insertion order and
    // drawing order therefore differ, and the dump must follow the latter.
    scene->addChild(back, 1);
    engine::Node* front = engine::Node::create();
    scene->addChild(front, -2);
    back->addChild(engine::Node::create());

    // The scene is never run: dumpTree works from the node pointer alone.
    const json root = json::parse(engine::host::dumpTree(scene.get()));
    EXPECT_EQ(root["type"], "Scene");
    // On a const json, indexing past the end of an array is undefined, so the size is asserted
    // before any child is read.
    ASSERT_EQ(root["children"].size(), 2u);
    // Lower z first, as drawn.
    EXPECT_EQ(root["children"][0]["z"], -2);
    const json& node = root["children"][1];
    EXPECT_EQ(node["type"], "Node");
    EXPECT_EQ(node["name"], "back \"layer\"");
    EXPECT_EQ(node["tag"], 7);
    EXPECT_EQ(node["z"], 1);
    EXPECT_EQ(node["pos"], json::array({10.5, -3}));
    EXPECT_EQ(node["anchor"], json::array({0.5, 1}));
    EXPECT_EQ(node["size"], json::array({200, 100}));
    EXPECT_EQ(node["scale"], json::array({2, 0.5}));
    // One skew was set, on x; the dump still writes both axes, with 0 for y.
    EXPECT_EQ(node["skew"], json::array({15, 0}));
    EXPECT_EQ(node["rotation"], -90);
    EXPECT_EQ(node["opacity"], 128);
    EXPECT_EQ(node["color"], json::array({1, 2, 3}));
    EXPECT_EQ(node["visible"], false);
    EXPECT_EQ(node["cameraMask"], 6);
    EXPECT_EQ(node["actions"], 0);
    ASSERT_EQ(node["children"].size(), 1u);
    EXPECT_TRUE(node["children"][0]["children"].empty());
}

TEST_F(TreeDumpTest, ExtraFieldsAreAddedAndNonJsonTextBecomesAString) {
    // Each pair tries one rule. Values that are valid JSON go in as they are, so 64 comes back as
    // a number and [1,2] as an array, while other text is quoted.
    engine::Ref<engine::Node> node(Described::create({
        {"text", "\"PLAY DEMO\""},
        {"fontSize", "64"},
        {"frame", "button_play.png"},   // not JSON: written as a string
        {"state", "nan"},               // not a finite number either
        {"type", "\"Impostor\""},       // cannot replace a standard field
        {"fontSize", "12"},             // a second value for a key is dropped
        {"line\nkey", "[1,2]"},
    }));
    // For a repeated key this parser keeps the last value. Reading 64 and not 12 thus shows that
    // the second fontSize was not written after the first, and the same goes for "Described"
    // against "Impostor".
    const json dumped = json::parse(engine::host::dumpTree(node.get()));
    EXPECT_EQ(dumped["type"], "Described");
    EXPECT_EQ(dumped["text"], "PLAY DEMO");
    EXPECT_EQ(dumped["fontSize"], 64);
    EXPECT_EQ(dumped["frame"], "button_play.png");
    EXPECT_EQ(dumped["state"], "nan");
    // The newline in the key has to be escaped in the dump, as a raw one would make the whole text
    // invalid. Parsing turns it back into the original key.
    EXPECT_EQ(dumped["line\nkey"], json::array({1, 2}));
}

TEST_F(TreeDumpTest, AParticleSystemShowsItsLiveParticlesAndItsGlobalZ) {
    // A 2x2 red PNG, gzip-compressed, as particle editors embed their textures.
    const engine::ValueMap settings = {
        {"maxParticles", 20}, {"particleLifespan", 1.0}, {"startParticleSize", 4.0},
        {"textureImageData", "H4sIAAAAAAACA+sM8HPn5ZLiYmBg4PX0cAkC0kwgzMEGJIu28aoAKUFPF8eQilvJP84f+CDfIpnAw+B+iv2n1LaPK4GSDJ6ufi7rnBKaAGZRxyNKAAAA"},
    };
    engine::Ref<engine::ParticleSystem> system(engine::ParticleSystem::createWithDictionary(settings, "dust.plist"));
    // The factory's result is checked before use, so a failed creation ends the test here and not
    // in a null access.
    ASSERT_TRUE(system);
    system->setGlobalZOrder(-1000.0f);
    // Thirty steps of 1/60 s make half a second, half of the one-second particleLifespan, so
    // particles emitted meanwhile are still live.
    for (int i = 0; i < 30; ++i) system->update(1.0f / 60.0f);
    // Without this, a system that emitted nothing would pass the count comparison below with 0 on
    // both sides.
    ASSERT_GT(system->getParticleCount(), 0);
    const json dumped = json::parse(engine::host::dumpTree(system.get()));
    EXPECT_EQ(dumped["type"], "ParticleSystem");
    EXPECT_EQ(dumped["particles"], system->getParticleCount());
    EXPECT_EQ(dumped["active"], true);
    EXPECT_EQ(dumped["file"], "dust.plist");
    EXPECT_EQ(dumped["globalZ"], -1000);
}

TEST_F(TreeDumpTest, NonFiniteTransformsStillGiveNumbers) {
    engine::Ref<engine::Node> node(engine::Node::create());
    // JSON has neither value, so the dump follows the number rules: NaN is written as 0 and
    // infinity as the largest float. One bad coordinate must not make the whole tree unreadable.
    node->setPosition(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    const json dumped = json::parse(engine::host::dumpTree(node.get()));
    EXPECT_TRUE(dumped["pos"][0].is_number());
    EXPECT_EQ(dumped["pos"][0], 0);
    // Read back as float because the limit is float's own; the text must hold enough digits to
    // return exactly that value.
    EXPECT_EQ(dumped["pos"][1].get<float>(), std::numeric_limits<float>::max());
}

// A null node gives the JSON word null, so the output can still be parsed.
TEST_F(TreeDumpTest, NoSceneIsNull) { EXPECT_EQ(engine::host::dumpTree(nullptr), "null"); }

TEST_F(TreeDumpTest, WritesTheDumpToAFileOrSaysWhyNot) {
    // The process id keeps test processes that run at the same time from writing to one another's
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pebble-tree-" + std::to_string(::getpid()) + ".json");
    engine::Ref<engine::Node> node(engine::Node::create());
    std::string error;
    ASSERT_TRUE(engine::host::writeTreeDump(node.get(), path.string(), &error)) << error;
    std::ifstream in(path);
    EXPECT_EQ(json::parse(in)["type"], "Node");
    std::filesystem::remove(path);

    // The parent directory does not exist and is not created, so the write fails, returns false
    // and puts the reason into `error`.
    EXPECT_FALSE(engine::host::writeTreeDump(node.get(), "/nonexistent-dir/tree.json", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
