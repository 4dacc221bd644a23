// SdlWindowSurface: a resizable SDL2 window with a GLES 3.0 context, the frame of the
// desktop host when it has a display. The context takes its colour, depth, stencil and
// multisample sizes from the render view's GLContextAttrs; the frame is the window's
// default framebuffer, sized by SDL_GL_GetDrawableSize (the user resizes it, not the
// renderer). It does not poll events or handle input: the host's loop does.
//
//   engine::WindowOptions options;
//   options.width = 1280; options.height = 720;
//   options.attrs = engine::GLView::getGLContextAttrs();
//   std::string reason;
//   auto window = engine::SdlWindowSurface::create(options, &reason);
//   if (!window) { /* "no display: <reason>", exit 2 */ }
//   SDL_Window* sdlWindow = window->getWindow();  // for titles, window events
//   auto backend = engine::Gles3Backend::create(std::move(window), &reason);
#pragma once

#include <memory>
#include <string>

#include "engine/app/GLView.h"
#include "engine/render/gles3/GlSurface.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "pebbleHoppers";
    int width = 1280;  // window size in screen units
    int height = 720;
    GLContextAttrs attrs;
    bool vsync = true;
    // SDL falls back to its "offscreen" or "dummy" video driver when there is no
    // display; such a window shows nothing, so it is refused unless allowed (tests).
    bool allowHeadlessDriver = false;
};

class SdlWindowSurface final : public GlSurface {
public:
    // Null, with the reason, when there is no display or no GLES 3 context.
    static std::unique_ptr<SdlWindowSurface> create(const WindowOptions& options,
                                                    std::string* reason);
    ~SdlWindowSurface() override;
    SdlWindowSurface(const SdlWindowSurface&) = delete;
    SdlWindowSurface& operator=(const SdlWindowSurface&) = delete;

    std::string_view kind() const override { return "sdl-window"; }
    bool makeCurrent() override;
    // Re-reads the drawable size; the requested size is the window's business.
    void resizeFrame(int widthPixels, int heightPixels) override;
    int getFrameWidth() const override { return width; }
    int getFrameHeight() const override { return height; }
    uint32_t getFrameFramebuffer() const override { return 0; }
    void present() override;

    SDL_Window* getWindow() const { return window; }

private:
    SdlWindowSurface() = default;
    void refreshSize();

    bool videoStarted = false;
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    int width = 0;            // drawable pixels
    int height = 0;
};

}  // namespace engine
