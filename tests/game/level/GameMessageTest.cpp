// Hint messages on the game layer: the message table, their look, fades and replacement.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileUtils.h"
#include "engine/scene/Label.h"
#include "game/level/GameFixture.h"

namespace {

using level_testing::BlockSpec;
using level_testing::GameFixture;

// Follows hint messages from their text to their removal. The first test sets up and builds
// messages on their own to check how exact texts choose a group, a type and children; the others
// add them to a running game and step frames at 60 per second to watch opacity and the game's
// message list. The group decides the lifetime: swipe hints wait for a vertical swipe or a newer
// hint, timed texts run out by themselves, and unknown texts stay without anything to see until
// another unknown one arrives.
class GameMessageTest : public GameFixture {
protected:
    // The plain block carries no hint, so each message in the list was added by the test itself.
    // Starting the game is left to the tests, as some must change files or search paths first.
    void SetUp() override {
        GameFixture::SetUp();
        writeLevel(1, {BlockSpec(8)});
    }

    // Needs a started game, since it reads the list through `game`. Null means the message has
    // left the list, which is how the tests detect removal; a fading message is still found.
    GameMessage* messageWithText(const std::string& text) const {
        for (const auto& message : game->getMessages()) {
            if (message->getText() == text) return message.get();
        }
        return nullptr;
    }

    Game* game = nullptr;
};

TEST_F(GameMessageTest, TextsMapToGroupsExactly) {
    struct Case {
        const char* text;
        GameMessage::GameMessageGroup group;
        int type;
        std::size_t children;
    };
    // "Swipe Up" shows that case matters: it falls into the same empty group as "" and gets no
    // label.
    for (const Case& c : {Case{"SWIPE UP", GameMessage::GroupSwipe, 1, 1}, Case{"SWIPE DOWN", GameMessage::GroupSwipe, 3, 1},
                          Case{"NOW RUN", GameMessage::GroupTimed, 2, 1}, Case{"Swipe Up", GameMessage::GroupNone, 0, 0},
                          Case{"", GameMessage::GroupNone, 0, 0}}) {
        GameMessage* message = GameMessage::createGameMessage();
        // The text has to be set before build, which creates the children that suit it.
        message->setup(c.text);
        message->build();
        EXPECT_EQ(message->getGroup(), c.group) << c.text;
        EXPECT_EQ(message->getMessageType(), c.type) << c.text;
        // Without the sheet the arrow is left out; the text is always there.
        EXPECT_EQ(message->getChildrenCount(), c.children) << c.text;
    }
}

TEST_F(GameMessageTest, SwipeHintShowsOutlinedTextAboveItsArrow) {
    // Makes the shipped graphics available before the message is built, so that the arrow finds
    // its frame and there are two children instead of one.
    engine::FileUtils::getInstance().setSearchPaths({PEBBLE_RESOURCE_DIR "/graphics/1.0"});
    game = startGame();
    game->addMessage("SWIPE DOWN");
    GameMessage* message = messageWithText("SWIPE DOWN");
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->getChildrenCount(), 2u);
    const auto* label = dynamic_cast<const engine::Label*>(message->getChildren()[0]);
    const auto* arrow = dynamic_cast<const engine::Sprite*>(message->getChildren()[1]);
    ASSERT_TRUE(label && arrow);
    EXPECT_EQ(label->getString(), "SWIPE DOWN");
    // The label is anchored at its bottom edge and the arrow at its top edge, and both sit at
    // (960, 270). The text therefore rises from that point and the arrow hangs below it, whatever
    // their sizes.
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.0f));
    EXPECT_EQ(label->getPosition(), engine::Vec2(960.0f, 270.0f));
    EXPECT_EQ(arrow->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    EXPECT_EQ(arrow->getPosition(), label->getPosition());
    ASSERT_NE(arrow->getSpriteFrame(), nullptr);
    EXPECT_EQ(message->getParent(), game);
    EXPECT_EQ(game->getChildren().back(), message);  // above the track and the menu

    EXPECT_EQ(message->getOpacity(), 0);
    stepFrames(7);
    EXPECT_EQ(message->getOpacity(), 255);
    // Ten seconds, far beyond the 2.35 s after which a timed text would be gone.
    stepFrames(600);
    EXPECT_EQ(messageWithText("SWIPE DOWN"), message);  // a hint stays until a swipe
}

TEST_F(GameMessageTest, NowRunIsShownForTwoPointThreeFiveSecondsThenRemoved) {
    game = startGame();
    game->addMessage("NOW RUN");
    GameMessage* message = messageWithText("NOW RUN");
    ASSERT_NE(message, nullptr);
    stepFrames(7);
    EXPECT_EQ(message->getOpacity(), 255);
    // 2.35 s is 141 frames. The checks stand on either side of it, at 7 + 130 = 137 frames and at
    // 143, which leaves room for rounding of frame times.
    stepFrames(130);  // 2.28 s
    EXPECT_EQ(messageWithText("NOW RUN"), message);
    EXPECT_GT(message->getOpacity(), 0);
    stepFrames(6);  // 2.38 s
    // The game has dropped the message by now, so `message` must not be used from here on.
    EXPECT_EQ(messageWithText("NOW RUN"), nullptr);
    EXPECT_TRUE(game->getMessages().empty());
}

TEST_F(GameMessageTest, NewSwipeHintFadesTheOldOneOut) {
    game = startGame();
    game->addMessage("SWIPE UP");
    stepFrames(10);
    game->addMessage("SWIPE DOWN");
    GameMessage* up = messageWithText("SWIPE UP");
    GameMessage* down = messageWithText("SWIPE DOWN");
    ASSERT_TRUE(up && down);
    // The two fades overlap: after 7 frames the new hint is fully visible while the old one is
    // still partly so, and after 17 the old one is gone.
    stepFrames(7);
    EXPECT_EQ(down->getOpacity(), 255);
    EXPECT_GT(up->getOpacity(), 0);
    EXPECT_LT(up->getOpacity(), 255);
    stepFrames(10);
    EXPECT_EQ(messageWithText("SWIPE UP"), nullptr);
    EXPECT_EQ(game->getMessages().size(), 1u);
}

TEST_F(GameMessageTest, HintAnimatedOutTwiceIsRemovedOnce) {
    game = startGame();
    game->addMessage("SWIPE UP");
    // Stands next to the hint in the list to show that two animateOut calls do not remove a second
    // message. The test takes 39 frames in all, well under the 141 that would end this text by
    // itself.
    game->addMessage("NOW RUN");
    stepFrames(10);
    GameMessage* up = messageWithText("SWIPE UP");
    up->animateOut();
    stepFrames(8);
    const int midway = up->getOpacity();
    up->animateOut();
    stepFrames(1);
    EXPECT_LE(up->getOpacity(), midway);  // restarts from where it was, not from full
    stepFrames(20);
    EXPECT_EQ(messageWithText("SWIPE UP"), nullptr);
    EXPECT_NE(messageWithText("NOW RUN"), nullptr);
}

TEST_F(GameMessageTest, SwipeClearsHintsButNotTimedTexts) {
    game = startGame();
    game->addMessage("NOW RUN");
    game->addMessage("SWIPE UP");
    stepFrames(10);
    // Calls the swipe handler directly, leaving out touch recognition, which has tests of its own.
    game->touchSwipe(moonquill::gestureRecognizer::Swipe::Up);
    stepFrames(20);
    EXPECT_EQ(messageWithText("SWIPE UP"), nullptr);
    ASSERT_NE(messageWithText("NOW RUN"), nullptr);
    EXPECT_EQ(messageWithText("NOW RUN")->getOpacity(), 255);

    // Left and right do not clear hints.
    game->addMessage("SWIPE DOWN");
    game->touchSwipe(moonquill::gestureRecognizer::Swipe::Left);
    // Longer than the 20 frames that were enough for a hint to vanish above, so a fade started by
    // the left swipe would have finished.
    stepFrames(30);
    EXPECT_NE(messageWithText("SWIPE DOWN"), nullptr);
}

TEST_F(GameMessageTest, UnknownTextStaysInvisibleUntilTheNextUnknownOne) {
    game = startGame();
    game->addMessage("swipe up");
    stepFrames(60);
    GameMessage* first = messageWithText("swipe up");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    // Both texts are unknown and so share a group, and a newcomer replaces the older message of
    // its group.
    game->addMessage("JUMP");
    stepFrames(20);
    EXPECT_EQ(messageWithText("swipe up"), nullptr);
    EXPECT_NE(messageWithText("JUMP"), nullptr);
}

TEST_F(GameMessageTest, BlockWithAMessageShowsItWhenItBecomesActive) {
    // Replaces the level from SetUp, so it has to be written before the game starts.
    writeLevel(1, {BlockSpec(8).hint("NOW RUN")});
    game = startGame();
    // 5 tiles of 160 px are 800 px, or 50 frames at 16 px each. The checks at 48 and 52 frames
    // enclose that moment.
    stepFrames(48);
    EXPECT_TRUE(game->getMessages().empty());
    stepFrames(4);  // the block at 5 tiles reaches the runner after 50 frames
    EXPECT_NE(messageWithText("NOW RUN"), nullptr);
}

}  // namespace
