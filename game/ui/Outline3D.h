// Outline3D: draws an outline around a model on a 2D page. It owns a full-window render
// target; drawWith(model) renders the model (its own transform, not its parents') into
// it, and the sprite shows the target across the window through the outline shader,
// which rings the model's silhouette (from the target's alpha) a few pixels wide. The
// page adds it before the model, so the model itself is drawn over the inside. It works
// for any node; the start page gives it its 3D character.
#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

class Outline3D : public engine::Sprite {
public:
    static constexpr const char* kShader = "Shaders/2d/mq_outline.fsh";

    // A window-sized outline sprite (autoreleased), or null when it cannot be made.
    static Outline3D* createOutline3D();
    ~Outline3D() override;

    void setup();
    // Sets up again for the new window: its place, a target of the new size and the
    // shader's screen size.
    void onFrameSizeChanged() override { setup(); }
    // Replaces the target's content by `model` drawn on a clear background; a null model
    // leaves the previous picture.
    void drawWith(engine::Node* model);

    engine::RenderTexture* getRenderTexture() const { return renderTexture.get(); }

    std::string_view getTypeName() const override { return "Outline3D"; }

protected:
    friend class engine::Factory;
    Outline3D() = default;

private:
    engine::Ref<engine::RenderTexture> renderTexture;  // null when no target could be made
};
