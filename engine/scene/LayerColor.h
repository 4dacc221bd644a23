// LayerColor: a layer that fills its content size with one colour (the node's colour and
// opacity, tinted by cascading parents like any node) as a single untextured quad with
// premultiplied alpha. Its children draw over it. It does no gradients.
#pragma once

#include "engine/render/RenderBackend.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Autoreleased; the colour's alpha is the layer's opacity. Without a size it covers
    // the window.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(BlendFunc blend) { blendFunc = blend; }
    BlendFunc getBlendFunc() const { return blendFunc; }

    void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags) override;

    std::string_view getTypeName() const override { return "LayerColor"; }

protected:
    friend class Factory;
    LayerColor() = default;

    // Queues the band of the rectangle from `bottom` up to its top edge (points of the
    // layer's own space); nothing when the band is empty. draw() queues the whole of it.
    void drawFrom(Renderer& renderer, const glm::mat4& transform, float bottom);

    BlendFunc blendFunc = BlendFunc::premultiplied();
};

}  // namespace engine
