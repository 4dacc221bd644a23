// Small value types shared by the engine and the game: 2D vector, size, rectangle and
// colours. Matrices and 3D vectors are glm's.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Operators work per component and return new values; the compound ones change this vector and
// return it so that they can be chained. A default vector is (0, 0).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked, so a caller that may hold zero, such as one dividing by
    // length(), must test it first.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares the floats exactly, with no tolerance, so two results computed in different ways
    // may differ in the last bit.
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which is enough for comparing lengths: (3, 4) gives 25 here and 5
    // from length().
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // The z component of the 3D cross product. Its sign tells the side: (1, 0) cross (0, 1) is 1,
    // swapped it is -1, and parallel vectors give 0.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
};

// Stored as a corner and a size; the far edges and middles are computed on demand. Rect(10, 20,
// 30, 40) has max X 40 and mid X 25. A negative size is not normalised: it puts max below min, and
// containsPoint then finds no point inside.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    // Edges included.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Tests for a gap on either axis and negates it. Touching edges count as meeting: x ranges
    // 0..10 and 10..15 intersect, since 10 < 10 is false.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;

    // Only declared here, because the type is still incomplete inside its own body; the
    // definitions follow the struct.
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

// Floating-point colour, each channel in [0, 1].
struct Color4F {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    constexpr bool operator==(const Color4F&) const = default;
};

// π and the angle conversions in single precision, defined here once so that every
// caller rounds alike: one multiplication by a constant. kRadiansPerDegree is π/180
// correctly rounded, the same float as 1 / kDegreesPerRadian.
inline constexpr float kPi = 3.14159265f;
inline constexpr float kDegreesPerRadian = 57.29578f;
inline constexpr float kRadiansPerDegree = kPi / 180.0f;
static_assert(kRadiansPerDegree == 1.0f / kDegreesPerRadian);

// The angle is not wrapped into one turn: 720 degrees gives about 12.566, not 0.
constexpr float degreesToRadians(float degrees) { return degrees * kRadiansPerDegree; }
constexpr float radiansToDegrees(float radians) { return radians * kDegreesPerRadian; }

}  // namespace engine
