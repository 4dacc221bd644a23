// The geometric primitives at the cases where they are easy to get wrong: strict end
// points, collinear segments, tangents, starts inside, coinciding centres, and the angle
// wrap with the single-precision π.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/objects/Geometrics.h"

namespace {

using engine::Vec2;

// Feeds tables of shapes to the intersection functions and exact numbers to the angle functions.
// Each intersection returns whether it hit and writes the contact through its last argument only
// on a hit. This point, which no case has as a real contact, is therefore put in before the calls
// and must still be there after a miss.
const Vec2 kUntouched(-999.0f, -999.0f);

TEST(Geometrics, SignedTriangleAreaIsPositiveCounterClockwise) {
    // The result is twice the area, the plain cross product: 10 * 10 - 0 * 0 = 100 for a triangle
    // of area 50. Swapping two corners flips the sign, and corners in a line give 0.
    EXPECT_EQ(Geometrics::Signed2DTriArea({0, 0}, {10, 0}, {0, 10}), 100.0f);
    EXPECT_EQ(Geometrics::Signed2DTriArea({0, 0}, {0, 10}, {10, 0}), -100.0f);
    EXPECT_EQ(Geometrics::Signed2DTriArea({0, 0}, {5, 0}, {10, 0}), 0.0f);
}

TEST(Geometrics, SegmentAgainstSegment) {
    struct Case {
        const char* what;
        Vec2 a, b, c, d;
        bool hit;
        Vec2 contact;
    };
    // A hit needs a crossing strictly inside both segments, so a shared end point is a miss. In
    // the row that stops short the lines would meet at (5, 5), past the end at (4, 4).
    const Case cases[] = {
        {"crossing diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {"touching at an end point", {0, 0}, {10, 0}, {10, 0}, {10, 10}, false, kUntouched},
        {"collinear and overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false, kUntouched},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, kUntouched},
        {"line crosses but segment stops short", {0, 0}, {4, 4}, {0, 10}, {10, 0}, false,
         kUntouched},
        {"crossing off centre", {0, 0}, {10, 0}, {2, -5}, {2, 5}, true, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 out = kUntouched;
        EXPECT_EQ(Geometrics::segmentIntersectSegment(c.a, c.b, c.c, c.d, out), c.hit);
        EXPECT_EQ(out, c.contact);
    }
}

TEST(Geometrics, SegmentAgainstCircle) {
    struct Case {
        const char* what;
        Vec2 p0, p1, center;
        float radius;
        bool hit;
        Vec2 contact;
    };
    // The contact is the first point of the circle met on the way from p0, so reversing the
    // segment moves it from (-5, 0) to (5, 0). A start inside is its own contact. Unlike two
    // circles, a tangent counts as a hit. A segment of no length has no direction and is judged by
    // whether its point lies within the radius, rim included.
    const Case cases[] = {
        {"through the circle", {-20, 0}, {20, 0}, {0, 0}, 5, true, {-5, 0}},
        {"through it the other way", {20, 0}, {-20, 0}, {0, 0}, 5, true, {5, 0}},
        {"starting inside", {1, 0}, {20, 0}, {0, 0}, 5, true, {1, 0}},
        {"ending before the circle", {-20, 0}, {-10, 0}, {0, 0}, 5, false, kUntouched},
        {"tangent", {-20, 5}, {20, 5}, {0, 0}, 5, true, {0, 5}},
        {"pointing away from outside", {10, 0}, {20, 0}, {0, 0}, 5, false, kUntouched},
        {"line misses", {-20, 6}, {20, 6}, {0, 0}, 5, false, kUntouched},
        {"point segment inside", {1, 1}, {1, 1}, {0, 0}, 5, true, {1, 1}},
        {"point segment on the rim", {5, 0}, {5, 0}, {0, 0}, 5, true, {5, 0}},
        {"point segment outside", {6, 0}, {6, 0}, {0, 0}, 5, false, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 out = kUntouched;
        EXPECT_EQ(Geometrics::segmentIntersectSphere(c.p0, c.p1, c.center, c.radius, out), c.hit);
        EXPECT_EQ(out, c.contact);
    }
}

TEST(Geometrics, CircleAgainstCircle) {
    struct Case {
        const char* what;
        Vec2 c1;
        float r1;
        Vec2 c2;
        float r2;
        bool hit;
        Vec2 contact;
    };
    // The contact lies on the second circle's rim, on the side facing the first: 8 - 5 = 3 and 6 -
    // 4 = 2. Touching, with a distance of 10 = 5 + 5, is a miss. With equal centres there is no
    // direction to go in, so the centre itself is given.
    const Case cases[] = {
        {"overlapping", {0, 0}, 5, {8, 0}, 5, true, {3, 0}},
        {"touching", {0, 0}, 5, {10, 0}, 5, false, kUntouched},
        {"same centre", {2, 3}, 1, {2, 3}, 1, true, {2, 3}},
        {"apart", {0, 0}, 1, {0, 10}, 1, false, kUntouched},
        {"contact on the second rim, vertical", {0, 0}, 5, {0, 6}, 4, true, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 out = kUntouched;
        EXPECT_EQ(Geometrics::SphereIntersectSphere(c.c1, c.r1, c.c2, c.r2, out), c.hit);
        EXPECT_EQ(out, c.contact);
    }
}

// A "nan" in a definition file reads as NaN; such a shape once touched everything it was
// tested against, ending every run at once.
TEST(Geometrics, ShapesWithNaNNeverTouch) {
    // Every ordered comparison with NaN is false, so a check of the form "too far apart, so no
    // hit" would let such a shape through as a hit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vec2 out = kUntouched;
    EXPECT_FALSE(Geometrics::segmentIntersectSphere({-20, 0}, {20, 0}, {0, 0}, nan, out));
    EXPECT_FALSE(Geometrics::segmentIntersectSphere({1, 1}, {1, 1}, {0, 0}, nan, out));
    EXPECT_FALSE(Geometrics::segmentIntersectSphere({nan, 0}, {20, 0}, {0, 0}, 5, out));
    EXPECT_FALSE(Geometrics::SphereIntersectSphere({0, 0}, nan, {1, 0}, 5, out));
    EXPECT_FALSE(Geometrics::segmentIntersectSegment({0, 0}, {10, 10}, {0, 10}, {nan, 0}, out));
    EXPECT_EQ(out, kUntouched);
}

TEST(Geometrics, AngleWrapUsesSinglePrecisionPi) {
    // This is the float π widened to double, slightly more than the double π. The exact
    // comparisons below hold only while the wrap uses this value for both its limits and its full
    // turn.
    const double p = 3.1415927410125732;
    EXPECT_EQ(Geometrics::kAnglePi, p);
    EXPECT_EQ(Geometrics::angleSum(3.0, 0.5), 3.5 - 6.2831854820251465);
    EXPECT_EQ(Geometrics::angleSum(3.0, 0.5), -2.7831854820251465);
    // -3 - 3 = -6 lies below -π, so one full turn is added, giving about 0.283.
    EXPECT_EQ(Geometrics::angleDiff(-3.0, 3.0), -6.0 + 6.2831854820251465);
    EXPECT_EQ(Geometrics::angleDiff(-3.0, 3.0), 0.2831854820251465);
    // Both limits belong to the range: exactly π and exactly -π come back unchanged.
    EXPECT_EQ(Geometrics::angleSum(p, 0.0), p);
    EXPECT_EQ(Geometrics::angleSum(-p, 0.0), -p);
    EXPECT_EQ(Geometrics::angleSum(1.0, 2.0), 3.0);
    EXPECT_EQ(Geometrics::angleDiff(0.25, -0.5), Geometrics::angleSum(0.25, 0.5));
}

// Rotations come from level data; a world turned by an absurd angle once made the wrap
// loop forever, and an infinite one can never leave it.
TEST(Geometrics, AngleWrapEndsForFarOutAndInfiniteAngles) {
    // Near 1e30 neighbouring doubles are about 1.4e14 apart, so subtracting a single turn changes
    // nothing and repeated subtraction would never end. Only the range is checked, as no
    // meaningful angle is left at that size.
    const double far = Geometrics::angleSum(1e30, 0.0);
    EXPECT_GE(far, -Geometrics::kAnglePi);
    EXPECT_LE(far, Geometrics::kAnglePi);
    const double wound = Geometrics::angleSum(1000.0 * 2.0 * Geometrics::kAnglePi + 0.5, 0.0);
    EXPECT_NEAR(wound, 0.5, 1e-9);
    // Infinity has no remainder, so the result is NaN, and callers have to expect that.
    EXPECT_TRUE(std::isnan(Geometrics::angleSum(std::numeric_limits<double>::infinity(), 0.0)));
    EXPECT_TRUE(std::isnan(Geometrics::angleDiff(std::nan(""), 0.0)));
}

}  // namespace
