#include "engine/host/gl/HeadlessEglSurface.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Format.h"

namespace engine {

namespace {

// Matches whole names in a space-separated list: a bare strstr would also find a name that is
// merely the start of a longer one. A null list matches nothing.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        // The test for the list's start comes first, so at[-1] is not read before the string.
        const bool startOk = at == list || at[-1] == ' ';
        const bool endOk = at[length] == ' ' || at[length] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// eglGetError reports the latest EGL call on this thread and resets the error, so no other EGL
// call may come between the failure and this.
std::string eglErrorText(const char* what) {
    return formatString("%s failed (EGL error 0x%x)", what, static_cast<unsigned>(eglGetError()));
}

// An initialised display: Mesa's surfaceless platform when the client offers it.
EGLDisplay openSurfacelessDisplay() {
    // Asking without a display yields the client extensions; an EGL that cannot answer returns
    // null, which hasExtension takes as no match.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_EXT_platform_base") ||
        !hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        return EGL_NO_DISPLAY;
    }
    // Extension functions are fetched at run time, because the EGL library need not export them
    // for linking.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    if (!eglInitialize(display, nullptr, nullptr)) return EGL_NO_DISPLAY;
    return display;
}

}  // namespace

std::unique_ptr<HeadlessEglSurface> HeadlessEglSurface::create(int widthPixels, int heightPixels,
                                                               const GLContextAttrs& attrs,
                                                               std::string* reason) {
    // The null pointer becomes an empty unique_ptr. The message is complete before `surface` is
    // destroyed, so clean-up calls cannot change the error code in it.
    auto fail = [reason](std::string message) {
        if (reason) *reason = std::move(message);
        return nullptr;
    };
    if (widthPixels <= 0 || heightPixels <= 0) {
        return fail(formatString("frame size %dx%d is empty", widthPixels, heightPixels));
    }

    std::unique_ptr<HeadlessEglSurface> surface(new HeadlessEglSurface());
    // The display is initialised once and never terminated: the platform hands every
    // surface the same one, and terminating it would pull it from under the others and
    // unload the driver, which loses memory inside it each time.
    surface->depthStencilWanted = attrs.depthBits > 0 || attrs.stencilBits > 0;

    bool surfaceless = true;
    EGLDisplay display = openSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        surfaceless = false;
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY) return fail("no EGL display");
        if (!eglInitialize(display, nullptr, nullptr)) return fail(eglErrorText("eglInitialize"));
    }
    surface->display = display;
    surface->platform = surfaceless ? "surfaceless" : "default display + pbuffer";

    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(eglErrorText("eglBindAPI"));
    const EGLint configAttributes[] = {
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
        EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        return fail("no EGL config for OpenGL ES 3");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return fail(eglErrorText("eglCreateContext (OpenGL ES 3)"));
    surface->context = context;

    if (!surfaceless) {
        // The pbuffer only serves to make the context current. Drawing goes to the framebuffer
        // object, so 1x1 is enough for any frame size.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface pbuffer = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (pbuffer == EGL_NO_SURFACE) return fail(eglErrorText("eglCreatePbufferSurface"));
        surface->pbuffer = pbuffer;
    }
    if (!surface->makeCurrent()) return fail(eglErrorText("eglMakeCurrent"));

    glGenFramebuffers(1, &surface->framebuffer);
    glGenRenderbuffers(1, &surface->colourBuffer);
    // Left at 0 when not wanted, which allocateFrame and the destructor read as no such buffer.
    if (surface->depthStencilWanted) glGenRenderbuffers(1, &surface->depthStencilBuffer);
    if (!surface->allocateFrame(widthPixels, heightPixels)) {
        return fail(formatString("the %dx%d frame framebuffer is incomplete", widthPixels,
                                 heightPixels));
    }
    return surface;
}

HeadlessEglSurface::~HeadlessEglSurface() {
    if (!display) return;
    if (context && makeCurrent()) {
        waitForFrameInFlight();
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colourBuffer) glDeleteRenderbuffers(1, &colourBuffer);
        if (depthStencilBuffer) glDeleteRenderbuffers(1, &depthStencilBuffer);
    }
    if (eglGetCurrentContext() == context) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (pbuffer) eglDestroySurface(display, pbuffer);
    if (context) eglDestroyContext(display, context);
}

bool HeadlessEglSurface::makeCurrent() {
    EGLSurface drawSurface = pbuffer ? static_cast<EGLSurface>(pbuffer) : EGL_NO_SURFACE;
    return eglMakeCurrent(display, drawSurface, drawSurface, context) == EGL_TRUE;
}

bool HeadlessEglSurface::allocateFrame(int widthPixels, int heightPixels) {
    // Remembers the caller's framebuffer binding, which is put back below whether or not the new
    // frame is complete.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, widthPixels, heightPixels);
    if (depthStencilBuffer) {
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencilBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, widthPixels, heightPixels);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    if (depthStencilBuffer) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthStencilBuffer);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The size is recorded only on success, so after a failure width and height still describe the
    // last good frame.
    if (complete) {
        width = widthPixels;
        height = heightPixels;
    }
    return complete;
}

void HeadlessEglSurface::resizeFrame(int widthPixels, int heightPixels) {
    // New storage loses the frame's contents, so an unchanged size leaves it alone.
    if (widthPixels == width && heightPixels == height) return;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // An impossible size keeps the frame as it was rather than leaving none at all.
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > maxSize || heightPixels > maxSize) {
        return;
    }
    // The failed attempt has already replaced the old storage, so the frame is allocated again at
    // the recorded size. Going from 800x600 to a size that fails ends at 800x600, with its picture
    // gone.
    if (!allocateFrame(widthPixels, heightPixels)) allocateFrame(width, height);
}

// The frame goes to the GL and is drawn while the next one is made, as a phone's GPU
// draws a frame behind its CPU; presenting waits for the frame before it. So at most one
// frame is ever queued: a software rasteriser would otherwise queue frame after frame
// behind a glFlush, and the first call that must wait for them (a texture update) would
// take seconds, and their memory with it. The first frame is waited for whole, so that
// start-up ends with a drawn frame.
void HeadlessEglSurface::present() {
    if (!presentedBefore) {
        presentedBefore = true;
        glFinish();
        return;
    }
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    waitForFrameInFlight();
    if (drawn == nullptr) {
        glFinish();
        return;
    }
    frameInFlight = drawn;
}

void HeadlessEglSurface::waitForFrameInFlight() {
    if (frameInFlight == nullptr) return;
    const auto sync = static_cast<GLsync>(frameInFlight);
    constexpr GLuint64 kOneSecond = 1'000'000'000;
    GLenum status = GL_TIMEOUT_EXPIRED;
    while (status == GL_TIMEOUT_EXPIRED) status = glClientWaitSync(sync, 0, kOneSecond);
    if (status == GL_WAIT_FAILED) glFinish();
    glDeleteSync(sync);
    frameInFlight = nullptr;
}

}  // namespace engine
