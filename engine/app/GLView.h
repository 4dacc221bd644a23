// GLView: the render view. It knows the frame size in pixels, the design resolution and
// its policy, and converts window pixels to design units for input. It draws nothing by
// itself; the host's backend owns the real surface. Context attributes are recorded here
// for the host to honour when it creates the surface.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/RefCounted.h"

namespace engine {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;
};

enum class ResolutionPolicy {
    ExactFit,     // stretch both axes to the frame
    NoBorder,     // fill the frame, cropping one axis
    ShowAll,      // fit inside the frame, bordering one axis
    FixedHeight,  // whole design height visible; design width follows the frame
    FixedWidth,   // whole design width visible; design height follows the frame
};

class GLView : public RefCounted {
public:
    // A view named `viewName` with the default frame size until told otherwise
    // (autoreleased).
    static GLView* create(std::string viewName);
    // Frame size in pixels that `create` gives new views (1920 × 1080 until the host sets
    // its window or surface size here before the game creates its view). Non-positive
    // or non-finite sizes are ignored.
    static void setDefaultFrameSize(float widthPixels, float heightPixels);
    static Size getDefaultFrameSize();

    const std::string& getViewName() const { return viewName; }

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Sets the frame size and applies the design resolution policy again; when the size
    // changed and this is the Director's view, the running scene's nodes are told
    // (Director::frameSizeChanged) so that they lay themselves out again. A size with a
    // non-positive or non-finite side (a minimised window) is ignored.
    void setFrameSize(float widthPixels, float heightPixels);
    Size getFrameSize() const { return frameSize; }

    // Sets the design size and policy and recomputes scale and viewport. With FixedHeight
    // the scale is frameHeight / designHeight on both axes and the design width becomes
    // frameWidth / scale rounded up to a whole number (FixedWidth: the same with the axes
    // swapped). A non-positive or non-finite size is ignored.
    //   ExactFit  scale x and y apart so that the design fills the frame exactly;
    //   NoBorder  one scale, the larger of the two: the frame is filled, one axis cropped;
    //   ShowAll   one scale, the smaller: the whole design shows, centred, with borders.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize; }
    ResolutionPolicy getResolutionPolicy() const { return policy; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    // Visible part of the design area and its origin (design units).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Viewport of the design area in frame pixels (may extend past the frame).
    Rect getViewport() const { return viewport; }

    // Window pixel (origin top-left, y down) to design units (origin bottom-left, y up).
    Vec2 convertWindowToDesign(Vec2 windowPixel) const;
    // The inverse: design units to window pixels.
    Vec2 convertDesignToWindow(Vec2 designPoint) const;

private:
    friend class Factory;
    explicit GLView(std::string name) : viewName(std::move(name)) {}
    void updateDesignResolution();

    std::string viewName;
    Size frameSize{1920.0f, 1080.0f};
    Size requestedDesignSize{1920.0f, 1080.0f};  // as the game asked, before the policy
    Size designSize{1920.0f, 1080.0f};            // after the policy (FixedHeight: width)
    ResolutionPolicy policy = ResolutionPolicy::ShowAll;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Rect viewport{0.0f, 0.0f, 1920.0f, 1080.0f};
};

}  // namespace engine
