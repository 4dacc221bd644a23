/*
 * Turns a frame size in pixels and a requested design size into the design area, scales and
 * viewport that drawing and input share. The setters for frame and design size drop unusable
 * values, store the rest and then rerun one recomputation, so the derived values always follow
 * from the stored inputs. Visible-area queries and both coordinate conversions only read those
 * results. The default frame size and context attributes are shared by the whole process, and a
 * view copies the default size once, at creation.
 */
#include "engine/app/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"

namespace engine {

namespace {
GLContextAttrs contextAttrs;
Size defaultFrameSize{1920.0f, 1080.0f};

// The comparisons with zero also protect the divisions by frame and design sides further down.
bool isUsableSize(float width, float height) {
    return std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f;
}

// `frame` × `design` / `frameOther` rounded up, computed in double so that an exact
// quotient (1280 × 1080 / 720 = 1920) stays exact instead of picking up the rounding of
// a single-precision scale.
float followingSide(float frame, float design, float frameOther) {
    return static_cast<float>(std::ceil(static_cast<double>(frame) * design / frameOther));
}
}  // namespace

GLView* GLView::create(std::string viewName) {
    return Factory::make<GLView>(
        [](GLView& view) {
            view.frameSize = defaultFrameSize;
            // The member defaults describe a 1920 × 1080 frame, so scale and viewport must be
            // derived again for any other default.
            view.updateDesignResolution();
            return true;
        },
        std::move(viewName));
}

void GLView::setDefaultFrameSize(float widthPixels, float heightPixels) {
    if (isUsableSize(widthPixels, heightPixels)) defaultFrameSize = Size(widthPixels, heightPixels);
}

Size GLView::getDefaultFrameSize() { return defaultFrameSize; }

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs; }

void GLView::setFrameSize(float widthPixels, float heightPixels) {
    if (!isUsableSize(widthPixels, heightPixels)) return;
    if (frameSize == Size(widthPixels, heightPixels)) return;
    frameSize = Size(widthPixels, heightPixels);
    updateDesignResolution();
    Director& director = Director::getInstance();
    // Told last, so that handlers already read the new scale and viewport.
    if (director.getOpenGLView() == this) director.frameSizeChanged();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy newPolicy) {
    if (!isUsableSize(width, height)) return;
    // Kept apart from the effective size, which the policy may overwrite.
    requestedDesignSize = Size(width, height);
    policy = newPolicy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    const float fw = frameSize.width;
    const float fh = frameSize.height;
    // Starts from the request each time; otherwise a side widened for one frame or policy would
    // carry over into the next.
    designSize = requestedDesignSize;
    const float ratioX = fw / designSize.width;
    const float ratioY = fh / designSize.height;
    switch (policy) {
        case ResolutionPolicy::ExactFit:
            scaleX = ratioX;
            scaleY = ratioY;
            break;
        case ResolutionPolicy::NoBorder:
            scaleX = scaleY = std::max(ratioX, ratioY);
            break;
        case ResolutionPolicy::ShowAll:
            scaleX = scaleY = std::min(ratioX, ratioY);
            break;
        case ResolutionPolicy::FixedHeight:
            scaleX = scaleY = ratioY;
            // A 1001 × 720 frame with design height 1080 gives 1501.5, hence 1502.
            designSize.width = followingSide(fw, designSize.height, fh);
            break;
        case ResolutionPolicy::FixedWidth:
            scaleX = scaleY = ratioX;
            designSize.height = followingSide(fh, designSize.width, fw);
            break;
    }
    const float viewWidth = designSize.width * scaleX;
    const float viewHeight = designSize.height * scaleY;
    if (policy == ResolutionPolicy::FixedHeight || policy == ResolutionPolicy::FixedWidth) {
        // The rounded-up side reaches at most one design unit past the frame's far edge;
        // the origin stays on the frame's corner so that the design origin is the
        // window's bottom-left pixel.
        viewport = Rect(0.0f, 0.0f, viewWidth, viewHeight);
    } else {
        // For a 1920 × 1080 design in a 1280 × 800 frame, ShowAll scales by 2/3 and leaves 40
        // pixels below and above; NoBorder scales by 20/27 and starts about 71 pixels left of the
        // frame.
        viewport = Rect((fw - viewWidth) * 0.5f, (fh - viewHeight) * 0.5f, viewWidth, viewHeight);
    }
}

Size GLView::getVisibleSize() const {
    if (policy == ResolutionPolicy::NoBorder) {
        // In that NoBorder case 1728 × 1080 units show, with the origin at x = 96.
        return Size(frameSize.width / scaleX, frameSize.height / scaleY);
    }
    return designSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy == ResolutionPolicy::NoBorder) {
        const Size visible = getVisibleSize();
        return Vec2((designSize.width - visible.width) * 0.5f, (designSize.height - visible.height) * 0.5f);
    }
    return Vec2(0.0f, 0.0f);
}

// Nothing is clamped: a pixel on a ShowAll border converts to a point outside the design area.
Vec2 GLView::convertWindowToDesign(Vec2 windowPixel) const {
    // The viewport is measured from the frame's bottom edge; window pixels from its top.
    const float fromBottom = frameSize.height - windowPixel.y;
    return Vec2((windowPixel.x - viewport.origin.x) / scaleX, (fromBottom - viewport.origin.y) / scaleY);
}

Vec2 GLView::convertDesignToWindow(Vec2 designPoint) const {
    const float fromBottom = designPoint.y * scaleY + viewport.origin.y;
    return Vec2(designPoint.x * scaleX + viewport.origin.x, frameSize.height - fromBottom);
}

}  // namespace engine
