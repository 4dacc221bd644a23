// Collision shapes: the shape record read from a definition file (Collision::Parameters),
// the placed shape (Collision) with its pairwise test, and the reader of a definition's
// shape list. A shape is a segment or a circle. Placing a shape in its owner's parent
// coordinates is the owner's work; this module never moves a shape by itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "game/objects/Geometrics.h"

class Collision {
public:
    enum class Shape : int32_t {
        Segment = 0,  // from (x, y) to (x1, y1)
        Circle = 1,   // centre (x, y), radius r
    };

    // One shape as a definition file gives it, in the owner's own coordinates (pixels).
    struct Parameters {
        Shape shape = Shape::Segment;
        std::string id;  // stored, not used by any operation
        float x = 0.0f;  // segment start or circle centre
        float y = 0.0f;
        float r = 0.0f;   // circle radius
        float x1 = 0.0f;  // segment end
        float y1 = 0.0f;

        Parameters() = default;
        // Keys "id", "x", "y", "r", "x1", "y1"; "r" makes a circle, "x1" a segment again,
        // so an entry with both is a segment. Missing keys keep the defaults above.
        explicit Parameters(const engine::ValueMap& map);
        bool operator==(const Parameters&) const = default;
    };

    explicit Collision(const Parameters& parameters);

    // Pairwise test on the placed geometry of both shapes; `out` receives the contact
    // point and is written only on true (see Geometrics for which point).
    bool collide(const Collision& other, engine::Vec2& out) const;

    // Reads the shape list stored under `key` in `map` and appends its entries to
    // `shapes` in reverse file order. `bounds` becomes the box around those shapes and
    // the origin; with no entry under `key`, `shapes` is unchanged and `bounds` is the
    // origin. The list and its entries are read with the variant's conversions.
    static void getCollisionsData(std::vector<Parameters>& shapes, Geometrics::Rectangle& bounds,
                                  const engine::ValueMap& map, std::string_view key);

    // Only the fields of the shape's own kind are meaningful; the others stay zero.
    std::string id;
    Shape shape = Shape::Segment;
    engine::Vec2 center;       // circle centre, placed (parent coordinates)
    engine::Vec2 localCenter;  // circle centre in the owner's coordinates
    float radius = 0.0f;       // never scaled: always equal to localRadius
    float localRadius = 0.0f;
    engine::Vec2 start;  // segment end points, placed
    engine::Vec2 end;
    engine::Vec2 localStart;  // segment end points in the owner's coordinates
    engine::Vec2 localEnd;
};
