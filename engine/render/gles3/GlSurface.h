// GlSurface: where the GLES 3 backend's frame lives. A surface owns a GL context and
// knows which framebuffer holds "the frame" (target 0): a window's default framebuffer,
// or an offscreen framebuffer object when there is no window. It does not draw; the
// backend asks it for the frame's framebuffer and size and tells it when to present.
// The implementations (headless EGL, SDL2 window) live in engine/host/gl, the only place
// that knows EGL and SDL.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

class GlSurface {
public:
    virtual ~GlSurface() = default;

    // "headless-egl", "sdl-window": for logs and --stats.
    virtual std::string_view kind() const = 0;

    // Makes the surface's context current on this thread; false when that fails.
    virtual bool makeCurrent() = 0;

    // Called when a frame begins with the size the renderer wants, in pixels. An
    // offscreen frame takes that size; a window keeps the size of its drawable, which
    // the user controls, and only refreshes what it reports.
    virtual void resizeFrame(int widthPixels, int heightPixels) = 0;
    virtual int getFrameWidth() const = 0;   // pixels
    virtual int getFrameHeight() const = 0;  // pixels

    // GL name of the framebuffer that holds the frame (0 for a window's own).
    virtual uint32_t getFrameFramebuffer() const = 0;

    // Shows the finished frame: swaps a window's buffers; flushes an offscreen frame,
    // whose content stays readable until the next frame draws over it.
    virtual void present() = 0;
};

}  // namespace engine
