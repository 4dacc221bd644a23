// The recipe reader: a small valid recipe, and one broken copy of it for each mistake a
// recipe author can make, each refused with a message that says where.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "TestRecipe.h"
#include "tools/character/Recipe.h"

namespace {

using nlohmann::json;

using charactertest::smallRecipe;

std::string errorFor(const json& recipe) {
    std::string error;
    const auto r = character::parseRecipe(recipe.dump(), "test.json", error);
    // An accepted recipe gives an empty text, which holds none of the expected words, so a mistake
    // that the reader lets through fails the test.
    return r ? std::string() : error;
}

TEST(Recipe, SmallRecipeReadsWithAllItsParts) {
    std::string error;
    const auto r = character::parseRecipe(smallRecipe().dump(), "test.json", error);
    ASSERT_TRUE(r) << error;
    // The small recipe gives no sample rate, so this is the reader's default.
    EXPECT_EQ(r->sampleRate, 60);
    EXPECT_EQ(r->joints.size(), 9u);
    // A joint's index is its place in the skeleton list: ROOT 0, HIPS 1, THIGH_L 2, SHIN_L 3.
    EXPECT_EQ(r->jointIndex("SHIN_L"), 3);
    EXPECT_EQ(r->joints[8].at, glm::vec3(0, 16, 0));
    // The last two digits of "#ffffff80" are alpha, and hexadecimal 80 is 128.
    EXPECT_EQ(r->materials.at("cloth").shapes.at(0).colour.fixed, (character::Rgba{255, 255, 255, 128}));
    // A colour written "$skin" is kept as a palette key without its dollar sign, for each skin to
    // fill with its own colour.
    EXPECT_EQ(r->materials.at("skin").colour.paletteKey, "skin");
    EXPECT_EQ(r->head.at(0).faceMaterials.at(character::Face::Front), "cloth");
    EXPECT_EQ(r->body.at(1).blends.at(0).joint, "SHIN_L");
    EXPECT_EQ(r->animations.at(0).keys.at(0).moves.at("HIPS"), glm::vec3(0, -1, 0));
    // The order counts in this comparison: body and head, then the skins as listed, then the
    // animation.
    EXPECT_EQ(r->outputFiles(), (std::vector<std::string>{"models/body.c3b", "models/head.c3b", "textures/pale.png",
                                                           "textures/dark.png", "animations/swing.c3b"}));
}

TEST(Recipe, MistakesAreRefusedWithWhereTheyAre) {
    struct Case {
        const char* what;
        // Gets the whole document by reference, so a case can change one field or replace
        // everything.
        std::function<void(json&)> breakIt;
        const char* expected;  // part of the message
    };
    // The first case assigns a JSON string, which dumps to valid JSON whose top value is no
    // object, so it tests the recipe's shape and not the parser. The expected texts are short
    // pieces of the message, often the path of the broken field.
    const Case cases[] = {
        {"not an object", [](json& j) { j = "{"; }, "should be an object"},
        {"missing files", [](json& j) { j.erase("files"); }, "lacks \"files\""},
        {"output leaves its folder", [](json& j) { j["files"]["body"] = "../escape.c3b"; }, "files.body"},
        {"absolute output", [](json& j) { j["skins"][0]["file"] = "/tmp/x.png"; }, "skins[0].file"},
        {"two outputs share a name", [](json& j) { j["files"]["head"] = "models/body.c3b"; }, "share one file name"},
        {"parent after child", [](json& j) { j["skeleton"][1]["parent"] = "HEAD"; }, "skeleton[1]"},
        {"repeated joint", [](json& j) { j["skeleton"][2]["name"] = "HIPS"; }, "repeats"},
        {"unknown head joint", [](json& j) { j["headJoint"] = "NOPE"; }, "headJoint"},
        {"box with no volume", [](json& j) { j["body"][0]["max"][1] = 11; }, "body[0]"},
        {"unknown material", [](json& j) { j["body"][0]["material"] = "velvet"; }, "velvet"},
        {"unknown face", [](json& j) { j["head"][0]["faces"]["inside"] = "skin"; }, "inside"},
        {"bad colour", [](json& j) { j["materials"]["cloth"]["colour"] = "#12345"; }, "materials.cloth.colour"},
        {"palette key no skin fills", [](json& j) { j["skins"][0]["palette"].erase("skin"); }, "lacks \"skin\""},
        {"blend with a level joint", [](json& j) { j["body"][1]["blends"][0]["joint"] = "THIGH_R"; }, "level"},
        {"head box that blends", [](json& j) { j["head"][0]["blends"] = j["body"][1]["blends"]; }, "cannot blend"},
        {"plant without a leg", [](json& j) { j["animations"][0]["keys"][0]["plant"] = {{"HIPS", {0, 0, 0}}}; }, "knee"},
        {"mirror without loop", [](json& j) { j["animations"][0]["loop"] = false; }, "looping"},
        {"key past a mirrored half", [](json& j) { j["animations"][0]["keys"][0]["time"] = 0.5; }, "first half"},
        {"keys out of order", [](json& j) {
             // The recipe's own keys stand at 0 and 0.25, so this third one goes back in time and
             // is reported as keys[2].
             j["animations"][0]["keys"].push_back(json::parse(R"({"time": 0})"));
         }, "keys[2].time"},
        {"key names no joint", [](json& j) { j["animations"][0]["keys"][0]["rotate"]["TAIL"] = {0, 0, 0}; }, "TAIL"},
        {"huge number", [](json& j) { j["skeleton"][1]["at"][0] = 1e30; }, "out of range"},
        {"ground outside the animation", [](json& j) { j["animations"][0]["ground"] = {{"from", 2}}; }, "ground.from"},
        {"zero duration", [](json& j) { j["animations"][0]["duration"] = 0; }, "duration"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh recipe, so the mistakes do not add up.
        json j = smallRecipe();
        c.breakIt(j);
        const std::string error = errorFor(j);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": got \"" << error << "\"";
        // With start 0, rfind can match only at the very beginning, so a result of 0 means the
        // message opens with the file name. An empty message gives npos and fails here too.
        EXPECT_EQ(error.rfind("test.json", 0), 0u) << c.what << ": the message should name the file";
    }
}

TEST(Recipe, MissingFileIsNamed) {
    std::string error;
    // readRecipe takes a path and reads the file itself, while parseRecipe takes the text and a
    // name to use in its messages.
    EXPECT_FALSE(character::readRecipe("/nonexistent/recipe.json", error));
    EXPECT_NE(error.find("/nonexistent/recipe.json"), std::string::npos);
}

}  // namespace
