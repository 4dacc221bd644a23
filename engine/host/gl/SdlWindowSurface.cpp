/*
 * Opens a desktop window with an OpenGL ES 3.0 context through SDL and reports its drawable size
 * as the frame. create() works in the order SDL needs: hint, video subsystem, context attributes,
 * window, context, swap interval. Each stage is recorded in the surface as it succeeds, so an
 * early return destroys the half-built object and its destructor undoes just what was reached. The
 * size is cached by refreshSize(), at creation and again on each resizeFrame().
 */
#include "engine/host/gl/SdlWindowSurface.h"

#include <SDL.h>

#include <string_view>

namespace engine {

std::unique_ptr<SdlWindowSurface> SdlWindowSurface::create(const WindowOptions& options,
                                                           std::string* reason) {
    auto fail = [reason](std::string message) {
        if (reason) *reason = std::move(message);
        return nullptr;
    };
    if (options.width <= 0 || options.height <= 0) return fail("the window size is empty");

    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<SdlWindowSurface> surface(new SdlWindowSurface());
    // On X11 SDL would otherwise pick GLX; EGL matches the headless path and the phone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("SDL cannot start its video: ") + SDL_GetError());
    }
    // Set only after the start has succeeded, so that the destructor's quit balances a real start.
    surface->videoStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view driverName = driver ? driver : "";
    if (!options.allowHeadlessDriver && (driverName == "offscreen" || driverName == "dummy")) {
        return fail("SDL found only its " + std::string(driverName) + " video driver");
    }

    const GLContextAttrs& attrs = options.attrs;
    // SDL keeps these attributes globally, so leftovers from an earlier window are cleared first.
    // They must be set before SDL_CreateWindow, which uses them to choose the window's pixel
    // format.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);

    surface->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                                           SDL_WINDOW_ALLOW_HIGHDPI);
    if (!surface->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    surface->context = SDL_GL_CreateContext(surface->window);
    if (!surface->context) {
        return fail(std::string("no OpenGL ES 3 context: ") + SDL_GetError());
    }
    // The swap interval set below applies to the current context, so this has to come first.
    if (!surface->makeCurrent()) {
        return fail(std::string("cannot make the context current: ") + SDL_GetError());
    }
    // Without vsync support the loop runs unthrottled; the host paces itself then.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    surface->refreshSize();
    return surface;
}

// Undone in reverse order: the context, its window, then the video subsystem. SDL counts subsystem
// starts, so video stays up for anyone else who started it.
SdlWindowSurface::~SdlWindowSurface() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowSurface::makeCurrent() {
    return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) == 0;
}

void SdlWindowSurface::refreshSize() {
    int w = 0;
    int h = 0;
    // Drawable pixels can outnumber screen units: at a display scale of 2, a 1280x720 window has a
    // 2560x1440 drawable.
    SDL_GL_GetDrawableSize(window, &w, &h);
    // A minimised window can report 0; keep a drawable viewport of at least one pixel.
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
}

void SdlWindowSurface::resizeFrame(int, int) { refreshSize(); }

void SdlWindowSurface::present() { SDL_GL_SwapWindow(window); }

}  // namespace engine
