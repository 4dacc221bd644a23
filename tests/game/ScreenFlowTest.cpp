// The whole screen flow on the shipped resources, as a launch without options runs it:
// the splash, the start page after 3 s, a run after a tap on "PLAY DEMO", a new start
// page after "STOP DEMO", with every sprite sheet released again; and the built-in
// player tapping through the same flow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "game/app/AppScene.h"
#include "game/app/GameApplication.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "game/ui/SplashScreen.h"
#include "game/ui/StartPage.h"
#include "support/EngineFixture.h"

namespace {

// Runs the real application on the shipped resources, one stepped frame at a time. A test sets its
// launch options first, then calls launch(), which fills in the scene pointer the other helpers
// read. After that it moves time with stepFrames and sends input through tap and press, each of
// which uses up two frames.
class ScreenFlowTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
        engine::Device::setDPI(480);
    }
    void TearDown() override {
        // The options are shared by the whole process, so a start page or autoplay chosen by one
        // test would otherwise carry over into the next launch.
        engine::LaunchOptions::current() = engine::LaunchOptions{};
        // The application has to go while the engine that EngineFixture set up still stands.
        application.reset();
        EngineFixture::TearDown();
    }
    void launch() {
        application = std::make_unique<GameApplication>();
        ASSERT_TRUE(application->applicationDidFinishLaunching());
        scene = mq::AppScene::getInstance();
    }

    // The screens on the root scene, by kind, in child order.
    std::vector<std::string> screens() const {
        std::vector<std::string> kinds;
        for (const engine::Node* child : scene->getChildren()) {
            // Children that are not screens are passed over. While one screen gives way to another
            // both are still children, so the list can hold two names.
            if (dynamic_cast<const mq::AppLayer*>(child)) kinds.emplace_back(child->getTypeName());
        }
        return kinds;
    }
    StartPage* startPage() const {
        for (engine::Node* child : scene->getChildren()) {
            if (auto* page = dynamic_cast<StartPage*>(child)) return page;
        }
        return nullptr;
    }
    std::vector<std::string> sheets() const {
        std::vector<std::string> names;
        for (const auto& sheet : scene->getSheets()) names.push_back(sheet.name);
        return names;
    }
    // A finger down on `at` in one frame and up in the next, as the host delivers it.
    void tap(engine::Vec2 at) {
        engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
        dispatcher.queueTouch(engine::EventTouch::EventCode::Began, 1, at);
        stepFrames(1);
        // The same touch id and the same point as the press make this the end of that touch. The
        // frame stepped in between delivers the two events separately.
        dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, 1, at);
        stepFrames(1);
    }

    // A key going down in one frame and up in the next.
    void press(engine::KeyCode key) {
        engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
        dispatcher.queueKey(key, true);
        stepFrames(1);
        dispatcher.queueKey(key, false);
        stepFrames(1);
    }
    // True when the whole of `node` lies inside the window (design units).
    static bool insideWindow(const engine::Node* node) {
        const engine::Size win = engine::Director::getInstance().getWinSize();
        const engine::Size size = node->getContentSize();
        // Two opposite corners are enough for a node that is neither turned nor skewed. A corner
        // exactly on the window's edge counts as inside.
        for (const engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(size.width, size.height)}) {
            const engine::Vec2 at = node->convertToWorldSpace(corner);
            if (at.x < 0.0f || at.y < 0.0f || at.x > win.width || at.y > win.height) return false;
        }
        return true;
    }
    // Finds the run by its type among the scene's children, or gives null when there is none. It
    // does not look at the state of the run.
    Game* runningGame() const {
        for (engine::Node* child : scene->getChildren()) {
            if (auto* game = dynamic_cast<Game*>(child)) return game;
        }
        return nullptr;
    }

    std::unique_ptr<GameApplication> application;
    // Borrowed from the singleton, not owned, and null until launch() has run.
    mq::AppScene* scene = nullptr;
};

// Phone and window shapes the page meets, wide to nearly square.
const engine::Size kFrames[] = {{844, 390}, {1000, 457}, {800, 544}, {2400, 1080}, {1280, 720}};

// Walks the start page, a run and a lost run through the same window shapes. No frame is stepped
// between a size change and its checks, so the layout has to follow within setFrameSize itself.
TEST_F(ScreenFlowTest, AfterEveryFrameChangeTheButtonsLieInsideTheWindowAndStillTakeTaps) {
    engine::LaunchOptions::current().start = engine::LaunchOptions::Start::StartPage;
    launch();
    stepFrames(40);
    StartPage* page = startPage();
    ASSERT_NE(page, nullptr);
    for (const engine::Size frame : kFrames) {
        SCOPED_TRACE(testing::Message() << frame.width << "x" << frame.height);
        view->setFrameSize(frame.width, frame.height);
        const engine::Size win = engine::Director::getInstance().getWinSize();
        EXPECT_EQ(page->getContentSize(), win);
        EXPECT_EQ(page->getScreenCenter(), engine::Vec2(win.width, win.height) * 0.5f);
        EXPECT_TRUE(insideWindow(page->getPlayButton()));
        EXPECT_TRUE(insideWindow(page->getWorldButton()));
        EXPECT_EQ(page->getHeadModel()->getPosition(), engine::Vec2(win.width * 0.75f, win.height * 0.35f));
    }
    view->setFrameSize(844, 390);
    const engine::Size plate = page->getPlayButton()->getContentSize();
    // Worked out only after the frame is back at 844 x 390, because the button's place in the
    // world changes with the window.
    const engine::Vec2 play = page->getPlayButton()->convertToWorldSpace(engine::Vec2(plate.width, plate.height) * 0.5f);
    tap(play);
    stepFrames(40);
    Game* game = runningGame();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getMenu()->getChildren().size(), 1u);
    // The run's menu holds this one button until gameOver() adds a second, which is why the last
    // loop looks at index 1.
    const engine::Node* stop = game->getMenu()->getChildren()[0];
    for (const engine::Size frame : kFrames) {
        SCOPED_TRACE(testing::Message() << "run at " << frame.width << "x" << frame.height);
        view->setFrameSize(frame.width, frame.height);
        EXPECT_TRUE(insideWindow(stop));
        EXPECT_EQ(game->getEnvironmentNode()->getPosition(),
                  engine::Vec2(engine::Director::getInstance().getWinSize().width * 0.2f,
                               engine::Director::getInstance().getWinSize().height * 0.3f));
    }
    game->gameOver();
    ASSERT_EQ(game->getMenu()->getChildren().size(), 2u);
    for (const engine::Size frame : kFrames) {
        SCOPED_TRACE(testing::Message() << "game over at " << frame.width << "x" << frame.height);
        view->setFrameSize(frame.width, frame.height);
        EXPECT_TRUE(insideWindow(game->getMenu()->getChildren()[1]));
    }
}

TEST_F(ScreenFlowTest, EnterPressesPlayDemoAndSpaceGameOver) {
    engine::LaunchOptions::current().start = engine::LaunchOptions::Start::StartPage;
    launch();
    stepFrames(40);
    press(engine::KeyCode::Enter);
    stepFrames(40);
    Game* game = runningGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(screens(), (std::vector<std::string>{"Game"}));
    press(engine::KeyCode::Enter);
    // The same address while that run is still on the scene means Enter neither ended it nor
    // started another.
    EXPECT_EQ(runningGame(), game) << "no button to press while the run goes on";
    game->gameOver();
    press(engine::KeyCode::Space);
    stepFrames(30);
    EXPECT_EQ(screens(), (std::vector<std::string>{"StartPage"}));
}

TEST_F(ScreenFlowTest, SplashStartPageGameAndBackWithEverySheetReleased) {
    launch();
    stepFrames(1);
    SplashScreen* splash = dynamic_cast<SplashScreen*>(scene->getLayerWithName("SPLASH_SCREEN_LAYER"));
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getLocalZOrder(), 1);
    EXPECT_EQ(screens(), (std::vector<std::string>{"SplashScreen"}));
    // With the frame before it this makes 180 frames, 3 s at sixty a second. The splash must still
    // be alone here, and the next frame brings the start page in beneath the check for both.
    stepFrames(179);
    EXPECT_EQ(screens(), (std::vector<std::string>{"SplashScreen"}));
    stepFrames(1);  // frame 181
    EXPECT_EQ(screens(), (std::vector<std::string>{"SplashScreen", "StartPage"}));
    // Both screens overlap at first; these frames give the splash time to leave.
    stepFrames(30);
    EXPECT_EQ(screens(), (std::vector<std::string>{"StartPage"}));

    // Keeps the first page alive after it has left the scene. Without this its memory could be
    // reused for the next page, the later address comparison would prove nothing, and asking for
    // its parent would read a dead object.
    const engine::Ref<StartPage> page(startPage());
    ASSERT_TRUE(page);
    ASSERT_NE(page->getPlayButton(), nullptr);
    EXPECT_EQ(page->getPlayButton()->getLabel()->getString(), "PLAY DEMO");
    ASSERT_NE(page->getWorldButton(), nullptr);
    EXPECT_EQ(page->getWorldButton()->getLabel()->getString(), "World 1:Forest");
    EXPECT_EQ(page->getWorldButton()->getPercentageBar()->getLabel()->getString(), "31/250");

    // The middle of a 1920 x 1080 window, the size the later tap on the stop button also counts
    // from.
    tap(engine::Vec2(960, 540));
    // Set as soon as the tap's two frames are over, before the start page has had time to leave.
    Game* game = AppData::getInstance()->game;
    ASSERT_NE(game, nullptr);
    stepFrames(60);
    EXPECT_EQ(screens(), (std::vector<std::string>{"Game"}));
    EXPECT_EQ(sheets().size(), 2u + 3u + 3u);  // the run's and the background's

    // "STOP DEMO", half size towards the top-right corner.
    const engine::Size plate = game->getMenu()->getChildren()[0]->getContentSize();
    // At half size the button's centre lies a quarter of its full width and height in from the
    // corner, and 5 units more allow for a margin. A plate of 400 x 100 would be tapped at 1920 -
    // 100 - 5 = 1815 and 1080 - 25 - 5 = 1050.
    tap(engine::Vec2(1920 - plate.width * 0.25f - 5, 1080 - plate.height * 0.25f - 5));
    stepFrames(30);
    EXPECT_EQ(screens(), (std::vector<std::string>{"StartPage"}));
    EXPECT_NE(startPage(), page.get());
    EXPECT_EQ(page->getParent(), nullptr);
    EXPECT_EQ(AppData::getInstance()->game, nullptr);
    // The whole list is compared, so a sheet still held for the run that left would show up as an
    // extra name.
    EXPECT_EQ(sheets(), (std::vector<std::string>{"interface/buttons.plist", "interface/percentage.plist"}));
}

TEST_F(ScreenFlowTest, StartOptionOpensOnTheStartPage) {
    engine::LaunchOptions::current().start = engine::LaunchOptions::Start::StartPage;
    launch();
    // No frame has been stepped yet: the page is there as soon as the launch returns, with no
    // splash before it.
    EXPECT_EQ(screens(), (std::vector<std::string>{"StartPage"}));
    EXPECT_EQ(startPage()->getLocalZOrder(), 1);
}

TEST_F(ScreenFlowTest, TheBuiltInPlayerTapsPlayAndAfterAGameOverPlaysAgain) {
    engine::LaunchOptions::current().autoplay = true;
    launch();
    // Starts before the first frame, so the log lines of both runs are counted at the end.
    engine::LogCapture log;
    // 181 frames until the page appears, 30 for the splash to leave and 29 of waiting, 240 in all.
    // The tap must take effect within the next five.
    stepFrames(181 + 30 + 29);
    EXPECT_EQ(AppData::getInstance()->game, nullptr);  // still looking at the page
    stepFrames(5);
    Game* first = AppData::getInstance()->game;
    ASSERT_NE(first, nullptr);
    stepFrames(60);
    first->gameOver();  // the run is lost
    stepFrames(85);  // the player looks at the end of the run...
    EXPECT_EQ(AppData::getInstance()->game, first);
    stepFrames(35);  // ...taps "GAME OVER", and the run leaves
    // This null is what shows the second run to be a new one. Its address could not, since memory
    // of the first run may be used again.
    EXPECT_EQ(AppData::getInstance()->game, nullptr);
    EXPECT_EQ(screens(), (std::vector<std::string>{"StartPage"}));
    stepFrames(80);  // the new page comes in, the player taps "PLAY DEMO" again
    Game* second = AppData::getInstance()->game;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getGameState(), Game::kStateRunning);
    // Two runs were started, and the line is expected once for each.
    EXPECT_EQ(log.count("Player reach level 1"), 2);
}

}  // namespace
