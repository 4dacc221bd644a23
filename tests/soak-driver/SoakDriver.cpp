// pebble-soak: a long run of the whole game, watched. It starts the game through its
// library entry as the host does (splash, start page, runs, back to the start page), with
// the built-in player tapping and swiping, and steps the frames itself through
// Director::stepFrame with a simulated clock. Every --sample-every frames it reads the
// counts (SoakCounts); every --screenshot-every frames it writes a picture of the next
// frame in which the runner stands on screen; every --stop-every frames it taps "STOP DEMO"
// as a person does, so that the flow goes back to a new start page and the player starts
// a new run even when it loses none. At the end it writes report.txt (maxima,
// resident memory, levels, runs, pictures) and samples.csv into --out; with --check it
// also holds the run to its limits and exits 1 when one is broken, naming it.
// It draws for real (headless EGL) at a small size, so that the render path is soaked too;
// --draw-every N draws only every Nth frame (and the frames of the pictures) to go faster.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SoakCounts.h"
#include "engine/app/Application.h"
#include "engine/app/Device.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Clock.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/events/EventDispatcher.h"
#include "engine/host/gl/HeadlessEglSurface.h"
#include "engine/host/gl/Screenshot.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/null/NullBackend.h"
#include "game/entry.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

#if defined(__SANITIZE_ADDRESS__)
// A small quarantine, so that resident memory shows what the game keeps rather than how
// much freed memory AddressSanitizer holds back (256 MiB by default). ASAN_OPTIONS wins.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.0f / 60.0f;
constexpr int64_t kMiB = 1024 * 1024;

struct Options {
    int64_t frames = 36000;
    int width = 480;
    int height = 270;
    int64_t sampleEvery = 60;
    int64_t screenshotEvery = 36000;
    int64_t drawEvery = 1;
    int64_t stopEvery = 18000;
    fs::path out;
    std::string resources = PEBBLE_RESOURCE_DIR;
    bool check = false;
};

const char* const kUsage =
    "usage: pebble-soak --out DIR [--frames N] [--size WxH] [--sample-every N]\n"
    "                   [--screenshot-every N] [--draw-every N] [--stop-every N]\n"
    "                   [--resources DIR] [--check]\n";

bool parsePositive(const char* text, int64_t* value) {
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || parsed <= 0) return false;
    *value = parsed;
    return true;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--check") {
            options.check = true;
            continue;
        }
        if (!value) ok = false;
        else if (arg == "--frames") ok = parsePositive(value, &options.frames);
        else if (arg == "--sample-every") ok = parsePositive(value, &options.sampleEvery);
        else if (arg == "--screenshot-every") ok = parsePositive(value, &options.screenshotEvery);
        else if (arg == "--draw-every") ok = parsePositive(value, &options.drawEvery);
        else if (arg == "--stop-every") ok = parsePositive(value, &options.stopEvery);
        else if (arg == "--out") options.out = value;
        else if (arg == "--resources") options.resources = value;
        else if (arg == "--size") ok = std::sscanf(value, "%dx%d", &options.width, &options.height) == 2 &&
                                       options.width > 0 && options.height > 0 && options.width <= 4096 &&
                                       options.height <= 4096;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "pebble-soak: bad option %s\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        }
        ++i;
    }
    if (options.out.empty()) {
        std::fputs(kUsage, stderr);
        return std::nullopt;
    }
    return options;
}

// Whether a run is under way with its runner standing inside the visible window.
bool runnerOnScreen() {
    const Game* game = AppData::getInstance()->game;
    if (!game || game->getGameState() != Game::kStateRunning) return false;
    const GameRunner* runner = game->getRunner();
    if (!runner || !runner->isVisible()) return false;
    const engine::Director& director = engine::Director::getInstance();
    const engine::Rect visible(director.getVisibleOrigin().x, director.getVisibleOrigin().y,
                               director.getVisibleSize().width, director.getVisibleSize().height);
    return visible.containsPoint(runner->convertToWorldSpace(engine::Vec2(0.0f, 0.0f)));
}

// What the whole run saw, beside the counts.
struct RunRecord {
    SoakCounts maxima;
    SoakCounts maximaAfterFirstMinute;
    SoakCounts maximaFirstHalf;
    SoakCounts maximaSecondHalf;
    int64_t residentAtOneMinute = 0;
    int64_t residentAtEnd = 0;
    int64_t heapAtOneMinute = 0;
    int64_t heapAtEnd = 0;
    // The least resident memory and heap of each minute: what stays once the screens that
    // overlap while one replaces another (two screens alive for half a second) are gone.
    std::vector<int64_t> leastResidentByMinute;
    std::vector<int64_t> leastHeapByMinute;
    int64_t levelsReached = 0;         // "Player reach level" lines over the whole run
    int64_t levelsInLastTenth = 0;     // of them, in the last tenth of the frames
    int64_t highestLevel = 0;          // the highest level a run got to
    int64_t runs = 0;                  // game layers that started
    int64_t gameOvers = 0;
    std::vector<std::string> screenshots;  // "FRAME FILE", one per picture written
    std::vector<std::string> missedScreenshots;
    bool drawsPixels = false;
};

class SoakRun {
public:
    explicit SoakRun(const Options& o) : options(o) {}

    bool start();
    void run();
    void finish();
    bool writeReport() const;
    // The broken limits, one line each; empty when the run kept to all of them.
    std::vector<std::string> brokenLimits() const;

private:
    void afterFrame(int64_t frame);
    void tapStopDemo(int64_t frame);
    static constexpr int kStopFinger = 7;
    bool stopTapDown = false;

    const Options& options;
    engine::ManualClock clock;
    std::unique_ptr<engine::Renderer> renderer;  // kept while frames go undrawn, so textures stay
    engine::Gles3Backend* gles3 = nullptr;
    int logSink = -1;
    std::ofstream samples;
    RunRecord record;
    int64_t currentFrame = 0;
    const Game* lastGame = nullptr;
    int lastGameState = -1;
    int64_t nextScreenshotAt = 0;
};

bool SoakRun::start() {
    std::error_code ec;
    fs::create_directories(options.out / "writable", ec);
    samples.open(options.out / "samples.csv");
    if (!samples) {
        std::fprintf(stderr, "pebble-soak: cannot write into %s\n", options.out.c_str());
        return false;
    }
    samples << "frame,nodes,objects,blocks,gameObjects,messages,particles,residentBytes,heapBytes\n";

    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(options.resources);
    files.setWritablePath((options.out / "writable").string() + "/");
    engine::LaunchOptions& launch = engine::LaunchOptions::current();
    launch.start = engine::LaunchOptions::Start::Splash;
    launch.autoplay = true;
    engine::random().setSeed(launch.seed);
    engine::Device::setDPI(480);
    engine::setClock(&clock);
    engine::setStderrLogging(false);
    logSink = engine::addLogSink([this](engine::LogPriority, std::string_view, std::string_view message) {
        if (!message.starts_with("Player reach level")) return;
        ++record.levelsReached;
        if (currentFrame > options.frames - options.frames / 10) ++record.levelsInLastTenth;
    });

    pebbleHoppersMain(nullptr);
    engine::Application* application = engine::Application::getInstance();
    if (!application) {
        std::fputs("pebble-soak: the library entry made no application\n", stderr);
        return false;
    }
    application->initGLContextAttrs();
    std::string reason;
    std::unique_ptr<engine::RenderBackend> backend;
    if (auto surface = engine::HeadlessEglSurface::create(options.width, options.height,
                                                          engine::GLView::getGLContextAttrs(), &reason)) {
        if (auto gl = engine::Gles3Backend::create(std::move(surface), &reason)) {
            gles3 = gl.get();
            backend = std::move(gl);
        }
    }
    if (!backend) {
        std::fprintf(stderr, "pebble-soak: no EGL (%s): drawing nothing, no pictures\n", reason.c_str());
        backend = std::make_unique<engine::NullBackend>();
    }
    record.drawsPixels = gles3 != nullptr;
    renderer = std::make_unique<engine::Renderer>(std::move(backend));
    engine::Director::getInstance().setRenderer(renderer.get());
    engine::GLView::setDefaultFrameSize(static_cast<float>(options.width), static_cast<float>(options.height));
    if (!application->applicationDidFinishLaunching()) {
        std::fputs("pebble-soak: the game's launch failed\n", stderr);
        return false;
    }
    if (engine::GLView* view = engine::Director::getInstance().getOpenGLView()) {
        view->setFrameSize(static_cast<float>(options.width), static_cast<float>(options.height));
    }
    nextScreenshotAt = options.screenshotEvery;
    return true;
}

void SoakRun::run() {
    engine::Director& director = engine::Director::getInstance();
    for (currentFrame = 1; currentFrame <= options.frames; ++currentFrame) {
        // The frames between drawn ones run everything but the scene's visit and drawing;
        // once a picture is due every frame is drawn until it is taken.
        const bool draw = currentFrame % options.drawEvery == 0 || currentFrame >= nextScreenshotAt;
        director.setRenderer(draw ? renderer.get() : nullptr);
        clock.advanceSeconds(kDt);
        director.stepFrame(kDt);
        afterFrame(currentFrame);
    }
    currentFrame = options.frames;
    if (nextScreenshotAt <= options.frames) {
        record.missedScreenshots.push_back("no frame with the runner on screen after frame " +
                                           std::to_string(nextScreenshotAt));
    }
}

void SoakRun::tapStopDemo(int64_t frame) {
    // "STOP DEMO" stands in the top-right corner of the design area; a finger down in one
    // frame and up in the next, through the dispatcher as the host delivers touches.
    const engine::Vec2 stopButton(1700.0f, 1005.0f);
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    if (stopTapDown) {
        dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, kStopFinger, stopButton);
        stopTapDown = false;
        return;
    }
    const Game* game = AppData::getInstance()->game;
    if (frame % options.stopEvery == 0 && game && game->getGameState() == Game::kStateRunning) {
        dispatcher.queueTouch(engine::EventTouch::EventCode::Began, kStopFinger, stopButton);
        stopTapDown = true;
    }
}

void SoakRun::afterFrame(int64_t frame) {
    tapStopDemo(frame);
    if (const Game* game = AppData::getInstance()->game) {
        if (game != lastGame) ++record.runs;
        if (game->getGameState() == Game::kStateOver && lastGameState != Game::kStateOver) ++record.gameOvers;
        if (const GameBlock* active = game->getActiveBlock()) {
            record.highestLevel = std::max<int64_t>(record.highestLevel, active->getLevel());
        }
        lastGameState = game->getGameState();
        lastGame = game;
    } else {
        lastGame = nullptr;
        lastGameState = -1;
    }

    if (frame % options.sampleEvery == 0 || frame == options.frames) {
        const SoakCounts counts = SoakCounts::now();
        record.maxima = SoakCounts::maxOf(record.maxima, counts);
        SoakCounts& half = frame <= options.frames / 2 ? record.maximaFirstHalf : record.maximaSecondHalf;
        half = SoakCounts::maxOf(half, counts);
        if (frame > 3600) record.maximaAfterFirstMinute = SoakCounts::maxOf(record.maximaAfterFirstMinute, counts);
        if (record.residentAtOneMinute == 0 && frame >= 3600) {
            record.residentAtOneMinute = counts.residentBytes;
            record.heapAtOneMinute = counts.heapBytes;
        }
        record.residentAtEnd = counts.residentBytes;
        record.heapAtEnd = counts.heapBytes;
        const auto minute = static_cast<std::size_t>((frame - 1) / 3600);
        if (record.leastResidentByMinute.size() <= minute) {
            record.leastResidentByMinute.push_back(counts.residentBytes);
            record.leastHeapByMinute.push_back(counts.heapBytes);
        }
        record.leastResidentByMinute[minute] = std::min(record.leastResidentByMinute[minute], counts.residentBytes);
        record.leastHeapByMinute[minute] = std::min(record.leastHeapByMinute[minute], counts.heapBytes);
        samples << frame << ',' << counts.nodes << ',' << counts.objects << ',' << counts.blocks << ','
                << counts.gameObjects << ',' << counts.messages << ',' << counts.particles << ','
                << counts.residentBytes << ',' << counts.heapBytes << '\n';
    }

    // A headless frame stays readable until the next one draws.
    if (frame >= nextScreenshotAt && runnerOnScreen()) {
        const std::string name = "runner-" + std::to_string(nextScreenshotAt) + ".png";
        std::string error;
        if (!gles3) {
            record.missedScreenshots.push_back(name + ": nothing is drawn without EGL");
        } else if (engine::writeFrameScreenshot(*gles3, (options.out / name).string(), &error)) {
            record.screenshots.push_back(std::to_string(frame) + " " + name);
        } else {
            record.missedScreenshots.push_back(name + ": " + error);
        }
        nextScreenshotAt += options.screenshotEvery;
    }
}

void SoakRun::finish() {
    engine::removeLogSink(logSink);
    engine::Director::getInstance().reset();
    engine::SpriteFrameCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::getInstance().drain();
    renderer.reset();
    engine::setClock(nullptr);
}

double mebibytes(int64_t bytes) { return static_cast<double>(bytes) / static_cast<double>(kMiB); }

bool SoakRun::writeReport() const {
    std::ofstream report(options.out / "report.txt");
    const SoakCounts& m = record.maxima;
    report << "frames " << options.frames << "\n"
           << "size " << options.width << "x" << options.height << (record.drawsPixels ? "" : " (nothing drawn)") << "\n"
           << "max nodes " << m.nodes << "\n"
           << "max objects " << m.objects << "\n"
           << "max blocks " << m.blocks << "\n"
           << "max gameObjects " << m.gameObjects << "\n"
           << "max messages " << m.messages << "\n"
           << "max particles " << m.particles << "\n"
           << "max nodes after the first minute " << record.maximaAfterFirstMinute.nodes << "\n"
           << "max objects after the first minute " << record.maximaAfterFirstMinute.objects << "\n"
           << "max nodes, objects, game objects, particles in the first half " << record.maximaFirstHalf.nodes << " "
           << record.maximaFirstHalf.objects << " " << record.maximaFirstHalf.gameObjects << " "
           << record.maximaFirstHalf.particles << ", in the second half " << record.maximaSecondHalf.nodes << " "
           << record.maximaSecondHalf.objects << " " << record.maximaSecondHalf.gameObjects << " "
           << record.maximaSecondHalf.particles << "\n";
    char line[160];
    std::snprintf(line, sizeof line, "resident MiB at one minute %.1f, max after it %.1f, at the end %.1f\n",
                  mebibytes(record.residentAtOneMinute), mebibytes(record.maximaAfterFirstMinute.residentBytes),
                  mebibytes(record.residentAtEnd));
    std::snprintf(line, sizeof line, "heap MiB at one minute %.1f, max after it %.1f, at the end %.1f\n",
                  mebibytes(record.heapAtOneMinute), mebibytes(record.maximaAfterFirstMinute.heapBytes),
                  mebibytes(record.heapAtEnd));
    report << line << "least resident MiB by minute";
    for (const int64_t bytes : record.leastResidentByMinute) report << " " << std::lround(mebibytes(bytes));
    report << "\nleast heap MiB by minute";
    for (const int64_t bytes : record.leastHeapByMinute) report << " " << std::lround(mebibytes(bytes));
    report << "\nlevels reached " << record.levelsReached << ", in the last tenth " << record.levelsInLastTenth
           << ", highest " << record.highestLevel << "\n"
           << "runs " << record.runs << ", game overs " << record.gameOvers << "\n";
    for (const std::string& shot : record.screenshots) report << "screenshot " << shot << "\n";
    for (const std::string& missed : record.missedScreenshots) report << "missed screenshot " << missed << "\n";
    return static_cast<bool>(report);
}

std::vector<std::string> SoakRun::brokenLimits() const {
    // The track keeps 1.5 windows behind and 3 ahead: a few dozen blocks at most, and the
    // hint messages of the block or two on screen.
    constexpr int64_t kMaxBlocks = 40;
    constexpr int64_t kMaxMessages = 6;
    // The level files repeat every few minutes of play: what the second half of the run
    // holds at most may differ from the first half's by chance (a burst of particles),
    // not climb.
    constexpr double kGrowthInSecondHalf = 1.25;
    // Memory, least in each minute, from the run's middle minute to its last: a leak grows
    // with time, a cache or a high-water mark settles. Under AddressSanitizer the heap and
    // resident memory take a few minutes and runs to settle (quarantine, allocator
    // caches); a release build settles in the first minute.
    constexpr int64_t kHeapGrowth = 8 * kMiB;
    constexpr int64_t kResidentGrowth = 24 * kMiB;

    std::vector<std::string> broken;
    const SoakCounts& m = record.maxima;
    const auto limit = [&broken](bool kept, const std::string& what) {
        if (!kept) broken.push_back(what);
    };
    limit(m.blocks <= kMaxBlocks, "blocks reached " + std::to_string(m.blocks));
    limit(m.messages <= kMaxMessages, "messages reached " + std::to_string(m.messages));
    const auto settled = [&](const std::vector<int64_t>& least, std::size_t fromMinute, int64_t growth,
                             const char* what) {
        if (least.empty()) return;
        const int64_t from = least[std::min(fromMinute, least.size() - 1)];
        limit(least.back() > 0, std::string(what) + " was not read");
        limit(least.back() - from <= growth, std::string(what) + " grew by " +
                                                 std::to_string(mebibytes(least.back() - from)) + " MiB from minute " +
                                                 std::to_string(std::min(fromMinute, least.size() - 1) + 1) +
                                                 " to the last");
    };
    const auto bounded = [&](int64_t first, int64_t second, const char* what) {
        limit(static_cast<double>(second) <= static_cast<double>(first) * kGrowthInSecondHalf,
              std::string(what) + " climbed from " + std::to_string(first) + " in the first half to " +
                  std::to_string(second) + " in the second");
    };
    const SoakCounts& first = record.maximaFirstHalf;
    const SoakCounts& second = record.maximaSecondHalf;
    bounded(first.nodes, second.nodes, "nodes");
    bounded(first.objects, second.objects, "objects");
    bounded(first.gameObjects, second.gameObjects, "game objects");
    bounded(first.particles, second.particles, "particles");
    const std::size_t middleMinute = record.leastHeapByMinute.size() / 2;
    settled(record.leastHeapByMinute, middleMinute, kHeapGrowth, "the heap");
    settled(record.leastResidentByMinute, middleMinute, kResidentGrowth, "resident memory");
    limit(record.levelsInLastTenth > 0, "no level was reached in the last tenth of the run");
    limit(record.runs >= 1 + (options.frames - 1) / options.stopEvery,
          "runs started: " + std::to_string(record.runs));
    limit(record.missedScreenshots.empty(), "a picture of the runner is missing");
    limit(static_cast<int64_t>(record.screenshots.size()) == options.frames / options.screenshotEvery,
          "pictures of the runner: " + std::to_string(record.screenshots.size()));
    return broken;
}

}  // namespace

int main(int argc, char** argv) {
    // Mesa's shader-cache writer thread trips LeakSanitizer at exit.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) return 2;
    SoakRun soak(*options);
    if (!soak.start()) return 1;
    soak.run();
    soak.finish();
    if (!soak.writeReport()) {
        std::fprintf(stderr, "pebble-soak: cannot write %s\n", (options->out / "report.txt").c_str());
        return 1;
    }
    std::ifstream report(options->out / "report.txt");
    std::cout << report.rdbuf();
    if (!options->check) return 0;
    const std::vector<std::string> broken = soak.brokenLimits();
    for (const std::string& what : broken) std::fprintf(stderr, "pebble-soak: limit broken: %s\n", what.c_str());
    return broken.empty() ? 0 : 1;
}
