// Geometric primitives of the collision shapes: the signed triangle area, segment against
// segment, segment against circle, circle against circle, and the angle arithmetic that
// wraps into [-P, P]. All are pure functions of their arguments: no state, no allocation,
// single-precision floats except the angle functions, which work in double. A NaN in a
// shape makes the intersection tests report no contact.
#pragma once

#include "engine/core/Math.h"

namespace Geometrics {

// An axis-aligned box: `min` holds the smallest x and y, `max` the largest.
struct Rectangle {
    engine::Vec2 min;  // (0, 0) by default
    engine::Vec2 max;  // (0, 0) by default

    constexpr Rectangle() = default;
    constexpr Rectangle(float minX, float minY, float maxX, float maxY)
        : min(minX, minY), max(maxX, maxY) {}
    constexpr bool operator==(const Rectangle&) const = default;
};

// π rounded to single precision and widened to double (3.1415927410125732, not the
// double π): the angle wrap uses this value, so angles stored as floats wrap exactly.
inline constexpr double kAnglePi = static_cast<double>(3.14159265358979323846f);

// Twice the signed area of triangle a, b, c; positive when a, b, c turn counter-clockwise.
float Signed2DTriArea(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c);

// Do segments ab and cd cross? Strict: segments that only touch at an end point, or that
// lie on one line, do not. `out` receives the crossing point and is written only on true.
bool segmentIntersectSegment(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d,
                             engine::Vec2& out);

// Does the segment p0-p1 reach the circle (a tangent counts)? `out` receives the first
// point of the segment, seen from p0, on or inside the circle; written only on true.
// A segment whose end points coincide is a point: it hits when p0 lies on or inside.
bool segmentIntersectSphere(engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 center, float radius,
                            engine::Vec2& out);

// Do the circles overlap (touching ones do not)? `out` receives the point of the second
// circle's rim that faces the first centre, or the second centre when both coincide;
// written only on true.
bool SphereIntersectSphere(engine::Vec2 center1, float radius1, engine::Vec2 center2,
                           float radius2, engine::Vec2& out);

// a + b wrapped into [-P, P] with P = kAnglePi; both ends can be returned. Sums beyond
// 64 turns are reduced in one step first; an infinite or NaN sum gives NaN.
double angleSum(double a, double b);
// a - b wrapped the same way; equal to angleSum(a, -b).
double angleDiff(double a, double b);

}  // namespace Geometrics
