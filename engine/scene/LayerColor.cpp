/*
 * Builds a rectangle of one colour and queues it as one quad per draw. The create overloads and
 * init() all lead to the sized initWithColor, which splits the colour into the node's colour and
 * opacity. Tinting by parents is thus already in displayedColor and displayedOpacity when drawFrom
 * reads them.
 */
#include "engine/scene/LayerColor.h"

#include <algorithm>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create() {
    return Factory::make<LayerColor>([](LayerColor& l) { return l.init(); });
}

LayerColor* LayerColor::create(const Color4B& color) {
    return Factory::make<LayerColor>([&](LayerColor& l) { return l.initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return Factory::make<LayerColor>([&](LayerColor& l) { return l.initWithColor(color, width, height); });
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance().getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init, not init(): init() itself lands here.
    if (!Layer::init()) return false;
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const glm::mat4& m, uint32_t) { drawFrom(renderer, m, 0.0f); }

void LayerColor::drawFrom(Renderer& renderer, const glm::mat4& m, float bottom) {
    const float h = contentSize.height;
    // A bottom of zero or less means the whole rectangle, clamped by y0 below. With height 100, a
    // bottom of 40 queues the band from 40 to 100 and a bottom of 100 queues nothing.
    if (bottom > 0.0f && !(bottom < h)) return;
    QuadCommand quad;
    quad.blend = blendFunc;
    const unsigned alpha = displayedOpacity;
    // Adding 127 rounds the division to nearest: channel 200 at alpha 128 gives 25727 / 255 = 100.
    const auto premultiply = [alpha](uint8_t c) { return static_cast<uint8_t>((c * alpha + 127u) / 255u); };
    const float w = contentSize.width;
    const float y0 = std::max(bottom, 0.0f);
    const float corners[4][2] = {{0.0f, h}, {0.0f, y0}, {w, h}, {w, y0}};  // tl, bl, tr, br
    for (int i = 0; i < 4; ++i) {
        Vertex& out = quad.vertices[i];
        const float x = corners[i][0];
        const float y = corners[i][1];
        // Each corner is the point (x, y, 0, 1), so the matrix's third column drops out.
        out.x = m[0][0] * x + m[1][0] * y + m[3][0];
        out.y = m[0][1] * x + m[1][1] * y + m[3][1];
        out.z = m[0][2] * x + m[1][2] * y + m[3][2];
        out.r = premultiply(displayedColor.r);
        out.g = premultiply(displayedColor.g);
        out.b = premultiply(displayedColor.b);
        out.a = static_cast<uint8_t>(alpha);
    }
    renderer.addQuad(quad);
}

}  // namespace engine
