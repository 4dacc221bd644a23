/*
 * Puts the engine's frame on a canvas through a WebGL 2 context. createContext asks the browser
 * for the context and returns a bare handle; create builds a surface on that handle, makes it
 * current and reads its size. The stored width and height are a cache filled from the real drawing
 * buffer, not from the numbers a caller passes.
 */
#include "engine/host/web/WebGlSurface.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

namespace engine::host {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE WebGlSurface::createContext(const std::string& canvasSelector,
                                                            const GLContextAttrs& attrs, std::string* error) {
    EmscriptenWebGLContextAttributes wanted;
    emscripten_webgl_init_context_attributes(&wanted);
    wanted.majorVersion = 2;
    wanted.minorVersion = 0;
    // WebGL takes only yes or no here, so bit counts collapse: 16 and 24 depth bits both just ask
    // for a depth buffer.
    wanted.alpha = attrs.alphaBits > 0;
    wanted.depth = attrs.depthBits > 0;
    wanted.stencil = attrs.stencilBits > 0;
    wanted.antialias = attrs.multisamplingCount > 0;
    // The page shows the frame as drawn, not blended with what lies under the canvas.
    wanted.premultipliedAlpha = false;
    wanted.preserveDrawingBuffer = false;
    wanted.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(canvasSelector.c_str(), &wanted);
    // Failures come back as zero or negative codes; all are folded into 0, so a caller needs one
    // test.
    if (handle <= 0) {
        if (error) *error = "the browser gives no WebGL 2 context on " + canvasSelector + " (code " + std::to_string(handle) + ")";
        return 0;
    }
    return handle;
}

std::unique_ptr<WebGlSurface> WebGlSurface::create(const std::string& canvasSelector,
                                                   EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle, std::string* error) {
    // The constructor is private, which std::make_unique cannot reach.
    auto surface = std::unique_ptr<WebGlSurface>(new WebGlSurface(canvasSelector, handle));
    if (!surface->makeCurrent()) {
        if (error) *error = "the WebGL 2 context cannot be made current";
        return nullptr;
    }
    surface->refreshSize();
    return surface;
}

WebGlSurface::WebGlSurface(std::string canvasSelector, EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle)
    : selector(std::move(canvasSelector)), context(handle) {}

bool WebGlSurface::makeCurrent() { return emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS; }

void WebGlSurface::resizeFrame(int, int) { refreshSize(); }

void WebGlSurface::present() { glFlush(); }

void WebGlSurface::setCanvasSize(int widthPixels, int heightPixels) {
    emscripten_set_canvas_element_size(selector.c_str(), widthPixels, heightPixels);
    // The browser may grant a smaller buffer than asked for, so the size is read back.
    refreshSize();
}

void WebGlSurface::refreshSize() {
    int w = 0;
    int h = 0;
    // A failed query keeps the last known size, which is 0 by 0 before the first success.
    if (emscripten_webgl_get_drawing_buffer_size(context, &w, &h) == EMSCRIPTEN_RESULT_SUCCESS) {
        width = w;
        height = h;
    }
}

}  // namespace engine::host
