// Shape records from definition maps, the pairwise test on placed shapes, and the shape
// list reader with its reverse order and origin-anchored bounds.
#include <gtest/gtest.h>

#include "game/objects/Collision.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;
using Shape = Collision::Shape;

// Builds circle and segment definitions as value maps and follows them through the collision code.
// A map becomes a Collision::Parameters record, whose kind depends on the keys present, and the
// record becomes a Collision. Its placed geometry starts equal to the local geometry, and the
// placed one is what collide reads, writing the contact point to an out argument. The last tests
// give whole lists to getCollisionsData, which fills the shape records and their bounds in one
// call.
ValueMap circle(const char* id, float x, float y, float r) {
    return ValueMap{{"id", id}, {"x", x}, {"y", y}, {"r", r}};
}
ValueMap segment(const char* id, float x, float y, float x1, float y1) {
    return ValueMap{{"id", id}, {"x", x}, {"y", y}, {"x1", x1}, {"y1", y1}};
}

TEST(CollisionParameters, KindFollowsTheKeysPresent) {
    const Collision::Parameters both(ValueMap{{"x", 1}, {"y", 2}, {"r", 3}, {"x1", 4}});
    EXPECT_EQ(both.shape, Shape::Segment);
    EXPECT_EQ(both.x, 1.0f);
    EXPECT_EQ(both.y, 2.0f);
    EXPECT_EQ(both.r, 3.0f);  // stored, ignored
    EXPECT_EQ(both.x1, 4.0f);
    EXPECT_EQ(both.y1, 0.0f);

    const Collision::Parameters round(ValueMap{{"r", 7.5}, {"id", "head"}});
    EXPECT_EQ(round.shape, Shape::Circle);
    EXPECT_EQ(round.id, "head");
    EXPECT_EQ(round.r, 7.5f);

    // With neither "r" nor "x1" the record is a segment as well, so a circle needs "r" present and
    // "x1" absent.
    const Collision::Parameters none(ValueMap{{"x", 3}, {"y1", 9}});
    EXPECT_EQ(none.shape, Shape::Segment);
    EXPECT_EQ(none.y1, 0.0f);  // "y1" counts only with "x1"

    const Collision::Parameters converted(ValueMap{{"x", "12"}, {"r", true}});
    EXPECT_EQ(converted.x, 12.0f);
    EXPECT_EQ(converted.r, 1.0f);
}

TEST(Collision, PlacedGeometryStartsAtTheLocalGeometry) {
    const Collision c(Collision::Parameters(circle("c", 10, 20, 5)));
    EXPECT_EQ(c.center, Vec2(10, 20));
    EXPECT_EQ(c.localCenter, Vec2(10, 20));
    EXPECT_EQ(c.radius, 5.0f);
    EXPECT_EQ(c.localRadius, 5.0f);
    // The fields of the other kind stay zero: a circle has no start point, and the segment further
    // down has radius 0.
    EXPECT_EQ(c.start, Vec2());
    EXPECT_EQ(c.id, "c");

    const Collision s(Collision::Parameters(segment("s", 1, 2, 3, 4)));
    EXPECT_EQ(s.start, Vec2(1, 2));
    EXPECT_EQ(s.end, Vec2(3, 4));
    EXPECT_EQ(s.localEnd, Vec2(3, 4));
    EXPECT_EQ(s.radius, 0.0f);
}

TEST(Collision, CollideDispatchesOnBothKinds) {
    const Collision horizontal(Collision::Parameters(segment("h", -20, 0, 20, 0)));
    const Collision vertical(Collision::Parameters(segment("v", 3, -10, 3, 10)));
    const Collision ball(Collision::Parameters(circle("b", 0, 0, 5)));
    const Collision other(Collision::Parameters(circle("o", 8, 0, 5)));

    Vec2 out;
    EXPECT_TRUE(horizontal.collide(vertical, out));
    EXPECT_EQ(out, Vec2(3, 0));
    EXPECT_TRUE(horizontal.collide(ball, out));
    // The segment runs from x = -20 to the right and enters the circle of radius 5 around the
    // origin at x = -5. A segment listed from right to left would enter at x = 5, so the order of
    // its ends matters.
    EXPECT_EQ(out, Vec2(-5, 0));  // first point of this segment in the circle
    EXPECT_TRUE(ball.collide(vertical, out));
    // At x = 3 the circle of radius 5 is crossed at y = ±4, as 25 - 9 = 16. The segment runs
    // upwards from y = -10, so the lower crossing comes first.
    EXPECT_EQ(out, Vec2(3, -4));  // first point of the other segment in this circle
    EXPECT_TRUE(ball.collide(other, out));
    // The centres are 8 apart and the radii add up to 10, so the circles overlap. The point on the
    // other rim facing this centre is at 8 - 5 = 3.
    EXPECT_EQ(out, Vec2(3, 0));  // on the other circle, facing this centre

    const Collision far(Collision::Parameters(circle("f", 100, 0, 5)));
    // A value that no contact here would give, to show that a miss leaves the out argument
    // untouched.
    out = Vec2(7, 7);
    EXPECT_FALSE(far.collide(horizontal, out));
    EXPECT_FALSE(far.collide(ball, out));
    EXPECT_EQ(out, Vec2(7, 7));
}

TEST(Collision, CollideUsesThePlacedGeometry) {
    Collision a(Collision::Parameters(circle("a", 0, 0, 5)));
    const Collision b(Collision::Parameters(circle("b", 0, 0, 5)));
    // Only the placed centre moves; the local one stays at the origin, where both circles
    // coincide. A test on local geometry would therefore report a hit here too.
    a.center = Vec2(100, 0);  // as its owner would place it
    Vec2 out;
    EXPECT_FALSE(a.collide(b, out));
    a.center = Vec2(8, 0);
    EXPECT_TRUE(a.collide(b, out));
    EXPECT_EQ(out, Vec2(5, 0));
}

TEST(CollisionList, EntriesAreStoredInReverseFileOrder) {
    const ValueMap map{{"collisions", ValueVector{circle("A", 1, 1, 1), circle("B", 2, 2, 1),
                                                  segment("C", 0, 0, 1, 1)}}};
    std::vector<Collision::Parameters> shapes;
    Geometrics::Rectangle bounds(9, 9, 9, 9);
    Collision::getCollisionsData(shapes, bounds, map, "collisions");
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].id, "C");
    EXPECT_EQ(shapes[1].id, "B");
    EXPECT_EQ(shapes[2].id, "A");
}

TEST(CollisionList, BoundsSpanTheShapesAndTheOrigin) {
    struct Case {
        const char* what;
        ValueVector entries;
        Geometrics::Rectangle expected;
    };
    // The box is grown from the origin and not from the first shape. The circle at (100, 50) with
    // radius 10 covers x 90 to 110 and y 40 to 60, yet its box starts at (0, 0). Likewise the one
    // at (-50, -50) ends at (0, 0).
    const Case cases[] = {
        {"two crossing segments",
         {segment("h", -10, 5, 20, 5), segment("v", 0, -30, 0, 40)},
         {-10, -30, 20, 40}},
        {"a circle away from the origin", {circle("c", 100, 50, 10)}, {0, 0, 110, 60}},
        {"a reversed segment", {segment("s", 5, 8, 2, 3)}, {0, 0, 5, 8}},
        {"a circle left of and below the origin", {circle("c", -50, -50, 10)},
         {-60, -60, 0, 0}},
        {"an empty list", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Collision::Parameters> shapes;
        // The box starts with values of its own, so the cases also prove that the reader replaces
        // it and does not extend it. The empty list must give all zeros.
        Geometrics::Rectangle bounds(1, 2, 3, 4);
        Collision::getCollisionsData(shapes, bounds, ValueMap{{"key", c.entries}}, "key");
        EXPECT_EQ(bounds, c.expected);
        EXPECT_EQ(shapes.size(), c.entries.size());
    }
}

TEST(CollisionList, AMissingKeyLeavesTheShapesAndResetsTheBounds) {
    std::vector<Collision::Parameters> shapes(2);
    Geometrics::Rectangle bounds(1, 2, 3, 4);
    const ValueMap map{{"collisions", ValueVector{circle("A", 1, 1, 1)}}};
    // The map has a list, but under another key. Shapes and bounds then part ways: the two records
    // already in the vector stay, while the box is reset.
    Collision::getCollisionsData(shapes, bounds, map, "collisions-running");
    EXPECT_EQ(shapes.size(), 2u);
    EXPECT_EQ(bounds, Geometrics::Rectangle());
}

}  // namespace
