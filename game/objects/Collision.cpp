/*
 * Turns the shape entries of a definition into records with a box around them, and records into
 * shapes that can be tested in pairs. getCollisionsData builds one Parameters for each list entry;
 * a Collision made from such a record starts with its placed geometry equal to its local geometry.
 * collide reads only the placed geometry, so an owner that moves or turns must place its shapes
 * anew before the next test.
 */
#include "game/objects/Collision.h"

#include <algorithm>

using engine::ValueMap;
using engine::Vec2;

namespace {

float readFloat(const ValueMap& map, std::string_view key, float fallback) {
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asFloat();
}

}  // namespace

Collision::Parameters::Parameters(const ValueMap& map) {
    if (const auto it = map.find("id"); it != map.end()) {
        id = it->second.asString();
    }
    x = readFloat(map, "x", 0.0f);
    y = readFloat(map, "y", 0.0f);
    if (const auto it = map.find("r"); it != map.end()) {
        r = it->second.asFloat();
        shape = Shape::Circle;
    }
    if (const auto it = map.find("x1"); it != map.end()) {
        x1 = it->second.asFloat();
        shape = Shape::Segment;
        // Read only beside "x1": an entry with "y1" alone keeps its end point at (0, 0).
        y1 = readFloat(map, "y1", 0.0f);
    }
}

Collision::Collision(const Parameters& parameters) : id(parameters.id), shape(parameters.shape) {
    if (shape == Shape::Circle) {
        localRadius = radius = parameters.r;
        localCenter = center = Vec2(parameters.x, parameters.y);
    } else {
        localStart = start = Vec2(parameters.x, parameters.y);
        localEnd = end = Vec2(parameters.x1, parameters.y1);
    }
}

bool Collision::collide(const Collision& other, Vec2& out) const {
    if (shape == Shape::Segment && other.shape == Shape::Segment) {
        return Geometrics::segmentIntersectSegment(start, end, other.start, other.end, out);
    }
    if (shape == Shape::Segment && other.shape == Shape::Circle) {
        return Geometrics::segmentIntersectSphere(start, end, other.center, other.radius, out);
    }
    // The segment test takes the segment first, so the roles swap here and both mixed orders run
    // the same test.
    if (shape == Shape::Circle && other.shape == Shape::Segment) {
        return Geometrics::segmentIntersectSphere(other.start, other.end, center, radius, out);
    }
    if (shape == Shape::Circle && other.shape == Shape::Circle) {
        return Geometrics::SphereIntersectSphere(center, radius, other.center, other.radius, out);
    }
    return false;
}

void Collision::getCollisionsData(std::vector<Parameters>& shapes, Geometrics::Rectangle& bounds,
                                  const ValueMap& map, std::string_view key) {
    // Starting at the origin keeps it inside the box: one circle at (10, 0) with r 2 gives x from
    // 0 to 12, not from 8.
    bounds = Geometrics::Rectangle(0.0f, 0.0f, 0.0f, 0.0f);
    const auto it = map.find(key);
    if (it == map.end()) {
        return;
    }
    const engine::ValueVector& list = it->second.asValueVector();
    // `shapes` may already hold records; counting from here keeps them out of the box.
    const size_t first = shapes.size();
    shapes.reserve(first + list.size());
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        shapes.emplace_back(entry->asValueMap());
    }
    for (size_t i = first; i < shapes.size(); ++i) {
        const Parameters& s = shapes[i];
        float minX, minY, maxX, maxY;
        if (s.shape == Shape::Circle) {
            minX = s.x - s.r;
            maxX = s.x + s.r;
            minY = s.y - s.r;
            maxY = s.y + s.r;
        } else {
            // The end points may come in either order, so each axis is sorted on its own.
            minX = std::min(s.x, s.x1);
            maxX = std::max(s.x, s.x1);
            minY = std::min(s.y, s.y1);
            maxY = std::max(s.y, s.y1);
        }
        bounds.min.x = std::min(bounds.min.x, minX);
        bounds.min.y = std::min(bounds.min.y, minY);
        bounds.max.x = std::max(bounds.max.x, maxX);
        bounds.max.y = std::max(bounds.max.y, maxY);
    }
}
