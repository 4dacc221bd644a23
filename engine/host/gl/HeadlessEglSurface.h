// HeadlessEglSurface: a GLES 3.0 context with no window, through EGL. It prefers Mesa's
// surfaceless platform and falls back to the default display with a 1x1 pbuffer; the
// frame is a framebuffer object (RGBA8 colour, D24S8 depth-stencil) of the size the
// renderer asks for. It does not multisample and shows nothing on screen. The GL draws a
// frame while the next is made, one frame behind at most.
//
//   std::string reason;
//   auto surface = engine::HeadlessEglSurface::create(1920, 1080, engine::GLContextAttrs{}, &reason);
//   std::unique_ptr<engine::RenderBackend> backend;
//   if (surface) backend = engine::Gles3Backend::create(std::move(surface), &reason);
//   if (!backend) { /* say "no GL: <reason>, drawing nothing" once; use the null backend */ }
#pragma once

#include <memory>
#include <string>

#include "engine/app/GLView.h"
#include "engine/render/gles3/GlSurface.h"

namespace engine {

class HeadlessEglSurface final : public GlSurface {
public:
    // Null, with the reason, when no EGL display or GLES 3 context can be had. Depth and
    // stencil come from `attrs` (a D24S8 buffer when either is asked for); colour is
    // always RGBA8.
    static std::unique_ptr<HeadlessEglSurface> create(int widthPixels, int heightPixels,
                                                      const GLContextAttrs& attrs,
                                                      std::string* reason);
    ~HeadlessEglSurface() override;
    HeadlessEglSurface(const HeadlessEglSurface&) = delete;
    HeadlessEglSurface& operator=(const HeadlessEglSurface&) = delete;

    std::string_view kind() const override { return "headless-egl"; }
    bool makeCurrent() override;
    void resizeFrame(int widthPixels, int heightPixels) override;
    int getFrameWidth() const override { return width; }
    int getFrameHeight() const override { return height; }
    uint32_t getFrameFramebuffer() const override { return framebuffer; }
    void present() override;

    // "surfaceless" or "default display + pbuffer": which way the context was had.
    const std::string& getPlatform() const { return platform; }

private:
    HeadlessEglSurface() = default;
    bool allocateFrame(int widthPixels, int heightPixels);
    // Waits until the GL has drawn the frame presented last (see present).
    void waitForFrameInFlight();

    // EGL handles kept as void* so that this header does not pull in EGL (and X11).
    void* display = nullptr;  // EGLDisplay
    void* context = nullptr;  // EGLContext
    void* pbuffer = nullptr;  // EGLSurface, null on the surfaceless platform
    std::string platform;
    bool depthStencilWanted = true;
    uint32_t framebuffer = 0;
    uint32_t colourBuffer = 0;        // renderbuffer
    uint32_t depthStencilBuffer = 0;  // renderbuffer, 0 when not wanted
    int width = 0;                    // pixels
    int height = 0;
    void* frameInFlight = nullptr;    // GLsync of the frame presented last, until it is drawn
    bool presentedBefore = false;
};

}  // namespace engine
