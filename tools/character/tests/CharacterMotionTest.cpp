// How the built character moves, measured on the files the asset build wrote as the game
// plays them (nearest key frame): feet on the ground, a stride at the track's speed, an
// idle that breathes, loops that close, and falls that end lying still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tools/character/GltfCharacter.h"
#include "tools/character/Recipe.h"

namespace {

namespace fs = std::filesystem;
using namespace character;

// The files are read from the resource folder, so the asset build must have run before these
// tests.
const fs::path humanDir = fs::path(PEBBLE_RESOURCE_DIR) / "3d" / "human";
// About 233.3 units per second, or 3.9 units in each frame of a sixtieth of a second.
constexpr float trackSpeed = 700.0f / 3.0f;  // world speed 700 points/s at the runner's scale 3
constexpr float frameStep = 1.0f / 60.0f;

// Everything needed to pose the character: the recipe for names and files, the skinned body, and
// the head as a mesh of its own that hangs on one joint.
struct Character {
    Recipe recipe;
    LoadedBody body;
    LoadedMesh head;
    int headJoint = -1;

    // Finds the file through the recipe and loads it against the body's skeleton, afresh on each
    // call. A missing name or a failed load is recorded as a test failure and gives an empty
    // animation.
    LoadedAnimation animation(const std::string& name) const {
        for (const Animation& a : recipe.animations) {
            if (a.name != name) continue;
            std::string error;
            auto loaded = loadAnimation(humanDir / a.file, body, error);
            EXPECT_TRUE(loaded) << error;
            return loaded ? *loaded : LoadedAnimation{};
        }
        ADD_FAILURE() << "no animation " << name;
        return {};
    }
    // Returns the body's vertices followed by the head's. The order does not depend on the pose,
    // so index i is the same vertex at every time and in every animation; the tests that measure
    // distances rely on this. It needs a valid headJoint.
    std::vector<glm::vec3> points(const LoadedAnimation& a, float t) const {
        const std::vector<glm::mat4> joints = poseJoints(body, &a, t, true);
        std::vector<glm::vec3> all = skinBody(body, joints).positions;
        const std::vector<glm::vec3> h = transformed(head, joints[headJoint]).positions;
        all.insert(all.end(), h.begin(), h.end());
        return all;
    }
};

const Character& character() {
    // Loaded once on first use and shared by all tests. The members are filled only if recipe,
    // body and head all loaded; otherwise headJoint stays at -1.
    static const Character c = [] {
        Character out;
        std::string error;
        auto recipe = readRecipe(PEBBLE_CHARACTER_RECIPE, error);
        EXPECT_TRUE(recipe) << error;
        auto body = loadBody(humanDir / "models" / "spy.c3b", error);
        EXPECT_TRUE(body) << error;
        auto head = loadHead(humanDir / "models" / "head" / "h-exp3.c3b", error);
        EXPECT_TRUE(head) << error;
        if (recipe && body && head) {
            out.recipe = *recipe;
            out.body = *body;
            out.head = *head;
            out.headJoint = out.body.jointIndex("HEAD_CONTAINER");
        }
        return out;
    }();
    return c;
}

// An empty list returns the starting value of 1e9.
float lowest(const std::vector<glm::vec3>& points) {
    float y = 1e9f;
    for (const glm::vec3& p : points) y = std::min(y, p.y);
    return y;
}

float highest(const std::vector<glm::vec3>& points) {
    float y = -1e9f;
    for (const glm::vec3& p : points) y = std::max(y, p.y);
    return y;
}

// Plays every animation in steps of a sixtieth of a second and looks at the lowest vertex of the
// whole character, not just the feet, since a fall may bring any part down. Up to 0.15 units below
// the ground is tolerated.
TEST(CharacterMotion, NoAnimationSinksIntoTheGround) {
    for (const Animation& a : character().recipe.animations) {
        const LoadedAnimation anim = character().animation(a.name);
        for (float t = 0; t <= anim.duration; t += frameStep) {
            ASSERT_GT(lowest(character().points(anim, t)), -0.15f) << a.name << " at " << t << " s";
        }
    }
}

TEST(CharacterMotion, LoopsEndWhereTheyBegin) {
    for (const Animation& a : character().recipe.animations) {
        if (!a.loop) continue;
        const LoadedAnimation anim = character().animation(a.name);
        const std::vector<glm::vec3> start = character().points(anim, 0.0f);
        const std::vector<glm::vec3> end = character().points(anim, anim.duration);
        // Compares vertex by vertex, which would also catch a loop that ends in the same outline
        // with its limbs swapped.
        for (std::size_t i = 0; i < start.size(); ++i) ASSERT_LT(glm::distance(start[i], end[i]), 1e-3f) << a.name;
    }
}

// In the run, a foot on the ground moves backwards as fast as the track under it, so the
// runner seems to push the world along.
TEST(CharacterMotion, RunningFeetMoveBackAtTheTracksSpeedWhileDown) {
    const Character& c = character();
    const LoadedAnimation run = c.animation("run");
    const int foot = c.body.jointIndex("FOOT_L");
    ASSERT_GE(foot, 0);
    int framesDown = 0;
    float speedSum = 0;
    bool wasDown = false;
    float lastZ = 0;
    for (float t = 0; t < run.duration; t += frameStep) {
        // The fourth column of a joint's matrix is its position, here that of the left ankle.
        const glm::vec3 ankle(poseJoints(c.body, &run, t, true)[foot][3]);
        // The ankle sits above the sole, so the foot counts as down while the joint is below 3.05
        // units, not at 0.
        const bool down = ankle.y < 3.05f;
        // Speed is taken only between two frames that are both down; the step in which the foot
        // lands would mix in its forward swing.
        if (down && wasDown) {
            // The character faces +z, so a foot moving backwards loses z and this difference is
            // positive.
            speedSum += (lastZ - ankle.z) / frameStep;
            ++framesDown;
        }
        wasDown = down;
        lastZ = ankle.z;
    }
    ASSERT_GE(framesDown, 2) << "the foot should stay down for a few frames";
    // Averaging evens out single frames; the result may be 10 percent off, roughly 210 to 257
    // units per second.
    EXPECT_NEAR(speedSum / framesDown, trackSpeed, trackSpeed * 0.1f);
    // And both feet leave the ground in between: a run, not a walk.
    int flightFrames = 0;
    // A frame counts as flight when even the lowest vertex is more than half a unit above the
    // ground, which covers both feet at once.
    for (float t = 0; t < run.duration; t += frameStep) flightFrames += lowest(c.points(run, t)) > 0.5f ? 1 : 0;
    EXPECT_GE(flightFrames, 4);
}

// Collects the highest and lowest place of the chest and of the ground contact over the whole
// animation and judges only the spread between them.
TEST(CharacterMotion, IdleBreathesWhileStandingStill) {
    const Character& c = character();
    const LoadedAnimation idle = c.animation("idle_a");
    const int chest = c.body.jointIndex("CHEST");
    float lo = 1e9f, hi = -1e9f, feetLo = 1e9f, feetHi = -1e9f;
    for (float t = 0; t <= idle.duration; t += frameStep) {
        const std::vector<glm::mat4> joints = poseJoints(c.body, &idle, t, true);
        // Follows a point 6 units up the chest in the joint's own frame, so a tilt of the chest
        // counts as well as a rise of the joint.
        const float top = glm::vec3(joints[chest] * glm::vec4(0, 6, 0, 1)).y;
        lo = std::min(lo, top);
        hi = std::max(hi, top);
        const float ground = lowest(c.points(idle, t));
        feetLo = std::min(feetLo, ground);
        feetHi = std::max(feetHi, ground);
    }
    EXPECT_GT(hi - lo, 0.15f) << "the chest should rise and fall";
    EXPECT_LT(hi - lo, 1.5f) << "gently";
    // The spread of the lowest vertex is measured, not its height: breathing must not lift or sink
    // the whole character.
    EXPECT_LT(feetHi - feetLo, 0.05f) << "the feet stay on the ground";
}

TEST(CharacterMotion, EveryFallEndsLyingStill) {
    int falls = 0;
    for (const Animation& a : character().recipe.animations) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with m_death_.
        if (a.name.rfind("m_death_", 0) != 0) continue;
        ++falls;
        SCOPED_TRACE(a.name);
        const LoadedAnimation anim = character().animation(a.name);
        const std::vector<glm::vec3> end = character().points(anim, anim.duration);
        // The standing character is about 53 units tall, so 30 lies well below it and still leaves
        // room for bent limbs.
        EXPECT_LT(highest(end), 30.0f) << "lying down, not standing";
        EXPECT_NEAR(lowest(end), 0.0f, 0.05f) << "on the ground, not above it";
        // The pose 0.3 s before the end must already match the last one vertex by vertex.
        const std::vector<glm::vec3> before = character().points(anim, anim.duration - 0.3f);
        for (std::size_t i = 0; i < end.size(); ++i) ASSERT_LT(glm::distance(before[i], end[i]), 1e-3f) << "still for its last 0.3 s";
    }
    // Keeps the test from passing on a recipe whose falls were renamed or removed.
    EXPECT_EQ(falls, 4);
}

TEST(CharacterMotion, TheFallsDiffer) {
    const Character& c = character();
    const char* names[] = {"m_death_A", "m_death_B", "m_death_C", "m_death_D"};
    std::vector<std::vector<glm::vec3>> ends;
    for (const char* n : names) {
        const LoadedAnimation a = c.animation(n);
        ends.push_back(c.points(a, a.duration));
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            float largest = 0;
            // The largest distance between matching vertices decides, so two final poses may share
            // most of their shape as long as some part lies more than 10 units apart. The shared
            // vertex order of points() makes the indices match.
            for (std::size_t k = 0; k < ends[i].size(); ++k) largest = std::max(largest, glm::distance(ends[i][k], ends[j][k]));
            EXPECT_GT(largest, 10.0f) << names[i] << " and " << names[j] << " end alike";
        }
    }
}

}  // namespace
