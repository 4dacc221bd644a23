#include "game/objects/Geometrics.h"

#include <cmath>

using engine::Vec2;

namespace Geometrics {

float Signed2DTriArea(Vec2 a, Vec2 b, Vec2 c) {
    return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

bool segmentIntersectSegment(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2& out) {
    const float a1 = Signed2DTriArea(a, b, d);
    const float a2 = Signed2DTriArea(a, b, c);
    if (!(a1 * a2 < 0.0f)) {
        return false;
    }
    // The areas against line cd follow from those against ab (the triangle areas of a
    // quadrilateral add up), which saves one area and keeps the signs consistent.
    const float a3 = Signed2DTriArea(c, d, a);
    const float a4 = a3 + a2 - a1;
    if (!(a3 * a4 < 0.0f)) {
        return false;
    }
    const float t = a3 / (a3 - a4);
    out = a + (b - a) * t;
    return true;
}

bool segmentIntersectSphere(Vec2 p0, Vec2 p1, Vec2 center, float radius, Vec2& out) {
    const Vec2 m = p0 - center;
    const float c = m.dot(m) - radius * radius;
    const float length = (p1 - p0).length();
    if (length == 0.0f) {
        // No direction to walk along: the segment is the point p0.
        if (!(c <= 0.0f)) {
            return false;
        }
        out = p0;
        return true;
    }
    const Vec2 dir = (p1 - p0) / length;
    const float b = m.dot(dir);
    if (c > 0.0f && b > 0.0f) {
        return false;  // starts outside and points away
    }
    // The tests are written so that a NaN anywhere (a shape read from a "nan" in a
    // file) misses instead of hitting everything.
    const float disc = b * b - c;
    if (!(disc >= 0.0f)) {
        return false;  // the line misses the circle
    }
    float t = -b - std::sqrt(disc);
    if (!(t <= length)) {
        return false;  // the circle lies beyond the segment's end
    }
    if (t < 0.0f) {
        t = 0.0f;  // the start lies inside: the contact is the start
    }
    out = p0 + dir * t;
    return true;
}

bool SphereIntersectSphere(Vec2 center1, float radius1, Vec2 center2, float radius2, Vec2& out) {
    Vec2 n = center1 - center2;
    const float distance = n.length();
    if (!(distance < radius1 + radius2)) {
        return false;
    }
    // Below this length the direction is noise (or the centres coincide): keep n as it is,
    // which puts the contact at the second centre.
    constexpr float kShortest = 2e-37f;
    if (distance >= kShortest) {
        n = Vec2(n.x / distance, n.y / distance);
    }
    out = center2 + n * radius2;
    return true;
}

double angleSum(double a, double b) {
    constexpr double kTwoPi = 2.0 * kAnglePi;
    double s = a + b;
    // Angles from data (a world rotation of 1e30 degrees) would keep the loops below
    // running for ever, and an infinite one never leaves them: far-out values are first
    // reduced in one step (infinities become NaN). Everyday angles take the loops alone,
    // so their results are exactly the repeated additions.
    constexpr double kLoopLimit = 64.0 * kTwoPi;
    if (!(std::fabs(s) <= kLoopLimit)) {
        s = std::remainder(s, kTwoPi);
    }
    while (s < -kAnglePi) {
        s += kTwoPi;
    }
    while (s > kAnglePi) {
        s -= kTwoPi;
    }
    return s;
}

double angleDiff(double a, double b) { return angleSum(a, -b); }

}  // namespace Geometrics
