/*
 * Turns a command line and an Example into a drawn scene and an exit code. The arguments become an
 * Options value first, so a bad argument or a help request ends the program before any graphics
 * exist. An ExampleRun then sets the resource paths, makes a headless or window surface, passes
 * the backend to the renderer and the renderer to the Director, and only then calls the example's
 * scene function. Frames go through Director::stepFrame in both modes. The destructor of
 * ExampleRun undoes the setup in a fixed order, whichever way the run ended.
 */
#include "examples/support/ExampleApp.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/host/gl/HeadlessEglSurface.h"
#include "engine/host/gl/Screenshot.h"
#include "engine/host/gl/SdlWindowSurface.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/scene/Scene.h"

namespace examples {

namespace {

using namespace engine;

constexpr int kDefaultWidth = 960;  // pixels: the design area at the art's density
constexpr int kDefaultHeight = 540;
constexpr int kMaxSide = 8192;
// Pixels of art per design unit: 1440 × 2/3 = 960 and 810 × 2/3 = 540, the default frame.
constexpr float kContentScale = 2.0f / 3.0f;
constexpr const char* kArtFolder = "graphics/2.0";
constexpr float kHeadlessDt = 1.0f / 60.0f;  // seconds; headless runs repeat exactly
constexpr float kMaxWindowDt = 0.25f;        // a stalled window frame counts as this much

// An empty output selects the window and a filled one the headless surface. Empty frames means one
// frame headless, but no limit in a window, so the two cases must stay distinguishable from a
// given number.
struct Options {
    std::optional<std::string> output;
    std::optional<long> frames;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::optional<std::string> resources;
    bool help = false;
};

// Accepts the text only if the number uses up all of it: "12" passes, while "12x" stops early, ""
// has no digits, "-3" is below 1 and an overflowing number sets ec. On failure *out keeps its
// value.
bool parseCount(std::string_view text, long* out) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return false;
    *out = value;
    return true;
}

// Splits at the first x, so "960x540" gives 960 and 540, while "960x" and "1x2x3" fail in the
// second parseCount. Both sides are checked before either result is written, and the limit is
// tested while they are still long, so the casts to int lose nothing.
bool parseSize(std::string_view text, int* width, int* height) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    long w = 0;
    long h = 0;
    if (!parseCount(text.substr(0, x), &w) || !parseCount(text.substr(x + 1), &h)) return false;
    if (w > kMaxSide || h > kMaxSide) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// The options, or an error message naming the argument that is wrong.
std::optional<Options> parseOptions(int argc, char** argv, std::string* error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after a help request, so a wrong argument further along still ends
            // in an error instead of the usage text.
            options.help = true;
            continue;
        }
        // Names are checked before a value is looked for, so an unknown last argument is reported
        // as unknown and not as lacking a value.
        if (arg != "--output" && arg != "--frames" && arg != "--size" && arg != "--resources") {
            *error = "unknown argument " + std::string(arg);
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            *error = std::string(arg) + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken as it stands, even if it starts with dashes, and the loop
        // skips it. When an option is repeated, the last value wins.
        const std::string_view value = argv[++i];
        long frames = 0;
        if (arg == "--output") {
            options.output = std::string(value);
        } else if (arg == "--resources") {
            options.resources = std::string(value);
        } else if (arg == "--frames") {
            if (!parseCount(value, &frames)) {
                *error = "--frames wants a whole number of at least 1, not " + std::string(value);
                return std::nullopt;
            }
            options.frames = frames;
        } else if (!parseSize(value, &options.width, &options.height)) {
            *error = "--size wants WxH in pixels, each side 1 to " + std::to_string(kMaxSide) + ", not " +
                     std::string(value);
            return std::nullopt;
        }
    }
    return options;
}

void printUsage(const Example& example) {
    std::printf(
        "example-%s: %s\n"
        "usage: example-%s [--output FILE.png] [--frames N] [--size WxH] [--resources DIR]\n"
        "  --output FILE.png  draw headless and write the last frame as PNG\n"
        "  --frames N         run N frames (default 1 headless; a window runs until closed)\n"
        "  --size WxH         frame size in pixels (default %dx%d)\n"
        "  --resources DIR    resource root (default: Resources beside the program's folder)\n",
        example.name, example.summary, example.name, kDefaultWidth, kDefaultHeight);
}

// The build puts every program in bin/ and the resource root beside it.
std::string defaultResourceRoot(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running program whatever the working directory; where it can't
    // be read, argv0 is used. A program /build/bin/example-a gives /build/bin/../Resources,
    // normalized to /build/Resources.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) program = std::filesystem::absolute(argv0, ec);
    return (program.parent_path() / ".." / "Resources").lexically_normal().string();
}

// Owns the graphics objects for one run. It keeps references to the example and the options, so
// both must outlive it.
class ExampleRun {
public:
    ExampleRun(const Example& e, const Options& o) : example(e), options(o) {}
    ~ExampleRun() { tearDown(); }
    ExampleRun(const ExampleRun&) = delete;
    ExampleRun& operator=(const ExampleRun&) = delete;

    // The process exit code.
    int run(const char* argv0) {
        FileUtils& files = FileUtils::getInstance();
        std::error_code ec;
        const std::filesystem::path root = options.resources ? std::filesystem::path(*options.resources)
                                                             : std::filesystem::path(defaultResourceRoot(argv0));
        files.setResourceRoot(std::filesystem::absolute(root, ec).lexically_normal().string());
        files.setSearchPaths({kArtFolder});
        Director& director = Director::getInstance();
        director.setContentScaleFactor(kContentScale);

        if (const int code = makeGraphics(); code != 0) return code;
        // Moving the backend changes its owner, not its address, so gles3 stays valid for as long
        // as the renderer lives.
        renderer = std::make_unique<Renderer>(std::move(backend));
        director.setRenderer(renderer.get());

        GLView* view = GLView::create(std::string("example-") + example.name);
        // The size comes from the backend that was made, not from the options.
        view->setFrameSize(static_cast<float>(gles3->getFrameWidth()), static_cast<float>(gles3->getFrameHeight()));
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::ShowAll);
        director.setOpenGLView(view);

        Scene* scene = example.createScene();
        if (!scene) {
            std::fprintf(stderr, "example-%s: the scene could not be built (see the log above)\n", example.name);
            return 1;
        }
        director.runWithScene(scene);

        // A non-null window is what marks window mode; makeGraphics sets it only when no output
        // was asked for, so the PNG code below always follows a headless run.
        const long framesRun = window ? runWindow() : runHeadless();
        if (!options.output) return 0;
        std::string error;
        if (!writeFrameScreenshot(*gles3, *options.output, &error)) {
            std::fprintf(stderr, "example-%s: no PNG: %s\n", example.name, error.c_str());
            return 1;
        }
        std::printf("example-%s: wrote %s (%dx%d, frame %ld, %u draw calls)\n", example.name,
                    options.output->c_str(), gles3->getFrameWidth(), gles3->getFrameHeight(), framesRun,
                    renderer->getLastFrameStats().drawCalls);
        return 0;
    }

private:
    // Returns 0 with backend and gles3 set, plus window in window mode, or the exit code 2 after
    // printing the reason.
    int makeGraphics() {
        std::string reason;
        const GLContextAttrs attrs = GLView::getGLContextAttrs();
        std::unique_ptr<GlSurface> surface;
        if (options.output) {
            surface = HeadlessEglSurface::create(options.width, options.height, attrs, &reason);
            if (!surface) {
                std::fprintf(stderr, "example-%s: no headless OpenGL ES 3 (%s)\n", example.name, reason.c_str());
                return 2;
            }
        } else {
            WindowOptions windowOptions;
            windowOptions.title = std::string("example-") + example.name + ": " + example.summary;
            windowOptions.width = options.width;
            windowOptions.height = options.height;
            windowOptions.attrs = attrs;
            auto sdl = SdlWindowSurface::create(windowOptions, &reason);
            if (!sdl) {
                std::fprintf(stderr, "example-%s: no display (%s); give --output FILE.png to draw headless\n",
                             example.name, reason.c_str());
                return 2;
            }
            // The raw pointer must be taken before the move, which leaves sdl null.
            window = sdl.get();
            surface = std::move(sdl);
        }
        auto gl = Gles3Backend::create(std::move(surface), &reason);
        if (!gl) {
            // The surface was moved into the call that failed, so the pointer to it must not be
            // kept.
            window = nullptr;
            std::fprintf(stderr, "example-%s: no usable OpenGL ES 3 context (%s)\n", example.name, reason.c_str());
            return 2;
        }
        gles3 = gl.get();
        backend = std::move(gl);
        return 0;
    }

    // Time advances by a fixed step, not by the clock: 60 frames are one second of animation
    // however long they take to draw.
    long runHeadless() {
        const long frames = options.frames.value_or(1);
        for (long frame = 0; frame < frames; ++frame) Director::getInstance().stepFrame(kHeadlessDt);
        return frames;
    }

    // Until the window closes or the frames asked for have run; the frames run.
    long runWindow() {
        Director& director = Director::getInstance();
        auto last = std::chrono::steady_clock::now();
        long frame = 0;
        while (!options.frames || frame < *options.frames) {
            SDL_Event event;
            bool quit = false;
            // Empties the whole event queue before each frame; a close request then ends the loop
            // without drawing another one.
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                    quit = true;
                }
            }
            if (quit) break;
            // The user sizes the window; the view follows its drawable.
            director.getOpenGLView()->setFrameSize(static_cast<float>(window->getFrameWidth()),
                                                   static_cast<float>(window->getFrameHeight()));
            const auto now = std::chrono::steady_clock::now();
            // After a stall of 2 s the animations move on by 0.25 s. Since last is set to the real
            // time, the remainder is dropped and not carried into later frames.
            const float dt = std::min(std::chrono::duration<float>(now - last).count(), kMaxWindowDt);
            last = now;
            // No earlier frame exists to measure from at first, so the Director's nominal interval
            // stands in.
            director.stepFrame(frame == 0 ? director.getAnimationInterval() : dt);
            ++frame;
        }
        return frame;
    }

    // The scene and the caches go while the backend can still free what they hold.
    void tearDown() {
        // The Director goes first because it was given a plain pointer to the renderer. The pool
        // is drained after the caches are emptied and before the renderer, which owns the backend,
        // is destroyed. This also runs after a failed setup, when renderer is null and its reset
        // does nothing.
        Director::getInstance().reset();
        SpriteFrameCache::getInstance().removeAll();
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().drain();
        renderer.reset();
        backend.reset();
    }

    const Example& example;
    const Options& options;
    std::unique_ptr<RenderBackend> backend;  // until the renderer takes it
    std::unique_ptr<Renderer> renderer;
    Gles3Backend* gles3 = nullptr;         // inside the renderer
    SdlWindowSurface* window = nullptr;    // inside gles3, when drawing in a window
};

}  // namespace

int runExample(int argc, char** argv, const Example& example) {
    std::string error;
    const std::optional<Options> options = parseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "example-%s: %s (try --help)\n", example.name, error.c_str());
        return 2;
    }
    if (options->help) {
        printUsage(example);
        return 0;
    }
    // Declared after options, so it is destroyed before them, once the exit code has been
    // computed.
    ExampleRun run(example, *options);
    // argc can be 0, in which case argv[0] is null and can't be made into a path.
    return run.run(argc > 0 ? argv[0] : "");
}

}  // namespace examples
