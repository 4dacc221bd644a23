#include "engine/host/web/WebHost.h"

#include <emscripten.h>
#include <GLES3/gl3.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/app/Application.h"
#include "engine/app/AudioEngine.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/audio/OpenAlAudio.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/host/LaunchSetup.h"
#include "engine/host/web/WebGlSurface.h"
#include "engine/host/web/WebInput.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles3/Gles3Backend.h"

namespace engine::host {

namespace {

constexpr const char* kTag = "host";
constexpr const char* kCanvas = "#canvas";
constexpr const char* kResourceRoot = "/Resources";
constexpr const char* kWritablePath = "/writable/";  // kept by the browser (the page mounts it)
constexpr double kMaxPageDt = 0.25;  // seconds; a longer gap (a hidden tab) counts as this

// Writes the writable folder back to the browser's storage (the page's syncWritable).
EM_JS(void, syncWritableToBrowser, (), {
    if (typeof Module.syncWritable === "function") Module.syncWritable();
});

// The graphics came back from a lost context but could not be set up again.
EM_JS(void, pageSaysGraphicsFailed, (), {
    if (typeof Module.showError === "function") {
        Module.showError("The game's graphics stopped and could not start again.", true);
    }
});

class WebSession {
public:
    WebSession(const HostOptions& o, GameEntry e) : options(o), entry(e) {}

    int start();
    bool frame(double pageTimeMs);
    void setBackground(bool background);
    // Gives the view the canvas's size (or the fixed --size) when it changed.
    void resize();
    // The browser took the WebGL context away: the renderer lets go of everything it
    // held there, and frames wait until the context is back.
    void contextLost();
    // The context is back: a new backend on it, and everything is made again.
    void contextRestored();

    uint64_t framesRun = 0;
    bool finished = false;

private:
    // A backend on the page's context, for a new renderer or the one already there.
    std::unique_ptr<Gles3Backend> makeBackend();

    HostOptions options;
    GameEntry entry;
    ManualClock simulatedClock;
    Application* application = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;  // the page's, for the page's life
    std::unique_ptr<Renderer> renderer;
    WebGlSurface* surface = nullptr;  // inside `renderer`; null while the context is lost
    std::unique_ptr<WebInput> input;
    std::optional<double> lastPageTimeMs;
    bool inBackground = false;
    bool lostContext = false;
    int frameWidth = 0;  // pixels, as the view has it
    int frameHeight = 0;
};

// The holder is never deleted, so program exit does not destroy the session and a late browser
// callback can still look it up.
std::unique_ptr<WebSession>& session() {
    static auto* holder = new std::unique_ptr<WebSession>();
    return *holder;
}

// Returning false ends the animation-frame loop that start() requested.
EM_BOOL onAnimationFrame(double timeMs, void*) { return session()->frame(timeMs) ? EM_TRUE : EM_FALSE; }

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    session()->setBackground(e->hidden);
    return EM_FALSE;
}

// True: the page asks the browser for the context back (preventDefault).
EM_BOOL onContextLost(int, const void*, void*) {
    session()->contextLost();
    return EM_TRUE;
}

EM_BOOL onContextRestored(int, const void*, void*) {
    session()->contextRestored();
    return EM_TRUE;
}

int WebSession::start() {
    FileUtils& files = FileUtils::getInstance();
    files.setResourceRoot(kResourceRoot);
    files.setWritablePath(kWritablePath);

    applyLaunchOptions(options);
    if (options.headless) setClock(&simulatedClock);

    // The phone's host calls the library entry once the library is loaded; here the
    // library is part of the page.
    entry(nullptr);
    application = Application::getInstance();
    if (!application) {
        androidLog(LogPriority::Error, kTag, "the game's pebbleHoppersMain created no application");
        return 1;
    }
    if (const std::string problem = launchLevelProblem(); !problem.empty()) {
        androidLog(LogPriority::Error, kTag, problem);
        return kUsageExitCode;
    }
    application->initGLContextAttrs();
    std::string reason;
    context = WebGlSurface::createContext(kCanvas, GLView::getGLContextAttrs(), &reason);
    if (!context) {
        androidLog(LogPriority::Error, kTag, reason);
        return 1;
    }
    auto gl = makeBackend();
    if (!gl) return 1;
    renderer = std::make_unique<Renderer>(std::move(gl));
    Director::getInstance().setRenderer(renderer.get());
    if (auto audio = OpenAlAudio::openDevice(&reason)) {
        AudioEngine::setBackend(std::move(audio));
    } else {
        androidLog(LogPriority::Info, kTag, reason + ": the game plays in silence");
    }

    resize();

    GLView::setDefaultFrameSize(static_cast<float>(surface->getFrameWidth()), static_cast<float>(surface->getFrameHeight()));
    if (!application->applicationDidFinishLaunching()) {
        androidLog(LogPriority::Error, kTag, "the game's launch failed");
        return 1;
    }
    if (GLView* view = Director::getInstance().getOpenGLView()) {
        view->setFrameSize(static_cast<float>(surface->getFrameWidth()), static_cast<float>(surface->getFrameHeight()));
    }
    frameWidth = surface->getFrameWidth();
    frameHeight = surface->getFrameHeight();
    input = std::make_unique<WebInput>(kCanvas);
    emscripten_set_visibilitychange_callback(nullptr, false, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, false, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, false, onContextRestored);
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    return 0;
}

std::unique_ptr<Gles3Backend> WebSession::makeBackend() {
    std::string reason;
    auto created = WebGlSurface::create(kCanvas, context, &reason);
    if (!created) {
        androidLog(LogPriority::Error, kTag, reason);
        return nullptr;
    }
    WebGlSurface* raw = created.get();
    auto gl = Gles3Backend::create(std::move(created), &reason);
    if (!gl) {
        androidLog(LogPriority::Error, kTag, "the WebGL 2 context is not usable: " + reason);
        return nullptr;
    }
    gl->setOverdrawView(options.overdraw);
    surface = raw;
    return gl;
}

void WebSession::contextLost() {
    if (lostContext) return;
    lostContext = true;
    androidLog(LogPriority::Warn, kTag, "the WebGL context was lost; the game waits for it to come back");
    surface = nullptr;
    // The old backend's calls reach a lost context, which ignores them.
    renderer->replaceBackend(nullptr);
}

void WebSession::contextRestored() {
    if (!lostContext) return;
    // The error the loss left behind belongs to the old context.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto gl = makeBackend();
    if (!gl) {
        pageSaysGraphicsFailed();
        return;
    }
    renderer->replaceBackend(std::move(gl));
    lostContext = false;
    lastPageTimeMs.reset();
    surface->setCanvasSize(frameWidth, frameHeight);
    androidLog(LogPriority::Info, kTag, "the WebGL context is back; everything is made again");
}

void WebSession::resize() {
    // Given sizes (--width, --height) fix the frame; else it is the canvas's size on the
    // page in device pixels.
    int width = options.width.value_or(0);
    int height = options.height.value_or(0);
    if (!options.width || !options.height) {
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        const double ratio = emscripten_get_device_pixel_ratio();
        if (!options.width) width = static_cast<int>(std::lround(cssWidth * ratio));
        if (!options.height) height = static_cast<int>(std::lround(cssHeight * ratio));
    }
    if (width <= 0 || height <= 0) return;  // a page laid out to nothing keeps its frame
    if (width == surface->getFrameWidth() && height == surface->getFrameHeight()) return;
    surface->setCanvasSize(width, height);
    frameWidth = width;
    frameHeight = height;
    if (!application || !Director::getInstance().getOpenGLView()) return;
    Director::getInstance().getOpenGLView()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    application->applicationScreenSizeChanged(width, height);
}

void WebSession::setBackground(bool background) {
    // Repeated reports of one state are dropped, so the application gets its background and
    // foreground calls strictly in turn.
    if (background == inBackground) return;
    inBackground = background;
    if (background) {
        application->applicationDidEnterBackground();
        // Comes after the game's own handler, so that files it writes there are stored too.
        syncWritableToBrowser();
    } else {
        // Forgets the time spent hidden: the next frame takes the animation interval instead of
        // the measured gap.
        lastPageTimeMs.reset();
        application->applicationWillEnterForeground();
    }
}

bool WebSession::frame(double pageTimeMs) {
    if (lostContext) return true;  // nothing to draw on, so the game waits
    // Polled: a new window size, a turned phone, fullscreen and a new pixel density all
    // come to the canvas's size in device pixels.
    resize();
    Director& director = Director::getInstance();
    float dt = options.dt;
    if (options.headless) {
        simulatedClock.advanceSeconds(dt);
    } else {
        dt = director.getAnimationInterval();
        if (lastPageTimeMs) dt = static_cast<float>(std::clamp((pageTimeMs - *lastPageTimeMs) / 1000.0, 0.0, kMaxPageDt));
        lastPageTimeMs = pageTimeMs;
    }
    input->beforeFrame(dt);
    director.stepFrame(dt);
    ++framesRun;
    if (options.frames && framesRun >= *options.frames) {
        finished = true;
        syncWritableToBrowser();
        return false;
    }
    return true;
}

}  // namespace

int startWebHost(const HostOptions& options, GameEntry entry) {
    // Stored before start() runs, because the browser callbacks find the session through
    // session(). After a failed start it stays there, with a frame count of 0.
    session() = std::make_unique<WebSession>(options, entry);
    return session()->start();
}

uint64_t webHostFrames() { return session() ? session()->framesRun : 0; }

bool webHostFinished() { return session() && session()->finished; }

}  // namespace engine::host
