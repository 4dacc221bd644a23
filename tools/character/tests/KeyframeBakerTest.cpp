// The baker: frames at the recipe's rate, curves that pass through the keys without
// overshooting them, mirrored halves, planted feet and falls kept on the ground.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "TestRecipe.h"
#include "tools/character/BoxMesh.h"
#include "tools/character/KeyframeBaker.h"
#include "tools/character/SkinAtlas.h"

namespace {

using namespace character;
using nlohmann::json;

// Keeps the recipe and the body mesh beside the baked animation, because the rotation tracks and
// the vertices' joint numbers both follow that recipe's joint order.
struct Baked {
    Recipe recipe;
    BakedAnimation animation;
    Mesh body;
};

// Bakes the small recipe's animation after `edit` has changed it.
Baked bakeWith(const std::function<void(json&)>& edit) {
    json j = charactertest::smallRecipe();
    edit(j["animations"][0]);
    std::string error;
    Baked out;
    auto recipe = parseRecipe(j.dump(), "test.json", error);
    EXPECT_TRUE(recipe) << error;
    // EXPECT_TRUE records a failure but does not leave the function, so this return keeps an empty
    // optional from being read.
    if (!recipe) return out;
    out.recipe = *recipe;
    const auto atlas = SkinAtlas::layout(out.recipe, error);
    const auto body = buildBodyMesh(out.recipe, *atlas, error);
    const auto head = buildHeadMesh(out.recipe, *atlas, error);
    EXPECT_TRUE(body && head) << error;
    out.body = *body;
    const GroundShape shape{*body, *head};
    auto baked = bake(out.recipe, out.recipe.animations[0], shape, error);
    EXPECT_TRUE(baked) << error;
    if (baked) out.animation = *baked;
    return out;
}

// Rotation angle about x, in degrees, of a rotation that turns about x only.
float pitchOf(const glm::quat& q) { return glm::degrees(2.0f * std::atan2(q.x, q.w)); }

// Model-space matrices of a baked frame.
std::vector<glm::mat4> globals(const Baked& b, std::size_t frame) {
    // A recipe lists parents before their children, so g[parent] is already filled when a child
    // needs it and one pass is enough.
    std::vector<glm::mat4> g;
    for (std::size_t j = 0; j < b.recipe.joints.size(); ++j) {
        const auto t = b.animation.translations.find(static_cast<int>(j));
        // A joint without a translation track keeps its bind offset from its parent.
        const glm::vec3 local = t != b.animation.translations.end() ? t->second[frame] : localBindTranslation(b.recipe, static_cast<int>(j));
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), local) * glm::mat4_cast(b.animation.rotations[j][frame]);
        const int parent = b.recipe.jointIndex(b.recipe.joints[j].parent);
        g.push_back(parent >= 0 ? g[parent] * m : m);
    }
    return g;
}

TEST(KeyframeBaker, FramesRunAtTheSampleRateFromZeroToTheEnd) {
    // The mirrored half of 0.5 s ends at 0.25 s, just where the small recipe has its second key,
    // and a key there is refused; hence the move to 0.2 s. At 60 frames a second, 0.5 s makes 30
    // steps and so 31 frames, both ends included.
    const Baked b = bakeWith([](json& a) { a["duration"] = 0.5; a["keys"][1]["time"] = 0.2; });
    ASSERT_EQ(b.animation.times.size(), 31u);
    EXPECT_FLOAT_EQ(b.animation.times.front(), 0.0f);
    EXPECT_FLOAT_EQ(b.animation.times.back(), 0.5f);
    for (const auto& track : b.animation.rotations) EXPECT_EQ(track.size(), b.animation.times.size());
}

TEST(KeyframeBaker, CurvesPassThroughTheKeysWithoutOvershooting) {
    // A fall: 0 to 80 degrees fast, then a little back to 70, then held.
    const Baked b = bakeWith([](json& a) {
        // Replacing the whole animation drops its loop and mirror, so a key at 0.5 s of 1 s is
        // allowed and the time after it is held instead of mirrored.
        a = json::parse(R"({"name": "fall", "file": "f.c3b", "duration": 1, "keys": [
            {"time": 0, "rotate": {"HIPS": [0, 0, 0]}}, {"time": 0.3, "rotate": {"HIPS": [80, 0, 0]}},
            {"time": 0.5, "rotate": {"HIPS": [70, 0, 0]}}]})");
    });
    const int hips = b.recipe.jointIndex("HIPS");
    const auto& track = b.animation.rotations[hips];
    EXPECT_NEAR(pitchOf(track[18]), 80.0f, 1e-3f);  // the key at 0.3 s
    EXPECT_NEAR(pitchOf(track[30]), 70.0f, 1e-3f);
    for (std::size_t i = 0; i < track.size(); ++i) {
        const float p = pitchOf(track[i]);
        EXPECT_GE(p, -1e-3f) << "frame " << i;
        EXPECT_LE(p, 80.0f + 1e-3f) << "frame " << i;
        if (i >= 30) {
            EXPECT_NEAR(p, 70.0f, 1e-3f) << "held after the last key";
        }
    }
    EXPECT_TRUE(b.animation.translations.empty()) << "nothing moved";
}

TEST(KeyframeBaker, MirroredLoopRepeatsItsFirstHalfWithSidesExchanged) {
    const Baked b = bakeWith([](json&) {});
    const int left = b.recipe.jointIndex("THIGH_L");
    const int right = b.recipe.jointIndex("THIGH_R");
    // One second at 60 frames a second gives 61 frames, and 61 / 2 rounds down to 30, the frame at
    // 0.5 s. The loop pairs frames 0 to 29 with 30 to 59 and leaves frame 60 to the closing check.
    const std::size_t half = b.animation.times.size() / 2;  // 0.5 s
    for (std::size_t i = 0; i < half; ++i) {
        EXPECT_NEAR(pitchOf(b.animation.rotations[left][i]), pitchOf(b.animation.rotations[right][i + half]), 1e-3f);
        EXPECT_NEAR(pitchOf(b.animation.rotations[right][i]), pitchOf(b.animation.rotations[left][i + half]), 1e-3f);
    }
    EXPECT_NEAR(pitchOf(b.animation.rotations[left][0]), -30.0f, 1e-3f);
    // The loop closes: its last frame is its first.
    EXPECT_NEAR(glm::dot(b.animation.rotations[left].front(), b.animation.rotations[left].back()), 1.0f, 1e-5f);
}

TEST(KeyframeBaker, PlantedFootReachesItsPlaceAndPitch) {
    struct Case {
        float forward, lift, pitch, hipsDown;
    };
    // The leg is two bones of 5, straight at rest from 12 down to 2, so the hips must come down
    // before the foot can reach elsewhere. In the second case the hip is at 11 and the ankle at 2:
    // 9 down and 2.5 forward is about 9.34, within the leg's 10. A new case has to stay within
    // that length.
    const Case cases[] = {{0, 0, 0, 0.5f}, {2.5f, 0, 0, 1}, {-2, 0.5f, 30, 1}, {3, 0, -15, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward << " lift " << c.lift << " pitch " << c.pitch);
        const Baked b = bakeWith([&](json& a) {
            a = json::parse(R"({"name": "stand", "file": "s.c3b", "duration": 0.1, "keys": [{"time": 0}]})");
            a["keys"][0]["plant"]["FOOT_L"] = {c.forward, c.lift, c.pitch};
            a["keys"][0]["move"]["HIPS"] = {0, -c.hipsDown, 0};
        });
        const std::vector<glm::mat4> g = globals(b, 0);
        const int foot = b.recipe.jointIndex("FOOT_L");
        const int hip = b.recipe.jointIndex("THIGH_L");
        EXPECT_NEAR(g[foot][3].z - g[hip][3].z, c.forward, 1e-3f);
        // The foot's lowest corner stands `lift` above the ground, pitched as asked.
        float lowest = 1e9f;
        for (const MeshVertex& v : b.body.vertices) {
            if (v.joints[0] != foot || v.weights[0] != 1.0f) continue;
            // The mesh is in model space at rest, so the joint's rest position is taken away first
            // to bring the vertex into the foot's own space.
            lowest = std::min(lowest, (g[foot] * glm::translate(glm::mat4(1.0f), -b.recipe.joints[foot].at) * glm::vec4(v.position, 1)).y);
        }
        EXPECT_NEAR(lowest, c.lift, 1e-3f);
        // A positive pitch points the toes down: at 30 degrees (0, 0, 1) turns to about (0, -0.5,
        // 0.87), and atan2(0.5, 0.87) gives 30 back.
        const glm::vec3 toes = glm::mat3(g[foot]) * glm::vec3(0, 0, 1);
        EXPECT_NEAR(glm::degrees(std::atan2(-toes.y, toes.z)), c.pitch, 1e-2f);
    }
}

TEST(KeyframeBaker, FallNeverSinksAndLiesOnTheGroundFromItsContactTime) {
    const Baked b = bakeWith([](json& a) {
        // Tipping forward about the hips with the hips lowered too far: the ground holds it.
        a = json::parse(R"({"name": "fall", "file": "f.c3b", "duration": 1, "ground": {"from": 0.5}, "keys": [
            {"time": 0, "rotate": {"HIPS": [0, 0, 0]}},
            {"time": 0.5, "rotate": {"HIPS": [90, 0, 0]}, "move": {"HIPS": [0, -20, 0]}}]})");
    });
    // Joint 0 is ROOT, which the recipe does not move, so a track for it comes from the ground
    // correction.
    ASSERT_EQ(b.animation.translations.count(0), 1u) << "the root carries the correction";
    for (std::size_t i = 0; i < b.animation.times.size(); ++i) {
        const std::vector<glm::mat4> g = globals(b, i);
        float lowest = 1e9f;
        // Only the body is measured. At 90 degrees a point's height follows -z, so the toes at z 3
        // lie lower than the head's front at z 2, and the body alone finds the point that touches
        // the ground.
        for (const MeshVertex& v : b.body.vertices) {
            glm::vec3 p(0.0f);
            for (int k = 0; k < 4; ++k) {
                p += v.weights[k] * glm::vec3(g[v.joints[k]] * glm::translate(glm::mat4(1.0f), -b.recipe.joints[v.joints[k]].at) * glm::vec4(v.position, 1));
            }
            lowest = std::min(lowest, p.y);
        }
        EXPECT_GT(lowest, -1e-3f) << "frame " << i;
        // Before the contact time the body may be above the ground, so there only sinking is
        // tested.
        if (b.animation.times[i] >= 0.5f) {
            EXPECT_NEAR(lowest, 0.0f, 1e-3f) << "frame " << i;
        }
    }
}

}  // namespace
