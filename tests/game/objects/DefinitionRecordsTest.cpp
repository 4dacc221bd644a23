// Definition records read from settings maps: texture parts, animation entries, runner,
// obstacle and pickup definitions, and the colour conversions.
#include <gtest/gtest.h>

#include "game/objects/AnimationBuilder.h"
#include "game/objects/GameColors.h"
#include "game/objects/GameObstacle.h"
#include "game/objects/GamePickup.h"
#include "game/objects/GameObjectTexture.h"
#include "game/runner/GameRunner.h"

namespace {

using engine::Color3B;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;
using Texture = GameObjectTexture::Texture;

// Turns hand-written settings maps into definition records and compares their fields with the
// expected values and defaults. A texture part is read from its map together with a pattern for
// the frame name. Object and runner definitions read nested lists of such maps, keep them in
// reverse file order and take their bounds from the shapes. Where a record can also be made
// without a map, both ways are compared, because their defaults need not agree. The colour
// conversions at the end stand alone.
TEST(TextureRecord, MissingKeysTakeTheirDefaults) {
    const Texture t(ValueMap{}, "%s");
    EXPECT_EQ(t.texture, "");
    EXPECT_EQ(t.zIndex, 0);
    EXPECT_EQ(t.name, "");
    EXPECT_EQ(t.defaultColor, Color3B::WHITE);
    EXPECT_EQ(t.group, -1);
    EXPECT_EQ(t.offset, Vec2(0, 0));
    EXPECT_EQ(t.anchor, Vec2(0.5f, 0.5f));
    EXPECT_EQ(t.scale, Vec2(1, 1));
    EXPECT_EQ(t.angle, 0.0f);
    EXPECT_EQ(t.rotation, 0.0f);
}

TEST(TextureRecord, EveryKeyReachesItsField) {
    // Apart from the colour, each value differs from its default, such as "anchorY" 0 against 0.5,
    // so a key that is not read shows up as a failure.
    const Texture t(ValueMap{{"texture", "rock.png"}, {"zIndex", 3}, {"name", "body"},
                             {"group", 5}, {"defaultColor", "red"}, {"offsetX", 30},
                             {"offsetY", -4.5}, {"anchorX", 0.25}, {"anchorY", 0},
                             {"angle", 90}, {"scale", 2}, {"scaleY", 3}, {"rotation", -45}},
                    "%s");
    EXPECT_EQ(t.texture, "rock.png");
    EXPECT_EQ(t.zIndex, 3);
    EXPECT_EQ(t.name, "body");
    EXPECT_EQ(t.group, 5);
    EXPECT_EQ(t.defaultColor, Color3B::WHITE);  // no text names a colour
    EXPECT_EQ(t.offset, Vec2(30, -4.5f));
    EXPECT_EQ(t.anchor, Vec2(0.25f, 0));
    EXPECT_EQ(t.angle, 90.0f);
    EXPECT_EQ(t.scale, Vec2(2, 3));  // "scale" is the default of the missing "scaleX"
    EXPECT_EQ(t.rotation, -45.0f);
}

TEST(TextureRecord, ThePatternNamesTheFrame) {
    EXPECT_EQ(Texture(ValueMap{{"texture", "coin"}}, "pickups/%s.png").texture,
              "pickups/coin.png");
    // A missing name still goes through the pattern, so the frame name is not empty here. Only a
    // bare "%s" keeps it empty, as in the first test.
    EXPECT_EQ(Texture(ValueMap{}, "pickups/%s.png").texture, "pickups/.png");
    // A value with conversions in it is an argument, never a pattern.
    EXPECT_EQ(Texture(ValueMap{{"texture", "%d%s"}}, "%s").texture, "%d%s");
    // A pattern that does not take one string gives the formatter's fallback, not UB.
    EXPECT_EQ(Texture(ValueMap{{"texture", "x"}}, "%d").texture, "<format error: %d>");
}

TEST(TextureRecord, TheListIsReadInReverseFileOrder) {
    const ValueMap map{{"textures", ValueVector{ValueMap{{"texture", "A"}},
                                                ValueMap{{"texture", "B"}},
                                                ValueMap{{"texture", "C"}}}}};
    std::vector<Texture> textures;
    Texture::getTexturesData(textures, map, "%s");
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0].texture, "C");
    EXPECT_EQ(textures[1].texture, "B");
    EXPECT_EQ(textures[2].texture, "A");

    // One part is in the vector beforehand: without a "textures" key the reader must leave it
    // there and not clear the list.
    std::vector<Texture> untouched(1, Texture(ValueMap{}, "%s"));
    Texture::getTexturesData(untouched, ValueMap{}, "%s");
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(ObjectDefinition, DefaultsOfADefaultRecordAndOfAnEmptyMapAgree) {
    const GameObject::Parameters fromNothing;
    const GameObstacle::Parameters fromEmptyMap{ValueMap{}};
    // Once both records compare equal, the checks below on one of them hold for the other. A
    // default changed only in the record or only in the map reader fails here.
    EXPECT_EQ(fromNothing, fromEmptyMap);
    EXPECT_EQ(fromNothing.rotationSpring, 0.8f);
    EXPECT_EQ(fromNothing.rotationDamping, 0.5f);
    EXPECT_EQ(fromNothing.rotationMaxSpeed, 1.0f);
    EXPECT_EQ(fromNothing.speed, 0.0f);
    EXPECT_EQ(fromNothing.spriteAnchor, Vec2());
    EXPECT_TRUE(fromNothing.textures.empty());
    EXPECT_TRUE(fromNothing.collisions.empty());
    EXPECT_EQ(fromNothing.bounds, Geometrics::Rectangle());
}

TEST(ObjectDefinition, ReadsEveryKey) {
    const ValueMap map{
        {"id", "rock"}, {"name", "a rock"}, {"speed", 12}, {"rotationSpring", 0.1},
        {"rotationDamping", 0.2}, {"rotationMaxSpeed", 0.3}, {"spriteAnchorX", 0.5},
        {"spriteAnchorY", 1},
        {"textures", ValueVector{ValueMap{{"texture", "A"}}, ValueMap{{"texture", "B"}}}},
        {"collisions", ValueVector{ValueMap{{"x", 10}, {"y", 5}, {"r", 5}}}}};
    const GamePickup::Parameters p(map);
    EXPECT_EQ(p.id, "rock");
    EXPECT_EQ(p.name, "a rock");
    EXPECT_EQ(p.speed, 12.0f);
    // Exact comparison works because 0.1 narrowed to float is the same value as the literal 0.1f.
    EXPECT_EQ(p.rotationSpring, 0.1f);
    EXPECT_EQ(p.rotationDamping, 0.2f);
    EXPECT_EQ(p.rotationMaxSpeed, 0.3f);
    EXPECT_EQ(p.spriteAnchor, Vec2(0.5f, 1));
    ASSERT_EQ(p.textures.size(), 2u);
    EXPECT_EQ(p.textures[0].texture, "B");  // reverse file order, names unchanged ("%s")
    ASSERT_EQ(p.collisions.size(), 1u);
    EXPECT_EQ(p.collisions[0].shape, Collision::Shape::Circle);
    // The circle at (10, 5) with radius 5 covers x 5 to 15 and y 0 to 10. The box also takes in
    // the origin, so its left edge is 0 and not 5.
    EXPECT_EQ(p.bounds, Geometrics::Rectangle(0, 0, 15, 10));
}

TEST(RunnerDefinition, AnchorDefaultsDifferBetweenDefaultAndFileRecords) {
    const GameRunner::Parameters byDefault;
    // Unlike the object definitions above, a runner record made without a map is not the same as
    // one read from a map that lacks the anchor keys: (0, 0) against (0.5, 0.5).
    EXPECT_EQ(byDefault.anchor, Vec2(0, 0));
    const GameRunner::Parameters fromFile{ValueMap{{"id", "indi"}}};
    EXPECT_EQ(fromFile.id, "indi");
    EXPECT_EQ(fromFile.anchor, Vec2(0.5f, 0.5f));
    EXPECT_EQ(fromFile.animation.delay, 0.01f);
    EXPECT_EQ(fromFile.animation.nFrames, 0);
    EXPECT_EQ(fromFile.animation.framesName, "");
    EXPECT_TRUE(fromFile.collisions.empty());
}

TEST(RunnerDefinition, ReadsAnimationAndRunningShapes) {
    const ValueMap map{
        {"id", "indi"}, {"anchor-x", 0.25}, {"anchor-y", 0},
        {"animation", ValueMap{{"delay", 0.04}, {"n-frames", 12}, {"frames-name", "run"}}},
        // "collisions" belongs to objects: the runner reads only its running shapes.
        {"collisions", ValueVector{ValueMap{{"r", 100}}}},
        {"collisions-running",
         ValueVector{ValueMap{{"id", "a"}, {"r", 1}}, ValueMap{{"id", "b"}, {"x1", 2}}}}};
    const GameRunner::Parameters r(map);
    EXPECT_EQ(r.anchor, Vec2(0.25f, 0));
    EXPECT_EQ(r.animation.delay, 0.04f);
    EXPECT_EQ(r.animation.nFrames, 12);
    EXPECT_EQ(r.animation.framesName, "run");
    ASSERT_EQ(r.collisions.size(), 2u);
    EXPECT_EQ(r.collisions[0].id, "b");
    // Circle "a" with radius 1 around the origin gives -1 to 1 on both axes, and segment "b" from
    // the origin to x = 2 moves the right edge to 2. Had the circle of radius 100 under
    // "collisions" been read, the box would reach 100 on every side.
    EXPECT_EQ(r.bounds, Geometrics::Rectangle(-1, -1, 2, 1));
}

TEST(GameColors, ThreeElementListsNarrowToEightBits) {
    const Color3B fallback(1, 2, 3);
    struct Case {
        const char* what;
        ValueVector list;
        Color3B expected;
    };
    // Elements keep their low eight bits and are not clamped: 300 - 256 = 44, -1 becomes 255 and
    // 256 becomes 0. Reals lose their fraction first. A list that does not have exactly three
    // elements is neither padded nor cut; the caller's fallback comes back whole.
    const Case cases[] = {
        {"narrowed", {300, 20, 5}, {44, 20, 5}},
        {"negative wraps", {-1, 0, 256}, {255, 0, 0}},
        {"reals truncate", {10.9, 20.2, 30.5}, {10, 20, 30}},
        {"numeric text", {"255", "128", "0"}, {255, 128, 0}},
        {"too short", {1, 2}, fallback},
        {"too long", {1, 2, 3, 4}, fallback},
        {"empty", {}, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GameColors::arrayToColor3B(c.list, fallback), c.expected);
    }
    // Even a plain colour name gives white, which is why "red" in the texture test above ends as
    // white too.
    EXPECT_EQ(GameColors::stringToColor3B("black"), Color3B::WHITE);
    EXPECT_EQ(GameColors::stringToColor3B(""), Color3B::WHITE);
}

}  // namespace
