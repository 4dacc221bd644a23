// The start page: what it shows and where, on wide and narrow windows, and what each
// button press does, once.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "game/ui/StartPage.h"
#include "game/ui/UiFixture.h"

namespace {

// Puts a start page on the root scene and checks its parts, its layout at several window widths,
// its fade-in and the effect of its buttons. Most tests call btnPress directly with a button or a
// tagged node; the last one sends a real touch through the dispatcher and the menu. The outcome is
// read from the page's leaving flag, from the game pointer in AppData, which is null until a game
// starts, and from the captured log.
class StartPageTest : public ui_testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        loadInterfaceSheets();
        // The button tests start a real Game, so a level 1 is put in place for it.
        writeLevel(1, {level_testing::BlockSpec(4)});
    }

    // A page on the root scene, fully in view.
    StartPage* showPage() {
        StartPage* page = StartPage::createStartPage();
        // EXPECT and a null return stand in for ASSERT, which cannot be used in a function that
        // returns a value; callers assert on the result.
        EXPECT_NE(page, nullptr);
        if (page == nullptr) return nullptr;
        scene->addAppLayer(page, 1);
        stepFrames(31);
        return page;
    }

    static engine::Vec2 onScreen(const engine::Node* node, engine::Vec2 point) {
        return node->convertToWorldSpace(point);
    }
};

TEST_F(StartPageTest, ShowsTheBlueBackgroundThenTheOutlineThenTheMenu) {
    StartPage* page = StartPage::createStartPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getName(), "");
    const auto& children = page->getChildren();
    // An ASSERT, since the fixed indexes 0 to 2 below would run past a shorter list.
    ASSERT_EQ(children.size(), 3u);
    auto* background = dynamic_cast<engine::LayerColor*>(children[0]);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getColor(), engine::Color3B(45, 100, 220));
    EXPECT_EQ(background->getContentSize(), engine::Size(1920, 1080));
    EXPECT_EQ(children[1], page->getOutline());
    EXPECT_EQ(children[2], page->getMenu());
    ASSERT_NE(page->getPlayButton(), nullptr);
    EXPECT_EQ(page->getPlayButton()->getTag(), StartPage::kTagPlay);
    EXPECT_EQ(page->getPlayButton()->getLabel()->getString(), "PLAY DEMO");
    EXPECT_EQ(page->getPlayButton()->getBackground()->getColor(), engine::Color3B(255, 255, 0));
    ASSERT_NE(page->getWorldButton(), nullptr);
    EXPECT_EQ(page->getWorldButton()->getTag(), StartPage::kTagWorldSelect);
    EXPECT_EQ(page->getWorldButton()->getLabel()->getString(), "World 1:Forest");
    EXPECT_EQ(page->getWorldButton()->getPercentageBar()->getLabel()->getString(), "31/250");
    EXPECT_EQ(page->getWorldButton()->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
}

TEST_F(StartPageTest, ButtonsStandInTheMiddleAndAtTheBottomCentreOfAnyWindow) {
    for (const float width : {1920.0f, 1440.0f, 2520.0f}) {
        SCOPED_TRACE(width);
        // Set before the page is made, so each page is laid out for the width under test. At a
        // height of 1080 a pixel equals a design unit, so the expected centres are x = 960, 720
        // and 1260.
        setWindow(width, 1080);
        StartPage* page = showPage();
        ASSERT_NE(page, nullptr);
        const engine::Size plate = page->getPlayButton()->getContentSize();
        EXPECT_EQ(onScreen(page->getPlayButton(), {plate.width / 2, plate.height / 2}),
                  engine::Vec2(width / 2, 540));
        const engine::Size world = page->getWorldButton()->getContentSize();
        // The point is the middle of the button's lower edge, which must stand 30 units above the
        // window's bottom.
        EXPECT_EQ(onScreen(page->getWorldButton(), {world.width / 2, 0}), engine::Vec2(width / 2, 30));
        // Both lie inside the window.
        const engine::Vec2 left = onScreen(page->getWorldButton(), {0, 0});
        EXPECT_GE(left.x, 0.0f);
        EXPECT_LE(left.x + world.width, width);
        // Clears this page away so that the next width starts with an empty scene.
        scene->removeAllChildren();
    }
}

TEST_F(StartPageTest, ButtonsFadeInWithThePage) {
    StartPage* page = StartPage::createStartPage();
    ASSERT_NE(page, nullptr);
    scene->addAppLayer(page, 1);
    // The plate and the bar's fill sit deep below the page, so their displayed opacity shows that
    // the page's fade reaches down through its descendants.
    const engine::Node* plate = page->getPlayButton()->getBackground();
    const engine::Node* fill = page->getWorldButton()->getPercentageBar()->getFillMiddle();
    EXPECT_EQ(plate->getDisplayedOpacity(), 0);
    EXPECT_EQ(fill->getDisplayedOpacity(), 0);
    EXPECT_EQ(page->getWorldButton()->getLabel()->getDisplayedOpacity(), 0);
    // About half of the fade: 255 / 2 is roughly 127, well inside the range from 100 to 155.
    stepFrames(15);
    EXPECT_GT(plate->getDisplayedOpacity(), 100);
    EXPECT_LT(plate->getDisplayedOpacity(), 155);
    stepFrames(16);
    EXPECT_EQ(plate->getDisplayedOpacity(), 255);
    EXPECT_EQ(fill->getDisplayedOpacity(), 255);
}

TEST_F(StartPageTest, PlayLeavesOnceForOneGameLayer) {
    StartPage* page = showPage();
    ASSERT_NE(page, nullptr);
    // The page leaves the scene during this test but is still pressed and asked for its parent, so
    // the Ref keeps it alive.
    engine::Ref<StartPage> keep(page);
    page->btnPress(page->getPlayButton());
    Game* game = AppData::getInstance()->game;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getParent(), scene);
    EXPECT_EQ(game->getLocalZOrder(), 1);
    EXPECT_TRUE(page->isLeaving());
    page->btnPress(page->getPlayButton());
    page->btnPress(page->getWorldButton());
    // The same pointer as before shows that neither late press replaced the game; the count
    // further down would also find a second layer that AppData does not name.
    EXPECT_EQ(AppData::getInstance()->game, game);
    stepFrames(16);
    EXPECT_EQ(page->getParent(), nullptr);
    int games = 0;
    for (const engine::Node* child : scene->getChildren()) games += dynamic_cast<const Game*>(child) ? 1 : 0;
    EXPECT_EQ(games, 1);
}

TEST_F(StartPageTest, TheWorldButtonLogsThenStartsTheGame) {
    StartPage* page = showPage();
    ASSERT_NE(page, nullptr);
    engine::LogCapture log;
    page->btnPress(page->getWorldButton());
    EXPECT_EQ(log.count("BTN_WORLD_SELECT PRESS"), 1);
    EXPECT_NE(AppData::getInstance()->game, nullptr);
    EXPECT_TRUE(page->isLeaving());
}

TEST_F(StartPageTest, OtherTagsOnlyLog) {
    StartPage* page = showPage();
    ASSERT_NE(page, nullptr);
    // Captured only after the page is up, because the total number of lines is checked below.
    engine::LogCapture log;
    // A plain node will do, as these presses are told apart by the tag alone.
    engine::Node* item = engine::Node::create();
    for (int tag : {2, 4, 9}) {
        item->setTag(tag);
        page->btnPress(item);
    }
    EXPECT_EQ(log.count("BTN_DAILY_SURVIVAL PRESS"), 1);
    EXPECT_EQ(log.count("BTN_LEVEL_SELECTION PRESS"), 1);
    // Three presses but two lines: tag 9 is ignored without a word.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_FALSE(page->isLeaving());
    EXPECT_EQ(AppData::getInstance()->game, nullptr);
}

TEST_F(StartPageTest, ATapOnPlayThroughTheMenuStartsTheGame) {
    StartPage* page = showPage();
    ASSERT_NE(page, nullptr);
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    dispatcher.queueTouch(engine::EventTouch::EventCode::Began, 3, engine::Vec2(960, 540));
    stepFrames(1);
    // Began and Ended are queued in separate frames, so the menu sees a press and then a release,
    // as from a finger.
    dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, 3, engine::Vec2(960, 540));
    stepFrames(1);
    EXPECT_NE(AppData::getInstance()->game, nullptr);
    EXPECT_TRUE(page->isLeaving());
}

}  // namespace
