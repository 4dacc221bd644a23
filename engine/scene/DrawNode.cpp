/*
 * Records line end points in node space and turns the whole list into world-space vertices on
 * every draw. drawCircle only breaks its outline into drawLine calls, so each shape ends up as
 * pairs of points in one list. draw applies the transform and the node's opacity, then hands the
 * vertices to the renderer in blocks it can index.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Factory.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Lines per draw command: the renderer addresses a command's vertices with 16 bits.
constexpr std::size_t kVerticesPerCommand = 65536;

// Clamping first makes a colour above 1 saturate instead of wrapping in 8 bits; 0.5 gives 127.5,
// rounded to 128.
uint8_t channel(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

DrawNode* DrawNode::create(float width) {
    return Factory::make<DrawNode>([&](DrawNode& node) { return node.initWithLineWidth(width); });
}

bool DrawNode::initWithLineWidth(float width) {
    if (!Node::init()) return false;
    lineWidth = width;
    return true;
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    lines.push_back({from, color});
    lines.push_back({to, color});
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments,
                          bool drawLineToCenter, float stretchX, float stretchY, const Color4F& color) {
    // This also keeps the division below away from zero.
    segments = std::max(segments, 3u);
    const float step = 2.0f * kPi / float(segments);
    auto rim = [&](unsigned i) {
        const float a = angle + step * float(i);
        return Vec2(center.x + radius * std::cos(a) * stretchX, center.y + radius * std::sin(a) * stretchY);
    };
    Vec2 previous = rim(0);
    for (unsigned i = 1; i <= segments; ++i) {
        // The modulo ends the outline on the very point it began with: with 4 segments, i = 4
        // gives rim(0), free of the rounding in angle + 2π.
        const Vec2 next = rim(i % segments);
        drawLine(previous, next, color);
        previous = next;
    }
    if (drawLineToCenter) drawLine(rim(0), center, color);
}

void DrawNode::draw(Renderer& renderer, const glm::mat4& m, uint32_t) {
    if (lines.empty()) return;
    world.clear();
    const float opacity = float(displayedOpacity) / 255.0f;
    for (const Point& p : lines) {
        Vertex v;
        // Points lie at z = 0, so the matrix's third column drops out.
        v.x = m[0][0] * p.position.x + m[1][0] * p.position.y + m[3][0];
        v.y = m[0][1] * p.position.x + m[1][1] * p.position.y + m[3][1];
        v.z = m[0][2] * p.position.x + m[1][2] * p.position.y + m[3][2];
        // Premultiplied, faded by the node's opacity.
        const float alpha = p.color.a * opacity;
        v.r = channel(p.color.r * alpha);
        v.g = channel(p.color.g * alpha);
        v.b = channel(p.color.b * alpha);
        v.a = channel(alpha);
        world.push_back(v);
    }
    for (std::size_t first = 0; first < world.size(); first += kVerticesPerCommand) {
        // The block size is even and drawLine adds points in twos, so no line is split: 70000
        // vertices go out as 65536 and 4464.
        const std::size_t count = std::min(kVerticesPerCommand, world.size() - first);
        renderer.addLines(world.data() + first, count, lineWidth);
    }
}

}  // namespace engine
