// RenderTexture: an off-screen target (RGBA8 colour, optionally a D24S8 depth-stencil)
// that nodes can be drawn into between begin() and end(), and a sprite child that shows
// the result upright. Drawing into it may happen at any time (a per-frame update, or in
// the middle of a frame): begin() first draws what the renderer has queued, then sends
// everything added until end() into the target. The GPU target is made when first
// drawn into, by the renderer then in use. It does not resolve multisampling or read
// pixels back.
//
//   auto* target = RenderTexture::create(960, 640, TexturePixelFormat::RGBA8, DepthStencilFormat::D24S8);
//   target->setKeepMatrix(true);
//   target->beginWithClear(0, 0, 0, 0);
//   model->visit(*Director::getInstance().getRenderer(), glm::mat4(1.0f), 0);
//   target->end();
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>

#include "engine/core/Ref.h"
#include "engine/render/BackendResources.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

enum class TexturePixelFormat { RGBA8 };
enum class DepthStencilFormat { None, D24S8 };

class RenderTexture : public Node, private BackendResourceHolder {
public:
    // A target of widthPoints × heightPoints (pixels: points × the content scale factor);
    // autoreleased; null for an empty size.
    static RenderTexture* create(int widthPoints, int heightPoints,
                                 TexturePixelFormat format = TexturePixelFormat::RGBA8,
                                 DepthStencilFormat depthStencil = DepthStencilFormat::None);
    bool initWithSize(int widthPoints, int heightPoints, DepthStencilFormat depthStencil);
    ~RenderTexture() override;

    // Starts drawing into the target. Until end(), commands go into it with its own
    // projection (x 0..width, y 0..height in points, y up) or, with keep-matrix, the
    // running scene's default camera; every node is drawn whatever its camera mask.
    // Without a renderer, or when the target cannot be made, nothing is drawn.
    void begin();
    // begin(), then clears the colour to (r, g, b, a) and the depth to the far plane
    // (1) and stencil to 0 when it has them.
    void beginWithClear(float r, float g, float b, float a);
    // Draws what was added since begin() and goes back to the target and projection
    // that were in use before it.
    void end();

    void setKeepMatrix(bool keep) { keepMatrix = keep; }
    bool isKeepMatrix() const { return keepMatrix; }
    // With keep-matrix: the part of the window (points, from the bottom-left) that the
    // target holds, stretched over all of it, so that a target no larger than what is
    // drawn into it can stand in for a window-sized one. Empty (the default): the whole
    // window.
    void setKeepMatrixArea(const Rect& windowPoints) { keepMatrixArea = windowPoints; }
    const Rect& getKeepMatrixArea() const { return keepMatrixArea; }

    // The texture drawn into; its first row is the bottom of the picture.
    Texture2D* getTexture() const { return texture.get(); }
    // A child sprite showing the texture (flipped on y, so upright), centred in the
    // render texture's content size.
    Sprite* getSprite() const { return sprite.get(); }
    bool hasDepthStencil() const { return depthStencil; }

    std::string_view getTypeName() const override { return "RenderTexture"; }

protected:
    friend class Factory;
    RenderTexture();

private:
    void forgetBackend(const RenderBackend& backend) override;
    bool ensureTarget(RenderBackend& backend);

    Ref<Texture2D> texture;
    Ref<Sprite> sprite;
    bool depthStencil = false;
    bool keepMatrix = false;
    Rect keepMatrixArea;
    bool drawing = false;  // between a successful begin() and its end()
    RenderBackend* targetBackend = nullptr;
    uint64_t target = 0;
    glm::mat4 savedViewProjection{1.0f};
    uint16_t savedCameraFlag = 1;
};

}  // namespace engine
