// Start-up: density choice, search paths, the render view, the library entry, and the
// background/foreground callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/AudioEngine.h"
#include "engine/app/Device.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/ContentScale.h"
#include "game/app/AppScene.h"
#include "game/app/AppSceneDelegate.h"
#include "game/app/GameApplication.h"
#include "game/entry.h"
#include "game/objects/AppData.h"
#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

// Follows the application from its density choice through launch to the background callbacks, and
// then the library entry point. The density table is a plain function of the dpi and is checked
// without an engine. The other application tests set the dpi, launch a real GameApplication on the
// fixture's engine and read the result from the director, the file search paths, the view and the
// scene. Audio calls are recorded and not judged by sound, so their order can be compared.
TEST(GameApplicationDensity, ChoosesScaleAndDirectoriesByDensity) {
    struct Case {
        int dpi;
        float scale;
        std::vector<std::string> densityDirs;
    };
    // The denser sets also list the coarser ones behind their own, so a graphic missing at 3.0 can
    // still be found at 2.0 or 1.0.
    const std::vector<std::string> low{"graphics/1.0"};
    const std::vector<std::string> mid{"graphics/2.0", "graphics/1.0"};
    const std::vector<std::string> high{"graphics/3.0", "graphics/2.0", "graphics/1.0"};
    // The cases sit on both sides of each limit: up to 240 the scale is a third, from 241 to 326
    // two thirds, from 327 on it is 1. Zero and negative values fall into the lowest band.
    const Case cases[] = {
        {-5, 0.33333334f, low}, {0, 0.33333334f, low},   {240, 0.33333334f, low},
        {241, 0.6666667f, mid}, {326, 0.6666667f, mid},  {327, 1.0f, high},
        {480, 1.0f, high},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const GameApplication::DensitySettings settings = GameApplication::densitySettings(c.dpi);
        // An exact comparison, so the table's literals have to be the very floats that the
        // function returns.
        EXPECT_EQ(settings.contentScaleFactor, c.scale);
        std::vector<std::string> expected = c.densityDirs;
        // The three fixed directories follow the density ones at every dpi. Their order counts,
        // since both the search and this comparison go through the list from the front.
        expected.insert(expected.end(), {"Sprite3DTest", "Shaders", "Shaders3D"});
        EXPECT_EQ(settings.searchPaths, expected);
    }
}

class GameApplicationTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::AudioEngine::recordCalls(true);
    }
    void TearDown() override {
        // The application goes first, while the engine is still up, because its destructor ends
        // the audio engine.
        application.reset();
        engine::AudioEngine::recordCalls(false);
        EngineFixture::TearDown();
    }
    void launch(int dpi) {
        // The density has to be known before the launch, which picks the scale and the search
        // paths from it.
        engine::Device::setDPI(dpi);
        application = std::make_unique<GameApplication>();
        application->initGLContextAttrs();
        // A failed ASSERT leaves only the function it stands in, and it can only be used in one
        // that returns void.
        ASSERT_TRUE(application->applicationDidFinishLaunching());
    }
    std::unique_ptr<GameApplication> application;
};

TEST_F(GameApplicationTest, LaunchConfiguresTheViewAndTheSearchPaths) {
    launch(480);
    engine::Director& director = engine::Director::getInstance();
    EXPECT_EQ(engine::FileUtils::getInstance().getSearchPaths(),
              (std::vector<std::string>{"graphics/3.0", "graphics/2.0", "graphics/1.0",
                                        "Sprite3DTest", "Shaders", "Shaders3D"}));
    EXPECT_EQ(director.getContentScaleFactor(), 1.0f);
    EXPECT_EQ(engine::getContentScaleFactor(), 1.0f);
    // One sixtieth of a second as a float.
    EXPECT_EQ(director.getAnimationInterval(), 0.016666668f);
    EXPECT_FALSE(director.isDisplayStats());
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FixedHeight);
    EXPECT_EQ(director.getRunningScene(), mq::AppScene::getInstance());
    EXPECT_EQ(AppData::getInstance()->dpi, 480.0f);

    // These values are static and were set by initGLContextAttrs() in launch(), not by the
    // fixture's view.
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.multisamplingCount, 0);

    // The register lists the sheets in the order of loading, so this also fixes the order of the
    // start-up steps.
    std::vector<std::string> sheets;
    for (const auto& sheet : mq::AppScene::getInstance()->getSheets()) sheets.push_back(sheet.name);
    // The two interface sheets, then the splash's own.
    EXPECT_EQ(sheets, (std::vector<std::string>{"interface/buttons.plist", "interface/percentage.plist",
                                                "moonquill/moonquill.plist"}));
}

TEST_F(GameApplicationTest, ExistingRenderViewIsKeptWithItsName) {
    // A dpi of 160 lies in the lowest band, so the scale below is a third.
    launch(160);
    EXPECT_EQ(engine::Director::getInstance().getOpenGLView(), view.get());
    // The launch takes the view it finds and does not rename it.
    EXPECT_EQ(view->getViewName(), "test");
    EXPECT_EQ(engine::Director::getInstance().getContentScaleFactor(), 0.33333334f);
}

TEST_F(GameApplicationTest, WithoutARenderViewOneIsCreatedWithTheGameName) {
    // The view has to be taken away before the launch, because one is created only when the
    // director has none.
    engine::Director::getInstance().setOpenGLView(nullptr);
    launch(480);
    engine::GLView* created = engine::Director::getInstance().getOpenGLView();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getViewName(), "pebbleHoppers");
}

TEST_F(GameApplicationTest, BackgroundAndForegroundOnlyPauseAndResume) {
    launch(480);
    // Registers itself with the root scene on construction, so it would hear a broadcast if one
    // were sent.
    struct Listener final : mq::AppSceneDelegate {
        int calls = 0;
        void willEnterForeground() override { ++calls; }
        void didEnterBackground() override { ++calls; }
    } listener;
    const size_t childrenBefore = mq::AppScene::getInstance()->getChildrenCount();

    application->applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance().isAnimating());
    const uint64_t frames = engine::Director::getInstance().getTotalFrames();
    stepFrames(3);
    // stepFrames() still runs, but the stopped director counts no frames.
    EXPECT_EQ(engine::Director::getInstance().getTotalFrames(), frames);

    application->applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance().isAnimating());
    // Recording has been on since SetUp(), so these two entries also show that the launch itself
    // made no recorded audio call.
    EXPECT_EQ(engine::AudioEngine::getCallLog(), (std::vector<std::string>{"pauseAll", "resumeAll"}));
    // The application callbacks do not pass the event on to the scene's listeners.
    EXPECT_EQ(listener.calls, 0);
    // Returning to the foreground puts no extra screen, such as a pause page, on the scene.
    EXPECT_EQ(mq::AppScene::getInstance()->getChildrenCount(), childrenBefore);
}

TEST(LibraryEntry, LogsOnceAndReplacesTheApplication) {
    engine::LogCapture log;
    engine::AudioEngine::recordCalls(true);
    pebbleHoppersMain(nullptr);
    // Valid only until the next entry call, which destroys this object.
    GameApplication* first = getGameApplication();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), first);
    EXPECT_TRUE(engine::AudioEngine::getCallLog().empty());

    pebbleHoppersMain(nullptr);
    // The new pointer is not compared with the first one: that object has been freed, and the new
    // one may get the same address.
    EXPECT_NE(getGameApplication(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), getGameApplication());
    // The first object's destructor ended the audio engine.
    EXPECT_EQ(engine::AudioEngine::getCallLog(), std::vector<std::string>{"end"});
    engine::AudioEngine::recordCalls(false);

    int entryLines = 0;
    for (const auto& line : log.lines()) {
        // Other parts of the start-up may log as well, so only lines with the entry's own tag are
        // counted.
        if (line.tag == "main") {
            EXPECT_EQ(line.priority, engine::LogPriority::Debug);
            ++entryLines;
        }
    }
    EXPECT_EQ(entryLines, 2);  // one line per call
}

}  // namespace
