// Outline3D: draws an outline around a model on a 2D page. drawWith(model) renders the
// model (its own transform, not its parents') into an off-screen target that holds only
// the model's rectangle on screen plus the rim, and the sprite shows that target where
// the rectangle lies through the outline shader, which rings the model's silhouette
// (from the target's alpha) a few pixels wide: the costly shader runs over the model's
// rectangle, not the window. The target is made again when the rectangle outgrows it
// or becomes much smaller. The page adds the sprite before the model, so the model
// itself is drawn over the inside. It works for any node; the start page gives it its
// 3D character.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

class Outline3D : public engine::Sprite {
public:
    static constexpr const char* kShader = "Shaders/2d/mq_outline.fsh";
    // Target sizes are whole multiples of this many points, so that a model that moves
    // a little keeps its target.
    static constexpr int kTargetStep = 64;

    // The outline sprite (autoreleased), or null when it cannot be made. It shows nothing
    // until the first drawWith.
    static Outline3D* createOutline3D();
    ~Outline3D() override;

    void setup();
    // Sets up again for the new window: its place, a target of the new size and the
    // shader's screen size.
    void onFrameSizeChanged() override { setup(); }
    // Replaces the target's content by `model` drawn on a clear background; a null model
    // leaves the previous picture.
    void drawWith(engine::Node* model);

    // The window rectangle (points) that `model`, drawn with the identity as parent
    // transform through the running scene's default camera, covers on screen, with the
    // rim around it, within the window; nothing when it covers no pixel.
    static std::optional<engine::Rect> screenArea(engine::Node* model);

    engine::RenderTexture* getRenderTexture() const { return renderTexture.get(); }

    std::string_view getTypeName() const override { return "Outline3D"; }

protected:
    friend class engine::Factory;
    Outline3D() = default;

private:
    // Makes the target (again) when `area` does not fit it or takes under a quarter of it;
    // false when no target can be had.
    bool fitTarget(const engine::Rect& area);

    engine::Ref<engine::RenderTexture> renderTexture;  // null until a model is drawn
};
