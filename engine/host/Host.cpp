#include "engine/host/Host.h"

#include <SDL.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/AudioEngine.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/host/FrameOutputs.h"
#include "engine/host/FrameTimings.h"
#include "engine/host/OverdrawMeter.h"
#include "engine/host/GameLibrary.h"
#include "engine/host/HostInput.h"
#include "engine/host/InputScript.h"
#include "engine/host/LaunchSetup.h"
#include "engine/host/OutputFiles.h"
#include "engine/host/RunRecording.h"
#include "engine/host/LogFile.h"
#include "engine/host/ScriptPlayer.h"
#include "engine/host/StopSignals.h"
#include "engine/host/TextureMemoryReport.h"
#include "engine/host/SoundOutput.h"
#include "engine/host/WindowInput.h"
#include "engine/host/gl/HeadlessEglSurface.h"
#include "engine/host/gl/SdlWindowSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/null/NullBackend.h"
#include "engine/scene/Scene.h"

namespace engine::host {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kTag = "host";
constexpr float kMaxWindowDt = 0.25f;  // seconds; a longer pause (a debugger) counts as this

double millisecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Messages for whoever started the program go to stderr, which leaves stdout for the usage text
// and the statistics.
void sayError(const std::string& message) { std::fprintf(stderr, "pebble-hoppers: %s\n", message.c_str()); }

// A base directory counts only when it is an absolute path, so an unset, empty or relative value
// falls through to the next choice. XDG_DATA_HOME=/data gives /data/pebbleHoppers/; without it,
// HOME=/home/me gives /home/me/.local/share/pebbleHoppers/.
std::string defaultWritableDirectory(const std::string& binaryDirectory) {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return std::string(data) + "/pebbleHoppers/";
    }
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return std::string(home) + "/.local/share/pebbleHoppers/";
    }
    return binaryDirectory + "/../writable/";
}

// A variable that is set but empty counts as not set.
bool environmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Lets SDL try only the window systems that the environment names, so that a machine
// without a display is told so plainly instead of after SDL has probed (and printed
// errors from) every backend. SDL_VIDEODRIVER, when set, decides on its own.
bool chooseVideoDriver(std::string* reason) {
    if (environmentHas("SDL_VIDEODRIVER")) return true;
    const bool x11 = environmentHas("DISPLAY");
    const bool wayland = environmentHas("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // SDL tries a comma-separated list from left to right, so with both variables set X11 comes
    // first and Wayland is the fallback. The hint has to be in place before SDL's video starts.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    return true;
}

// Two names for one file, so that writing one would lose the other (a recording over
// the script it replays).
class HostSession final : public ScriptTarget, public WindowInputTarget {
public:
    HostSession(const HostOptions& o, std::string binaryDir)
        : options(o), binaryDirectory(std::move(binaryDir)), startedAt(SteadyClock::now()), recording(o), sound(o), outputs(o) {}

    int run();

    // ScriptTarget and WindowInputTarget
    void touch(TouchPhase phase, int id, Vec2 designPoint) override {
        if (!queueWindowTouch(phase, id, designToWindow(designPoint))) warnNoViewOnce();
    }
    void windowTouch(TouchPhase phase, int id, Vec2 framePixel) override {
        if (!queueWindowTouch(phase, id, framePixel)) warnNoViewOnce();
    }
    void key(KeyCode code, bool pressed) override { Director::getInstance().getEventDispatcher().queueKey(code, pressed); }
    void enterBackground() override {
        inBackground = true;
        recording.lifecycle(currentFrame, true);
        application->applicationDidEnterBackground();
    }
    void enterForeground() override {
        inBackground = false;
        recording.lifecycle(currentFrame, false);
        application->applicationWillEnterForeground();
    }
    Vec2 swipeOrigin() override { return windowCentreInDesign(); }
    void resizeFrame(int width, int height) override;

private:
    int setUp();
    // The steps of setUp; each gives 0 or the exit code of a run that cannot start.
    int readScript(std::optional<ScriptParseResult>& parsed);
    int openOutputFiles(std::optional<ScriptParseResult>& parsed);
    void setUpFiles();
    int startGame();
    int launchGame();
    bool makeGraphics(int* exitCode);
    void loop();
    float nextDeltaTime(uint64_t frame, SteadyClock::time_point frameStart);
    void pumpWindowEvents();
    void handleWindowEvent(const SDL_WindowEvent& event);
    void refreshWindowGeometry();
    void refreshFrameSize();
    // The frame is `width` × `height` pixels from now on: the view and the game are told.
    void applyFrameSize(int width, int height);
    void toggleFullscreen();
    void tearDown();
    void warnNoViewOnce();

    const HostOptions& options;
    std::string binaryDirectory;
    // Taken at construction, so the start-up time reported after frame 1 includes all of setUp.
    SteadyClock::time_point startedAt;

    std::unique_ptr<LogFile> logFile;
    std::optional<ScriptPlayer> script;
    RunRecording recording;
    SoundOutput sound;
    FrameOutputs outputs;
    // The game's clock moves with the frames, headless by --dt and in a window by the
    // measured frame time, so that a recorded run plays again to the same frames.
    ManualClock frameClock;
    Application* application = nullptr;
    std::unique_ptr<Renderer> renderer;
    Gles3Backend* gles3 = nullptr;             // inside `renderer`, when drawing for real
    SdlWindowSurface* windowSurface = nullptr;  // inside `gles3`, in a window
    std::optional<SteadyClock::time_point> lastFrameStart;  // window frames
    int frameWidth = 0;                         // pixels
    int frameHeight = 0;
    FrameTimings timings;
    OverdrawMeter overdraw;  // with --overdraw --stats

    bool quitRequested = false;
    bool inBackground = false;
    WindowInput windowInput;
    uint64_t currentFrame = 1;  // the frame being prepared or run
    bool framePresented = false;
    bool loopStarted = false;
    // One less than currentFrame while a frame is under way, and equal to it once that frame's
    // outputs are written.
    uint64_t framesRun = 0;  // frames completed
    bool warnedNoView = false;
    // Only ever changed to 1, so a later success cannot hide an earlier failure.
    int exitCode = 0;
};

int HostSession::run() {
    // Before SDL starts: SDL would install its own handlers, which only a window reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Lives until run returns, so it spans set-up and tear-down as well; the loop asks for a
    // received signal once per frame.
    const StopSignals stopSignals;
    // tearDown also runs after a set-up that stopped half way, so its steps must cope with members
    // that were not made yet. The code from setUp is returned then, whatever tearDown puts in
    // exitCode.
    if (const int code = setUp(); code != 0) {
        tearDown();
        return code;
    }
    loop();
    tearDown();
    // Read only after tearDown, which can still fail the run when the recording or the log cannot
    // be finished.
    return exitCode;
}

int HostSession::setUp() {
    std::optional<ScriptParseResult> parsed;
    if (const int code = readScript(parsed); code != 0) return code;
    if (const int code = openOutputFiles(parsed); code != 0) return code;
    setUpFiles();
    applyLaunchOptions(options);
    // Time moves with the frames only, so that every run with the same input is the same.
    setClock(&frameClock);
    if (const int code = startGame(); code != 0) return code;
    int graphicsExit = 0;
    if (!makeGraphics(&graphicsExit)) return graphicsExit;
    sound.openSound();
    return launchGame();
}

// The whole script is read before anything runs, so that a typo stops the run at once
// and the files its lines write are known before any file is created.
int HostSession::readScript(std::optional<ScriptParseResult>& parsed) {
    if (options.script) parsed = loadInputScript(*options.script);
    const bool scriptRead = parsed && parsed->ok();
    if (const std::string shared = sharedFileProblem(runFiles(options, scriptRead ? &parsed->commands : nullptr));
        !shared.empty()) {
        sayError(shared);
        return kUsageExitCode;
    }
    return 0;
}

// The log first, so that it holds what follows; a script that did not parse is told
// after the log is open.
int HostSession::openOutputFiles(std::optional<ScriptParseResult>& parsed) {
    if (options.log) {
        std::string error;
        logFile = LogFile::open(*options.log, &error);
        if (!logFile) {
            sayError("cannot create the log file " + *options.log + ": " + error);
            return kUsageExitCode;
        }
    }
    if (parsed) {
        if (!parsed->ok()) {
            const bool hasLine = !parsed->error.empty() && std::isdigit(static_cast<unsigned char>(parsed->error[0]));
            sayError(*options.script + (hasLine ? ":" : ": ") + parsed->error);
            return kUsageExitCode;
        }
        script.emplace(std::move(parsed->commands));
    }
    if (std::string problem = recording.open(); !problem.empty() || !(problem = sound.openFile()).empty()) {
        sayError(problem);
        return kUsageExitCode;
    }
    return 0;
}

void HostSession::setUpFiles() {
    FileUtils& files = FileUtils::getInstance();
    const std::string resources = options.resources.value_or(binaryDirectory + "/../Resources");
    std::error_code ec;
    // A folder or a zip archive; anything else runs with no resource files at all.
    if (!std::filesystem::is_directory(resources, ec) && !std::filesystem::is_regular_file(resources, ec)) {
        const std::string kind = FileUtils::kindOf(resources);
        androidLog(LogPriority::Warn, kTag,
                   "resource directory or archive " + resources +
                       (kind.empty() ? " does not exist" : " is " + kind + ", neither a directory nor an archive"));
    }
    files.setResourceRoot(std::filesystem::absolute(resources, ec).lexically_normal().string());
    std::string writable = options.writable.value_or(defaultWritableDirectory(binaryDirectory));
    if (!writable.ends_with('/')) writable += '/';
    files.setWritablePath(writable);
}

// Loads the game library and calls its entry, which makes the application.
int HostSession::startGame() {
    std::string error;
    const std::string libraryPath = binaryDirectory + "/" + kGameLibraryName;
    const GameEntry entry = loadGameEntry(libraryPath, &error);
    if (!entry) {
        sayError("cannot start the game: " + error);
        return 1;
    }
    entry(nullptr);
    application = Application::getInstance();
    if (!application) {
        sayError(std::string("the game's ") + kGameEntryName + " created no application");
        return 1;
    }
    if (const std::string problem = launchLevelProblem(); !problem.empty()) {
        sayError(problem);
        return kUsageExitCode;
    }
    application->initGLContextAttrs();
    return 0;
}

// The game makes its render view at launch; it starts with the frame's size.
int HostSession::launchGame() {
    GLView::setDefaultFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    if (!application->applicationDidFinishLaunching()) {
        sayError("the game's launch failed");
        return 1;
    }
    if (GLView* view = Director::getInstance().getOpenGLView()) {
        view->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    }
    return 0;
}

bool HostSession::makeGraphics(int* failureCode) {
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    std::string reason;
    std::unique_ptr<RenderBackend> backend;
    if (options.headless) {
        frameWidth = options.frameWidth();
        frameHeight = options.frameHeight();
        if (auto surface = HeadlessEglSurface::create(frameWidth, frameHeight, attrs, &reason)) {
            if (auto gl = Gles3Backend::create(std::move(surface), &reason)) {
                gles3 = gl.get();
                backend = std::move(gl);
            }
        }
        if (!backend) {
            androidLog(LogPriority::Warn, kTag, "no EGL display (" + reason + "): drawing nothing, with the null backend");
            backend = std::make_unique<NullBackend>();
        }
    } else {
        WindowOptions window;
        window.width = options.frameWidth();
        window.height = options.frameHeight();
        window.attrs = attrs;
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        auto surface = chooseVideoDriver(&reason) ? SdlWindowSurface::create(window, &reason) : nullptr;
        if (!surface) {
            sayError("no display: " + reason + " (run with --headless)");
            *failureCode = kUsageExitCode;
            return false;
        }
        SdlWindowSurface* rawSurface = surface.get();
        auto gl = Gles3Backend::create(std::move(surface), &reason);
        if (!gl) {
            sayError("the window has no usable GLES 3 context: " + reason);
            *failureCode = kUsageExitCode;
            return false;
        }
        windowSurface = rawSurface;
        gles3 = gl.get();
        frameWidth = windowSurface->getFrameWidth();
        frameHeight = windowSurface->getFrameHeight();
        refreshWindowGeometry();
        backend = std::move(gl);
    }
    if (gles3) {
        gles3->setOverdrawView(options.overdraw);
        gles3->setBeforePresent([this] {
            framePresented = true;
            if (options.overdraw && options.stats) overdraw.measure(*gles3);
            outputs.takeScreenshots(*gles3);
        });
    } else if (options.overdraw) {
        androidLog(LogPriority::Warn, kTag, "no overdraw view: the null backend draws no pixels");
    }
    renderer = std::make_unique<Renderer>(std::move(backend));
    Director::getInstance().setRenderer(renderer.get());
    return true;
}

// Returns the seconds that the game's clock and the Director advance by. Headless, nothing is
// measured: the script's own time for this frame wins, and otherwise the fixed dt applies.
float HostSession::nextDeltaTime(uint64_t frame, SteadyClock::time_point frameStart) {
    if (options.headless) return script ? script->frameTime(frame).value_or(options.dt) : options.dt;
    // A window's frame lasts from one frame's start to the next; the first one is taken
    // to last the frame interval.
    float dt = Director::getInstance().getAnimationInterval();
    if (lastFrameStart) dt = static_cast<float>(std::chrono::duration<double>(frameStart - *lastFrameStart).count());
    lastFrameStart = frameStart;
    // The negated test turns NaN into 0 as well as negative times. A pause of 2 seconds counts as
    // 0.25, and as lastFrameStart already holds the real time, the other 1.75 seconds are dropped
    // and not caught up later.
    if (!(dt >= 0.0f)) dt = 0.0f;
    return std::min(dt, kMaxWindowDt);
}

void HostSession::loop() {
    Director& director = Director::getInstance();
    loopStarted = true;
    recording.start(frameWidth, frameHeight, &currentFrame);
    for (uint64_t frame = 1; !options.frames || frame <= *options.frames; ++frame) {
        framesRun = frame - 1;
        currentFrame = frame;
        const SteadyClock::time_point frameStart = SteadyClock::now();
        const float dt = nextDeltaTime(frame, frameStart);
        frameClock.advanceSeconds(dt);
        recording.frameTime(frame, dt);
        if (windowSurface) {
            windowInput.advance(frame, dt, *this);
            pumpWindowEvents();
        }
        if (const int signal = StopSignals::received()) {
            androidLog(LogPriority::Info, kTag,
                       std::string("stopped by ") + StopSignals::name(signal) + " after frame " + std::to_string(framesRun));
            break;
        }
        if (quitRequested) break;

        const AfterFrame fromScript = script ? script->beforeFrame(frame, dt, *this) : AfterFrame{};
        outputs.scheduleScreenshots(frame, fromScript.screenshots);
        framePresented = false;

        const uint64_t framesBefore = director.getTotalFrames();
        const SteadyClock::time_point workStart = SteadyClock::now();
        director.stepFrame(dt);
        const SteadyClock::time_point workEnd = SteadyClock::now();
        // A stopped loop (in the background) draws nothing this frame.
        const FrameStats drawn =
            director.getTotalFrames() != framesBefore ? renderer->getLastFrameStats() : FrameStats{};
        // Writing screenshots happens inside the frame but is not the frame's work.
        const double screenshotMs = outputs.getScreenshotMs();
        timings.record(millisecondsBetween(workStart, workEnd) - screenshotMs, drawn.drawCalls, drawn.vertices);
        if (frame == 1) timings.setStartupMs(millisecondsBetween(startedAt, workEnd) - screenshotMs);

        sound.writeFrame(dt, director.getTotalFrames() != framesBefore);
        recording.endFrame();
        outputs.writeAfterFrame(frame, fromScript.dumpTrees, gles3 != nullptr);
        framesRun = frame;
        if (fromScript.quit) break;

        // A window with vsync is paced by its swaps; otherwise (no vsync, or nothing
        // drawn while in the background) sleep out the rest of the frame interval.
        if (windowSurface && (!framePresented || SDL_GL_GetSwapInterval() == 0)) {
            const auto interval = std::chrono::duration<double>(director.getAnimationInterval());
            const auto spent = SteadyClock::now() - frameStart;
            if (spent < interval) std::this_thread::sleep_for(interval - spent);
        }
    }
}

void HostSession::warnNoViewOnce() {
    if (warnedNoView) return;
    warnedNoView = true;
    androidLog(LogPriority::Warn, kTag, "the game made no render view: input is dropped");
}

// Mouse positions come in window coordinates while the frame is measured in pixels. The two sizes
// can differ on a high-density display, so windowInput is given both.
void HostSession::refreshWindowGeometry() {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(windowSurface->getWindow(), &windowWidth, &windowHeight);
    windowInput.setGeometry(windowWidth, windowHeight, frameWidth, frameHeight);
}

void HostSession::refreshFrameSize() {
    windowSurface->resizeFrame(frameWidth, frameHeight);
    const int width = windowSurface->getFrameWidth();
    const int height = windowSurface->getFrameHeight();
    if (width <= 0 || height <= 0 || (width == frameWidth && height == frameHeight)) return;
    applyFrameSize(width, height);
    refreshWindowGeometry();
    // A replay gets the same layout at the same frame.
    recording.resize(currentFrame, width, height);
}

void HostSession::applyFrameSize(int width, int height) {
    frameWidth = width;
    frameHeight = height;
    if (GLView* view = Director::getInstance().getOpenGLView()) {
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    }
    application->applicationScreenSizeChanged(width, height);
}

void HostSession::resizeFrame(int width, int height) {
    if (!windowSurface) {
        // Headless, the surface takes the renderer's size at the next frame.
        applyFrameSize(width, height);
        return;
    }
    // The window's own size event follows and resizes the frame (in screen units, which
    // a HiDPI window has fewer of than pixels).
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(windowSurface->getWindow(), &windowWidth, &windowHeight);
    const double unitsPerPixel = frameWidth > 0 ? double(windowWidth) / frameWidth : 1.0;
    SDL_SetWindowSize(windowSurface->getWindow(), int(std::lround(width * unitsPerPixel)),
                      int(std::lround(height * unitsPerPixel)));
}

void HostSession::toggleFullscreen() {
    SDL_Window* window = windowSurface->getWindow();
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        androidLog(LogPriority::Warn, kTag, std::string("cannot switch fullscreen: ") + SDL_GetError());
    }
}

void HostSession::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Minimising a window often sends a focus loss as well, so the flag lets only the
            // first of the two reach the game.
            if (!inBackground) enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // A window that is still minimised does not bring the game back, even if it reports
            // focus.
            if (inBackground && !(SDL_GetWindowFlags(windowSurface->getWindow()) & SDL_WINDOW_MINIMIZED)) {
                enterForeground();
            }
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Done here as well because the window can change size while the frame keeps its own,
            // in which case refreshFrameSize returns before it updates the geometry.
            refreshWindowGeometry();
            refreshFrameSize();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested = true;
            break;
        default:
            break;
    }
}

void HostSession::pumpWindowEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                quitRequested = true;
                break;
            case SDL_WINDOWEVENT:
                handleWindowEvent(event.window);
                break;
            case SDL_KEYDOWN:
                // F switches fullscreen (and still reaches the game as a key).
                if (event.key.keysym.sym == SDLK_f && event.key.repeat == 0) toggleFullscreen();
                windowInput.handle(event, currentFrame, *this);
                break;
            default:
                windowInput.handle(event, currentFrame, *this);
                break;
        }
    }
}

void HostSession::tearDown() {
    if (loopStarted) outputs.warnUnwritten(framesRun, script ? &*script : nullptr);
    if (outputs.hasFailed()) exitCode = 1;
    if (!recording.finish(loopStarted, framesRun)) exitCode = 1;
    if (!sound.finish()) exitCode = 1;
    if (options.stats) {
        std::fputs(timings.report().c_str(), stdout);
        std::fputs(textureMemoryReport(TextureCache::getMemoryUsage()).c_str(), stdout);
        if (options.overdraw && gles3) std::fputs(overdraw.report().c_str(), stdout);
    }
    Director& director = Director::getInstance();
    // The scene goes first, then the caches, while the backend can still free what they
    // hold on the GPU.
    director.reset();
    SpriteFrameCache::getInstance().removeAll();
    TextureCache::getInstance().removeAllTextures();
    AutoreleasePool::getInstance().drain();
    renderer.reset();
    AudioEngine::end();
    // Also shuts down what SDL started on its own (its D-Bus connection).
    SDL_Quit();
    setClock(nullptr);
    // A log that could not be written fails the run (the reason is already on stderr).
    if (logFile && !logFile->finish().empty()) exitCode = 1;
    logFile.reset();
}

}  // namespace

int runHost(const HostOptions& options, const std::string& binaryDirectory) {
    HostSession session(options, binaryDirectory);
    return session.run();
}

int hostMain(int argc, const char* const* argv) {
    const CliResult parsed = parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        sayError(parsed.error);
        std::fputs("run 'pebble-hoppers --help' for the options\n", stderr);
        return kUsageExitCode;
    }
    // Warnings do not stop the run. Help is handled after them and returns before the game library
    // is looked for, so it works without one.
    for (const std::string& warning : parsed.warnings) sayError("warning: " + warning);
    if (parsed.options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    return runHost(parsed.options, executableDirectory());
}

}  // namespace engine::host
