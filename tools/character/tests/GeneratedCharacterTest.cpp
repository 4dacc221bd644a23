// Checks what the asset build wrote into the build's resource root: the files the game
// asks for, read back with tinygltf as a game would, and the character they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tools/character/GltfCharacter.h"
#include "tools/character/Recipe.h"
#include "tools/character/TinyGltf.h"
#include "tools/pack/PngFile.h"

namespace {

namespace fs = std::filesystem;
using namespace character;

const fs::path humanDir = fs::path(PEBBLE_RESOURCE_DIR) / "3d" / "human";

// Read once and shared by the tests. A failure is recorded on first use and leaves an empty
// recipe; body() and head() below work the same way.
const Recipe& recipe() {
    static const Recipe r = [] {
        std::string error;
        auto loaded = readRecipe(PEBBLE_CHARACTER_RECIPE, error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? *loaded : Recipe{};
    }();
    return r;
}

const LoadedBody& body() {
    static const LoadedBody b = [] {
        std::string error;
        auto loaded = loadBody(humanDir / "models" / "spy.c3b", error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? *loaded : LoadedBody{};
    }();
    return b;
}

const LoadedMesh& head() {
    static const LoadedMesh h = [] {
        std::string error;
        auto loaded = loadHead(humanDir / "models" / "head" / "h-exp3.c3b", error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? *loaded : LoadedMesh{};
    }();
    return h;
}

// Model-space bounds of the body and the head hung on its joint, in a pose.
struct Bounds {
    // Starts inside out, with lo above hi, so the first point sets both. Bounds that received no
    // points stay inside out, which a test can detect by comparing lo with hi.
    glm::vec3 lo{1e9f}, hi{-1e9f};
    void add(const std::vector<glm::vec3>& points) {
        for (const glm::vec3& p : points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
};

// The body is bent by its joint weights, while the head is rigid and moves with the single matrix
// of HEAD_CONTAINER, which therefore has to exist in the body.
Bounds characterBounds(const std::vector<glm::mat4>& joints) {
    Bounds b;
    b.add(skinBody(body(), joints).positions);
    b.add(transformed(head(), joints[body().jointIndex("HEAD_CONTAINER")]).positions);
    return b;
}

TEST(GeneratedCharacter, TheGameFindsEveryFileUnderItsName) {
    // These names are written out on purpose: renaming an output in the recipe would still satisfy
    // the second loop, but not this list.
    for (const char* name : {"models/spy.c3b", "models/head/h-exp3.c3b", "textures/male_white.png", "textures/male_black.png",
                             "animations/run.c3b", "animations/idle_a.c3b"}) {
        EXPECT_TRUE(fs::is_regular_file(humanDir / name)) << name;
    }
    for (const std::string& name : recipe().outputFiles()) EXPECT_TRUE(fs::is_regular_file(humanDir / name)) << name;
}

TEST(GeneratedCharacter, BodyIsSkinnedToTheRecipeSkeletonWithAHeadJoint) {
    const LoadedBody& b = body();
    ASSERT_EQ(b.joints.size(), recipe().joints.size());
    // Names are compared by index, so the order of the joints must match the recipe as well.
    for (std::size_t j = 0; j < b.joints.size(); ++j) EXPECT_EQ(b.joints[j].name, recipe().joints[j].name);
    EXPECT_GE(b.jointIndex("HEAD_CONTAINER"), 0);
    ASSERT_FALSE(b.mesh.positions.empty());
    ASSERT_EQ(b.mesh.indices.size() % 3, 0u);
    for (std::size_t i = 0; i < b.mesh.positions.size(); ++i) {
        // The four weights must add up to 1; otherwise skinning would pull the vertex towards the
        // origin or push it away from it.
        const glm::vec4& w = b.mesh.weights[i];
        ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f) << "vertex " << i;
        ASSERT_NEAR(glm::length(b.mesh.normals[i]), 1.0f, 1e-5f) << "vertex " << i;
        ASSERT_TRUE(b.mesh.uvs[i].x >= 0 && b.mesh.uvs[i].x <= 1 && b.mesh.uvs[i].y >= 0 && b.mesh.uvs[i].y <= 1) << "vertex " << i;
    }
    // The inverse bind matrices undo each joint's bind-pose placement.
    const std::vector<glm::mat4> rest = poseJoints(b, nullptr, 0);
    for (std::size_t s = 0; s < b.skinJoints.size(); ++s) {
        // skinJoints and inverseBinds run side by side: entry s names a body joint and holds the
        // matrix that cancels its placement. The product must be the identity, or the mesh would
        // be distorted even at rest.
        const glm::mat4 identity = rest[b.skinJoints[s]] * b.inverseBinds[s];
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(identity[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
        }
    }
}

TEST(GeneratedCharacter, StandsOneTileTallAtTheRunnersScaleWithItsFeetOnTheOrigin) {
    const Bounds b = characterBounds(poseJoints(body(), nullptr, 0));
    EXPECT_NEAR(b.lo.y, 0.0f, 1e-4f);
    // At scale 3 a 160-point tile is 53.3 units.
    EXPECT_NEAR(b.hi.y, 160.0f / 3.0f, 2.0f);
    // Opposite edges cancel when the middle is at 0: -9 and 9 add up to 0, -9 and 10 do not.
    EXPECT_NEAR(b.lo.x + b.hi.x, 0.0f, 1e-3f) << "the character stands centred on x";
}

// Poses the body at intervals through every animation and checks, in the head's own frame, that
// the neck ends just inside the head and within its outline.
TEST(GeneratedCharacter, HeadSitsOnTheNeckInEveryAnimation) {
    const LoadedBody& b = body();
    const int neck = b.jointIndex("NECK");
    const int headJoint = b.jointIndex("HEAD_CONTAINER");
    for (const Animation& a : recipe().animations) {
        std::string error;
        const auto anim = loadAnimation(humanDir / a.file, b, error);
        ASSERT_TRUE(anim) << error;
        // Steps by an eighth of the animation, so long and short ones get the same number of
        // samples. The duration has to be above zero.
        for (float t = 0; t <= anim->duration; t += anim->duration / 8) {
            const std::vector<glm::mat4> joints = poseJoints(b, &*anim, t, true);
            // The neck box in the head joint's frame: its top reaches just into the head.
            const LoadedMesh skinned = skinBody(b, joints);
            // Undoing the head joint's movement brings the posed neck back to where the head mesh
            // is stored, so it can be compared with the untransformed head however the body leans.
            const glm::mat4 toHead = glm::inverse(joints[headJoint]);
            Bounds neckBox;
            for (std::size_t i = 0; i < skinned.positions.size(); ++i) {
                // A vertex stores a position in the skin's joint list, not a body joint, so it is
                // translated through skinJoints first. Asking for a full weight leaves out
                // vertices blended with a neighbouring joint.
                if (b.skinJoints[b.mesh.joints[i].x] == neck && b.mesh.weights[i].x == 1.0f) {
                    neckBox.add({glm::vec3(toHead * glm::vec4(skinned.positions[i], 1.0f))});
                }
            }
            Bounds h;
            h.add(head().positions);
            // Also fails if no vertex matched the neck, because empty bounds have lo above hi.
            ASSERT_LT(neckBox.lo.y, neckBox.hi.y) << a.name;
            EXPECT_NEAR(h.lo.y, 0.0f, 1e-4f);
            // The two limits together allow an overlap of more than 0 and less than 1 unit: no gap
            // at the throat, and no neck rising far into the head.
            EXPECT_GT(neckBox.hi.y, h.lo.y) << a.name << " at " << t << ": the neck reaches into the head";
            EXPECT_LT(neckBox.hi.y, h.lo.y + 1.0f) << a.name << " at " << t;
            EXPECT_GT(neckBox.lo.x, h.lo.x) << "the neck lies under the head";
            EXPECT_LT(neckBox.hi.x, h.hi.x);
            EXPECT_GT(neckBox.lo.z, h.lo.z);
            EXPECT_LT(neckBox.hi.z, h.hi.z);
        }
    }
}

TEST(GeneratedCharacter, FacesForwardAlongZ) {
    // The nose and the toes point towards +z; the back of the head reaches less far back.
    Bounds h;
    h.add(head().positions);
    // The head mesh is in its joint's frame, so this compares its reach in front of the joint with
    // its reach behind it.
    EXPECT_GT(h.hi.z, -h.lo.z);
    Bounds feet;
    const LoadedBody& b = body();
    const int foot = b.jointIndex("FOOT_L");
    for (std::size_t i = 0; i < b.mesh.positions.size(); ++i) {
        // Reads the stored positions without posing them, as the bind pose is enough to tell front
        // from back. Only vertices that belong wholly to the foot count.
        if (b.skinJoints[b.mesh.joints[i].x] == foot && b.mesh.weights[i].x == 1.0f) feet.add({b.mesh.positions[i]});
    }
    // The toes must reach half as far again as the heel: a heel at -2 calls for toes beyond 3.
    EXPECT_GT(feet.hi.z, 1.5f * -feet.lo.z);
}

TEST(GeneratedCharacter, BothSkinsShareOneLayoutAndDifferOnlyInSkin) {
    pack::PixelImage white, black;
    std::string error;
    ASSERT_TRUE(pack::readPng(humanDir / "textures" / "male_white.png", white, error)) << error;
    ASSERT_TRUE(pack::readPng(humanDir / "textures" / "male_black.png", black, error)) << error;
    ASSERT_EQ(white.width, black.width);
    ASSERT_EQ(white.height, black.height);
    std::size_t differing = 0;
    // A pixel is four bytes and counts once, however many of its channels differ.
    for (std::size_t i = 0; i < white.pixels.size(); i += 4) {
        differing += std::memcmp(&white.pixels[i], &black.pixels[i], 4) != 0 ? 1 : 0;
    }
    EXPECT_GT(differing, 0u);
    // The byte count over 4 is the number of pixels, and half of that is the limit: a 64 by 64
    // picture has 16384 bytes and 4096 pixels, so fewer than 2048 may differ.
    EXPECT_LT(differing, white.pixels.size() / 4 / 2) << "the clothes are the same in both";
}

// Opens each file twice: with tinygltf alone to see what it contains, then through loadAnimation
// to check it against the body's skeleton.
TEST(GeneratedCharacter, EachAnimationFileHoldsTheSkeletonAndOneAnimation) {
    for (const Animation& a : recipe().animations) {
        SCOPED_TRACE(a.file);
        tinygltf::TinyGLTF gltf;
        tinygltf::Model model;
        std::string err, warn;
        ASSERT_TRUE(gltf.LoadBinaryFromFile(&model, &err, &warn, (humanDir / a.file).string())) << err;
        ASSERT_EQ(model.animations.size(), 1u);
        EXPECT_EQ(model.animations[0].name, a.name);
        std::vector<std::string> nodeNames;
        for (const tinygltf::Node& n : model.nodes) nodeNames.push_back(n.name);
        // Joints are looked up by name, so the nodes may come in a different order and the file
        // may hold others besides.
        for (const LoadedJoint& j : body().joints) {
            EXPECT_NE(std::find(nodeNames.begin(), nodeNames.end(), j.name), nodeNames.end()) << j.name;
        }
        std::string error;
        const auto loaded = loadAnimation(humanDir / a.file, body(), error);
        ASSERT_TRUE(loaded) << error;
        EXPECT_FLOAT_EQ(loaded->duration, a.duration);
        // rotations has an entry for each body joint, in the same order. Even a joint that keeps
        // still in an animation needs a key there.
        for (std::size_t j = 0; j < body().joints.size(); ++j) {
            EXPECT_FALSE(loaded->rotations[j].times.empty()) << body().joints[j].name << " has no rotation track";
        }
    }
}

}  // namespace
