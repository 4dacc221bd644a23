/*
 * Redirects what the renderer is given into an off-screen texture, then puts the renderer back as
 * it was. begin() obtains the target, saves the view-projection and camera flag, and pushes the
 * target on the renderer's stack; end() pops it, flushes and restores. The drawing flag is set
 * only when begin() gets all the way through, so after a failed begin() the matching end() does
 * nothing. The target handle is kept paired with the backend that made it, since it means nothing
 * to another.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// A pass flag that every camera mask shares: a render texture draws what it is given.
constexpr uint16_t kAllCameras = 0xffff;

}  // namespace

RenderTexture::RenderTexture() { anchorPoint = Vec2(0.5f, 0.5f); }

// The pixel format is ignored: RGBA8 is its only value.
RenderTexture* RenderTexture::create(int widthPoints, int heightPoints, TexturePixelFormat,
                                     DepthStencilFormat depthStencilFormat) {
    return Factory::make<RenderTexture>(
        [&](RenderTexture& node) { return node.initWithSize(widthPoints, heightPoints, depthStencilFormat); });
}

bool RenderTexture::initWithSize(int widthPoints, int heightPoints, DepthStencilFormat depthStencilFormat) {
    if (widthPoints <= 0 || heightPoints <= 0 || !Node::init()) return false;
    const float scale = getContentScaleFactor();
    // Pixels are truncated, so 101 points at scale 1.5 give 151; the floor of 1 keeps a small
    // scale from producing an empty texture.
    const int widthPixels = std::max(1, static_cast<int>(float(widthPoints) * scale));
    const int heightPixels = std::max(1, static_cast<int>(float(heightPoints) * scale));
    texture.reset(Texture2D::createRenderTarget(widthPixels, heightPixels));
    if (!texture) return false;
    depthStencil = depthStencilFormat == DepthStencilFormat::D24S8;
    setContentSize(Size(float(widthPoints), float(heightPoints)));
    sprite.reset(Sprite::createWithTexture(texture.get()));
    if (!sprite) return false;
    sprite->setFlippedY(true);
    sprite->setPosition(float(widthPoints) * 0.5f, float(heightPoints) * 0.5f);
    addChild(sprite.get());
    return true;
}

RenderTexture::~RenderTexture() {
    assert(!drawing && "a render texture was destroyed between begin() and end()");
    // A backend that went away first has already cleared both fields through forgetBackend(), so
    // nothing is released twice.
    if (target != 0 && targetBackend) targetBackend->releaseTarget(target);
}

void RenderTexture::forgetBackend(const RenderBackend& backend) {
    if (targetBackend != &backend) return;
    targetBackend = nullptr;
    target = 0;
    // The texture's storage went with the backend; the next one makes its own.
    texture->setBackendHandle(0);
}

bool RenderTexture::ensureTarget(RenderBackend& backend) {
    if (target != 0 && targetBackend == &backend) return true;
    if (target != 0 && targetBackend) {
        // Made by another renderer that is still alive: free it there, make one here.
        targetBackend->releaseTarget(target);
        texture->setBackendHandle(0);
    }
    // On failure both fields end up empty, so the next begin() tries again.
    target = backend.createTarget(*texture, depthStencil);
    targetBackend = target != 0 ? &backend : nullptr;
    return target != 0;
}

void RenderTexture::begin() {
    assert(!drawing && "begin() twice without end()");
    Renderer* renderer = Director::getInstance().getRenderer();
    // With asserts compiled out, a nested begin() stops here and leaves the first call's saved
    // state intact.
    if (drawing || !renderer || !ensureTarget(renderer->getBackend())) return;
    savedViewProjection = renderer->getCurrentViewProjection();
    savedCameraFlag = renderer->getCurrentCameraFlag();

    glm::mat4 viewProjection = glm::ortho(0.0f, contentSize.width, 0.0f, contentSize.height,
                                          Camera::kDefaultNearPlane, Camera::kDefaultFarPlane);
    if (keepMatrix) {
        const Scene* scene = Director::getInstance().getRunningScene();
        viewProjection = scene ? scene->getDefaultCamera()->getViewProjectionMatrix() : savedViewProjection;
        const Size win = Director::getInstance().getWinSize();
        const Rect& area = keepMatrixArea;
        // An empty area or window skips the crop, which would otherwise divide by zero.
        if (area.size.width > 0.0f && area.size.height > 0.0f && win.width > 0.0f && win.height > 0.0f) {
            // The area's edges, in normalised device units, moved out to -1 and 1.
            const float x0 = area.origin.x / win.width * 2.0f - 1.0f;
            const float x1 = (area.origin.x + area.size.width) / win.width * 2.0f - 1.0f;
            const float y0 = area.origin.y / win.height * 2.0f - 1.0f;
            const float y1 = (area.origin.y + area.size.height) / win.height * 2.0f - 1.0f;
            // Applied after the projection, in clip space. For a 960-point window and an area from
            // x 0 to 480, x0 is -1 and x1 is 0, giving scale 2 and offset 1: -1 stays at -1 and 0
            // moves to 1.
            glm::mat4 crop(1.0f);
            crop[0][0] = 2.0f / (x1 - x0);
            crop[1][1] = 2.0f / (y1 - y0);
            crop[3][0] = -(x1 + x0) / (x1 - x0);
            crop[3][1] = -(y1 + y0) / (y1 - y0);
            viewProjection = crop * viewProjection;
        }
    }
    // Starting a pass draws what is queued into the target bound before.
    renderer->beginPass(viewProjection, kAllCameras);
    renderer->bindTarget(target);
    renderer->getTargetStack().push_back(target);
    drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // Without this check a failed begin() would clear whichever target is bound now.
    if (!drawing) return;
    Director::getInstance().getRenderer()->getBackend().clear({r, g, b, a}, true, depthStencil);
}

void RenderTexture::end() {
    if (!drawing) return;
    drawing = false;
    Renderer* renderer = Director::getInstance().getRenderer();
    if (!renderer) return;
    std::vector<uint64_t>& targets = renderer->getTargetStack();
    // Popping first leaves the enclosing target on top: with A then B begun, ending B rebinds A.
    if (!targets.empty()) targets.pop_back();
    if (targetBackend != &renderer->getBackend()) return;
    // Must come before the rebind, or commands still queued for this texture would be drawn into
    // the outer target.
    renderer->flush();
    renderer->bindTarget(targets.empty() ? 0 : targets.back());
    renderer->beginPass(savedViewProjection, savedCameraFlag);
}

}  // namespace engine
