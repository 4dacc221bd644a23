// WebGlSurface: the frame on the page's canvas, through a WebGL 2 context (OpenGL ES 3
// to the engine). The canvas's drawing buffer is the frame: the host sizes it when the
// page resizes, and the browser shows it when the animation-frame callback returns, so
// presenting only flushes. The context is the page's, made once: a context the browser
// loses comes back on the same handle, and the host then puts a new surface (and
// backend) on it; destroying the handle would also drop the canvas's event handlers.
// It does not listen for page events; the host does.
#pragma once

#include <emscripten/html5_webgl.h>

#include <memory>
#include <string>

#include "engine/app/GLView.h"
#include "engine/render/gles3/GlSurface.h"

namespace engine::host {

class WebGlSurface final : public GlSurface {
public:
    // Makes the page's WebGL 2 context on the canvas matching `canvasSelector`
    // ("#canvas"); 0, with the reason in `error`, when the browser gives none.
    static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE createContext(const std::string& canvasSelector, const GLContextAttrs& attrs,
                                                         std::string* error);
    // A surface on `context` (made current); null, with the reason, when it cannot be.
    static std::unique_ptr<WebGlSurface> create(const std::string& canvasSelector,
                                                EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context, std::string* error);
    ~WebGlSurface() override = default;

    std::string_view kind() const override { return "webgl2-canvas"; }
    bool makeCurrent() override;
    // The canvas keeps the size the host gave it; this only refreshes what is reported.
    void resizeFrame(int widthPixels, int heightPixels) override;
    int getFrameWidth() const override { return width; }
    int getFrameHeight() const override { return height; }
    uint32_t getFrameFramebuffer() const override { return 0; }
    void present() override;

    // Sets the canvas's drawing buffer to `widthPixels` × `heightPixels`.
    void setCanvasSize(int widthPixels, int heightPixels);

private:
    WebGlSurface(std::string selector, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle);
    void refreshSize();

    std::string selector;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int width = 0;
    int height = 0;
};

}  // namespace engine::host
