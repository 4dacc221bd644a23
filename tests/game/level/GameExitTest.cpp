// The game layer's scenery and its way out: the forest background and its camera, the
// "STOP DEMO" and "GAME OVER" buttons, and the exit to a new start page, once.
#include <gtest/gtest.h>

#include "engine/events/EventDispatcher.h"
#include "game/background/GameBg.h"
#include "game/level/Game.h"
#include "game/ui/RoundButton.h"
#include "game/ui/StartPage.h"
#include "game/ui/UiFixture.h"

namespace {

// Drives a whole game layer through its scenery, its two buttons and its one-way exit, with
// made-up sheets and a 40-tile level in place of real resources. Each test starts a game on the
// root scene, steps frames so that queued input and animations take effect, and then reads the
// node tree: buttons among the menu's children, start pages among the scene's. The exit tests
// reach the same result by button activation, by a real tap and by the back key, and check that
// repeated requests still leave a single start page.
class GameExitTest : public ui_testing::UiFixture {
protected:
    // The base must come first, since it prepares what the later calls write into. The 440 by 150
    // size is the one the position and tap tests calculate with.
    void SetUp() override {
        UiFixture::SetUp();
        loadInterfaceSheets({440, 150});
        writeLevel(1, {level_testing::BlockSpec(40)});
    }

    // Keeps the menu's child order, which the tests rely on: "STOP DEMO" is at index 0 and "GAME
    // OVER", once added, is at the back. The pointers are borrowed from the menu, so they must not
    // be used after the layer is destroyed.
    static std::vector<RoundButton*> buttons(const Game* game) {
        std::vector<RoundButton*> result;
        for (engine::Node* child : game->getMenu()->getChildren()) {
            if (auto* button = dynamic_cast<RoundButton*>(child)) result.push_back(button);
        }
        return result;
    }

    // Looks at direct children of the scene only, so a page counts from the moment it is added
    // there, even while the game layer is still animating out.
    int startPages() const {
        int count = 0;
        for (const engine::Node* child : scene->getChildren()) count += dynamic_cast<const StartPage*>(child) ? 1 : 0;
        return count;
    }
};

TEST_F(GameExitTest, TheForestStandsBehindTheTrackDrawnByItsOwnCamera) {
    // Sheet and layout have to be on disk before startGame, which builds the background from them.
    writeSheet("backgrounds/trees.plist", {{"tree.png", 100, 200}});
    writeResource("world/layouts/forest.xml",
                  "<plist version=\"1.0\"><dict><key>bgPlanes</key><array><dict><key>speedFaktor</key>"
                  "<real>0.5</real><key>mainElements</key><array><string>tree.png</string></array></dict>"
                  "</array></dict></plist>");
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    GameBg* background = game->getBackground();
    ASSERT_NE(background, nullptr);
    // First among the children, so the track and the menu come after it in drawing order.
    EXPECT_EQ(game->getChildren().front(), background);
    EXPECT_EQ(background->getCameraMask(), GameBg::kCameraMask);
    ASSERT_NE(game->getCamera(), nullptr);
    // The camera hangs on the scene, not on the game layer, so it is not among the layer's own
    // children.
    EXPECT_EQ(game->getCamera()->getParent(), scene);
    EXPECT_EQ(static_cast<uint16_t>(game->getCamera()->getCameraFlag()), GameBg::kCameraMask);
    EXPECT_EQ(game->getCamera()->getDepth(), -100);

    // Each running frame scrolls the planes by the world velocity.
    stepFrames(1);
    engine::Node* plane = background->getPlanes()[0].get();
    ASSERT_EQ(plane->getChildrenCount(), 1u);
    // One frame's shift is 960 * 0.5 / 60 = 8 px to the left, the 0.5 being the layout's
    // speedFaktor. After two frames the tree stands at -8, not -16, so the frame that first fills
    // the plane adds no shift.
    stepFrames(1);
    EXPECT_FLOAT_EQ(plane->getChildren()[0]->getPositionX(), -kSpeed * 0.5f / 60.0f);
}

TEST_F(GameExitTest, StopDemoStandsTowardsTheTopRightAtHalfSize) {
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    const std::vector<RoundButton*> found = buttons(game);
    ASSERT_EQ(found.size(), 1u);
    RoundButton* stop = found[0];
    EXPECT_EQ(stop->getLabel()->getString(), "STOP DEMO");
    EXPECT_EQ(stop->getScaleX(), 0.5f);
    EXPECT_EQ(stop->getBackground()->getColor(), engine::Color3B(255, 255, 0));
    // Gives (740, 465) from an origin in the window's middle. In window coordinates the centre is
    // at x = 960 + 740 = 1700, and at half size the button is 220 wide, so its right edge is at
    // 1810, 110 px short of the window's.
    EXPECT_EQ(stop->getPosition(), engine::Vec2((1920 - 440) * 0.5f, (1080 - 150) * 0.5f));
    EXPECT_EQ(game->getChildren().back(), game->getMenu());
}

TEST_F(GameExitTest, GameOverAddsOneButtonInTheMiddle) {
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    game->gameOver();
    // The repeated call must change nothing: the two buttons found below are "STOP DEMO" and a
    // single "GAME OVER".
    game->gameOver();
    const std::vector<RoundButton*> found = buttons(game);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->getLabel()->getString(), "GAME OVER");
    EXPECT_EQ(found[1]->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(found[1]->getScaleX(), 0.5f);
}

TEST_F(GameExitTest, EitherButtonLeavesForOneNewStartPage) {
    for (const bool afterGameOver : {false, true}) {
        SCOPED_TRACE(afterGameOver);
        Game* game = startGame();
        ASSERT_NE(game, nullptr);
        // Holds the layer past its removal from the scene, so that getParent can still be called
        // on it after the out-animation.
        engine::Ref<Game> keep(game);
        stepFrames(31);
        if (afterGameOver) game->gameOver();
        // The last button is "STOP DEMO" on the first pass and "GAME OVER" on the second.
        RoundButton* button = buttons(game).back();
        button->activate();
        // The flag drops at the first activation, before any frame has run, so later activations
        // find the exit already used.
        EXPECT_FALSE(game->getCanExit());
        EXPECT_EQ(startPages(), 1);
        // Both buttons are dead now, during the out-animation and after.
        for (RoundButton* other : buttons(game)) other->activate();
        EXPECT_EQ(startPages(), 1);
        stepFrames(16);
        EXPECT_EQ(game->getParent(), nullptr);
        EXPECT_EQ(startPages(), 1);
        // Takes away this pass's start page; otherwise the second pass would count two.
        scene->removeAllChildren();
    }
}

TEST_F(GameExitTest, ATapOnStopDemoThroughTheMenuLeaves) {
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    stepFrames(31);
    RoundButton* stop = buttons(game)[0];
    // (220, 75) is the middle of the unscaled 440 by 150 button; the conversion applies the half
    // scale and the menu's offset.
    const engine::Vec2 at = stop->convertToWorldSpace(engine::Vec2(220, 75));
    EXPECT_NEAR(at.x, 1920 - 110 - 110, 0.01f);  // half of 440 wide at half size, from the right
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    // Queued touches are delivered when a frame starts, hence one step after the press and another
    // after the release.
    dispatcher.queueTouch(engine::EventTouch::EventCode::Began, 4, at);
    stepFrames(1);
    dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, 4, at);
    stepFrames(1);
    EXPECT_EQ(startPages(), 1);
    // The tap was the menu's: the run saw no swipe.
    EXPECT_EQ(game->getTouchCount(), 0u);
}

// The phone's back key, Escape on a desktop, goes the way "STOP DEMO" goes, when it
// comes up; other keys leave the run alone.
TEST_F(GameExitTest, TheBackKeyLeavesAsStopDemoDoes) {
    Game* game = startGame();
    ASSERT_NE(game, nullptr);
    engine::Ref<Game> keep(game);
    stepFrames(31);
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    // Each key goes down and up, because it is the release that triggers the exit; a press alone
    // would prove nothing about these keys.
    for (const engine::KeyCode other : {engine::KeyCode::Enter, engine::KeyCode::ArrowUp, engine::KeyCode::Menu}) {
        dispatcher.queueKey(other, true);
        dispatcher.queueKey(other, false);
    }
    dispatcher.queueKey(engine::KeyCode::Back, true);
    stepFrames(1);
    // Covers two things at once: the full strokes of the other keys and the back key's press have
    // all been delivered, and neither has caused an exit.
    EXPECT_EQ(startPages(), 0);
    EXPECT_TRUE(game->getCanExit());
    dispatcher.queueKey(engine::KeyCode::Back, false);
    stepFrames(1);
    EXPECT_EQ(startPages(), 1);
    EXPECT_FALSE(game->getCanExit());
    // Once: a second press during the out-animation makes no second page.
    dispatcher.queueKey(engine::KeyCode::Back, true);
    dispatcher.queueKey(engine::KeyCode::Back, false);
    stepFrames(1);
    EXPECT_EQ(startPages(), 1);
}

}  // namespace
