// Swipes on the game layer, delivered as real touches through the dispatcher's queue.
#include <gtest/gtest.h>

#include "game/level/GameFixture.h"

namespace {

using engine::EventTouch;
using engine::Vec2;
using level_testing::BlockSpec;
using level_testing::GameFixture;

// Checks which strokes count as swipes and what they do to the active block and the hints. Most
// tests queue touches with the dispatcher and move a test clock between press and release, so a
// stroke's duration is exact and no frame passes during it. A block becomes active only after
// frames have been stepped, so tests that need one call activate first. The rest cover strokes
// that must have no effect on the track: no recorded start, no active block, a run not yet
// started, or one already over.
class GameSwipeTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        writeLevel(1, {BlockSpec(8)});
        game = startGame();
    }

    // Two frames of play: the level-start block (row 0) is then the active block.
    GameBlock* activate() {
        // The table test calls this eight times, 16 frames in all. The next block needs 50 frames
        // to arrive, so every case acts on the same block.
        stepFrames(2);
        EXPECT_NE(game->getActiveBlock(), nullptr);
        return game->getActiveBlock();
    }

    const Vec2 centre{960.0f, 540.0f};
    Game* game = nullptr;
};

TEST_F(GameSwipeTest, QuickVerticalStrokesMoveTheActiveBlock) {
    struct Case {
        Vec2 delta;
        int64_t ms;
        int row;  // of the active block afterwards
    };
    for (const Case& c : {
             // The limits are exclusive: 299 ms passes and 300 does not, 61 px passes and 60 does
             // not. For (50, 59) the stroke is about 77 px long, yet only its vertical part of 59
             // is measured.
             Case{{0.0f, 61.0f}, 299, 1},     // up
             Case{{0.0f, -200.0f}, 100, -1},  // down
             Case{{0.0f, 61.0f}, 300, 0},     // too slow
             Case{{0.0f, 60.0f}, 100, 0},     // not longer than 60
             Case{{50.0f, 59.0f}, 100, 0},    // vertical but short of 60 upwards
             Case{{80.0f, 80.0f}, 100, 0},    // a tie counts as horizontal
             Case{{-200.0f, 0.0f}, 100, 0},   // left is recognised and ignored
             Case{{0.0f, 0.0f}, 50, 0},       // a tap
         }) {
        GameBlock* block = activate();
        // Rows carry over from case to case, so the change is compared and not the row itself: the
        // first case lifts the block to 1 and the second brings it back to 0.
        const int before = block->getRow();
        swipeTouch(1, centre, centre + c.delta, c.ms);
        EXPECT_EQ(block->getRow() - before, c.row) << c.delta.x << "," << c.delta.y << " in " << c.ms;
        // The touch is forgotten at its end whether or not it was a swipe.
        EXPECT_EQ(game->getTouchCount(), 0u);
    }
}

TEST_F(GameSwipeTest, CancelledQuickStrokeStillSwipes) {
    GameBlock* block = activate();
    // A cancelled touch is judged like an ended one: 150 px in 120 ms is within both limits.
    swipeTouch(3, centre, centre + Vec2(0.0f, 150.0f), 120, EventTouch::EventCode::Cancelled);
    EXPECT_EQ(block->getRow(), 1);
    EXPECT_FLOAT_EQ(block->getPositionY(), 700.0f);
}

TEST_F(GameSwipeTest, TwoFingersSwipingTogetherMoveTwoRows) {
    GameBlock* block = activate();
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    dispatcher.queueTouch(EventTouch::EventCode::Began, 1, Vec2(500.0f, 400.0f));
    dispatcher.queueTouch(EventTouch::EventCode::Began, 2, Vec2(1400.0f, 400.0f));
    // Dispatches both presses before the clock moves, so each finger has its own start record and
    // each stroke lasts 100 ms. Every finger then counts as a swipe of its own, one row apiece.
    dispatcher.dispatchQueued();
    EXPECT_EQ(game->getTouchCount(), 2u);
    clock.advance(100);
    dispatcher.queueTouch(EventTouch::EventCode::Moved, 1, Vec2(500.0f, 600.0f));
    dispatcher.queueTouch(EventTouch::EventCode::Moved, 2, Vec2(1400.0f, 600.0f));
    dispatcher.queueTouch(EventTouch::EventCode::Ended, 1, Vec2(500.0f, 600.0f));
    dispatcher.queueTouch(EventTouch::EventCode::Ended, 2, Vec2(1400.0f, 600.0f));
    dispatcher.dispatchQueued();
    EXPECT_EQ(block->getRow(), 2);
}

TEST_F(GameSwipeTest, TouchThatBeganBeforeTheLayerIsIgnored) {
    GameBlock* block = activate();
    // Hands over an end for id 9 without a press before it. With no start recorded there is
    // nothing to measure, so no swipe results.
    game->onTouchesEnded({engine::Touch::create(9, centre)}, nullptr);
    EXPECT_EQ(block->getRow(), 0);
}

TEST_F(GameSwipeTest, SwipeWithoutActiveBlockOnlyClearsTheHints) {
    game->addMessage("SWIPE UP");
    // SetUp starts the game but steps no frame, and swipeTouch steps none either, so there is
    // still no block to move.
    ASSERT_EQ(game->getActiveBlock(), nullptr);
    swipeTouch(1, centre, centre + Vec2(0.0f, 200.0f), 100);
    EXPECT_EQ(game->getActiveBlock(), nullptr);
    stepFrames(20);
    EXPECT_TRUE(game->getMessages().empty());
}

// A game layer as it is between its construction and gameStart: idle.
class UnstartedGame : public Game {
public:
    // Stops after init, so the state stays idle. The object is autoreleased: the caller has to add
    // it to a parent or hold it to keep it.
    static UnstartedGame* create() {
        auto* game = new UnstartedGame();
        game->init();
        game->autorelease();
        return game;
    }
};

TEST_F(GameSwipeTest, SwipesBeforeTheRunStartsAreDropped) {
    UnstartedGame* idle = UnstartedGame::create();
    scene->addChild(idle, 1);
    ASSERT_EQ(idle->getGameState(), Game::kStateIdle);
    idle->addMessage("SWIPE UP");
    // One touch object serves for both calls, so the end carries the id of the press; the Ref
    // keeps it alive in between.
    const engine::Ref<engine::Touch> touch(engine::Touch::create(1, centre));
    // Calls the handlers directly because the game started in SetUp is also on the scene and would
    // receive queued touches too.
    idle->onTouchesBegan({touch.get()}, nullptr);
    clock.advance(100);
    touch->moveTo(centre + Vec2(0.0f, 200.0f));
    idle->onTouchesEnded({touch.get()}, nullptr);
    EXPECT_EQ(idle->getTouchCount(), 0u) << "the touch itself is done with";
    stepFrames(20);
    EXPECT_EQ(idle->getMessages().size(), 1u) << "an idle game keeps its hints: the swipe is dropped";
}

TEST_F(GameSwipeTest, SwipesAfterGameOverAreDropped) {
    GameBlock* block = activate();
    game->gameOver();
    // 200 px in 100 ms would move the block one row during a run, so only the finished state can
    // be holding it at row 0.
    swipeTouch(1, centre, centre + Vec2(0.0f, 200.0f), 100);
    EXPECT_EQ(block->getRow(), 0);
    EXPECT_EQ(game->getGameState(), Game::kStateOver);
}

}  // namespace
