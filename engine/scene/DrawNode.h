// DrawNode: a node that keeps a list of lines (and circle outlines made of lines) in its
// own coordinates and draws them every frame until cleared. Lines are drawn at the
// node's line width in frame pixels, premultiplied, blended over what is below. It does
// not fill shapes or draw dots.
#pragma once

#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    // A drawing node whose lines are `lineWidth` frame pixels wide (autoreleased).
    static DrawNode* create(float lineWidth = 2.0f);
    bool initWithLineWidth(float lineWidth);

    void setLineWidth(float width) { lineWidth = width; }
    float getLineWidth() const { return lineWidth; }

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A circle outline of `segments` straight pieces (at least 3) around `center`, the
    // first vertex at `angle` radians (counter-clockwise from +x), stretched by stretchX
    // and stretchY; with `drawLineToCenter` a radius from the first vertex to the centre.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                    bool drawLineToCenter, float stretchX, float stretchY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                    bool drawLineToCenter, const Color4F& color) {
        drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
    }
    // Forgets everything drawn.
    void clear() { lines.clear(); }
    // Line end points kept, two per line, in node coordinates.
    std::size_t getLineVertexCount() const { return lines.size(); }

    void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags) override;
    std::string_view getTypeName() const override { return "DrawNode"; }

protected:
    friend class Factory;
    DrawNode() = default;

private:
    struct Point {
        Vec2 position;
        Color4F color;
    };
    float lineWidth = 2.0f;      // frame pixels
    std::vector<Point> lines;    // pairs of end points
    std::vector<Vertex> world;   // reused every draw
};

}  // namespace engine
