// The round and the world button: plates, labels, the world button's geometry, colours,
// a finger resting on a button (no look of its own) and taps through a menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Menu.h"
#include "game/ui/RoundButton.h"
#include "game/ui/UiFixture.h"
#include "game/ui/WorldButton.h"

namespace {

// Checks the two buttons by building them from plates of known size and comparing positions, texts
// and colours with worked-out numbers, then by sending touches through the event dispatcher. The
// sheets have to be loaded before a button is created, since the button takes its size from its
// plate; tests that skip the loading get the case without a plate. To be touched, a button goes
// into a menu and the menu into the fixture's scene. Touches are queued and dispatched by hand, so
// no frame has to run between them.
class ButtonsTest : public ui_testing::UiFixture {
protected:
    // Press and lift are dispatched separately, both as touch 7, so the press is handled before
    // the lift arrives. No move is sent in between: when `liftAt` is off the button, the lift's
    // own position has to decide that it was no tap.
    void tap(engine::Vec2 at, engine::Vec2 liftAt) {
        engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
        dispatcher.queueTouch(engine::EventTouch::EventCode::Began, 7, at);
        dispatcher.dispatchQueued();
        dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, 7, liftAt);
        dispatcher.dispatchQueued();
    }
};

TEST_F(ButtonsTest, RoundButtonIsItsPlateWithTheLabelAboveTheMiddle) {
    loadInterfaceSheets({440, 150});
    RoundButton* button = RoundButton::createRoundButton(nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), engine::Size(440, 150));
    EXPECT_EQ(button->getCenter(), engine::Vec2(220, 75));
    engine::Sprite* plate = button->getBackground();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(plate->getSkewX(), 10.0f);
    EXPECT_EQ(plate->getColor(), engine::Color3B(70, 80, 100));
    ASSERT_NE(button->getLabel(), nullptr);
    // The plate's middle is (220, 75) and the label sits 10 above it, hence 85.
    EXPECT_EQ(button->getLabel()->getPosition(), engine::Vec2(220, 85));
    EXPECT_EQ(button->getLabel()->getString(), "World 1 : Forest");
    EXPECT_EQ(button->getLabel()->getOutlineSize(), 6);
    button->setText("STOP DEMO");
    button->setBtnColor({255, 255, 0});
    EXPECT_EQ(button->getLabel()->getString(), "STOP DEMO");
    EXPECT_EQ(plate->getColor(), engine::Color3B(255, 255, 0));
}

// No sheets are loaded here, so the size is zero and the label's 10 above the middle becomes (0,
// 10). The closing colour call has no expectation after it: it only has to return without a plate
// to tint.
TEST_F(ButtonsTest, RoundButtonWithoutItsPlateHasNoSizeAndTakesColoursQuietly) {
    RoundButton* button = RoundButton::createRoundButton(nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getBackground(), nullptr);
    EXPECT_EQ(button->getContentSize(), engine::Size(0, 0));
    ASSERT_NE(button->getLabel(), nullptr);
    EXPECT_EQ(button->getLabel()->getPosition(), engine::Vec2(0, 10));
    button->setBtnColor({1, 2, 3});
}

TEST_F(ButtonsTest, WorldButtonLaysOutItsBarAndNameFromThePlate) {
    loadInterfaceSheets({440, 150}, {600, 150});
    WorldButton* button = WorldButton::createWorldButton(nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), engine::Size(600, 150));
    PercentageBar* bar = button->getPercentageBar();
    ASSERT_NE(bar, nullptr);
    // The 600 wide plate leaves 100 beside the bar. The bar's x is 13.02 right of the plate's
    // middle at 300, while its y is exactly the middle of 150.
    EXPECT_EQ(bar->getBarWidth(), 500.0f);
    EXPECT_NEAR(bar->getPositionX(), 313.02f, 0.01f);
    EXPECT_EQ(bar->getPositionY(), 75.0f);
    engine::Label* label = button->getLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->getPositionX(), 74.31f, 0.01f);
    // 10 below the plate's top edge at 150. With the anchor at (0, 0.5), x is the name's left end,
    // so a longer name grows to the right.
    EXPECT_EQ(label->getPositionY(), 140.0f);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(label->getSkewX(), 5.0f);
    EXPECT_EQ(label->getSkewY(), 5.0f);
    // The plate is drawn first, the name last.
    EXPECT_EQ(button->getChildren().front(), button->getPlate());
    EXPECT_EQ(button->getChildren().back(), label);
}

TEST_F(ButtonsTest, WorldButtonSetsTheFormatBeforeTheValues) {
    loadInterfaceSheets();
    WorldButton* button = WorldButton::createWorldButton(nullptr);
    ASSERT_NE(button, nullptr);
    button->setPercentage(31, 250);
    EXPECT_EQ(button->getPercentageBar()->getLabel()->getString(), "31/250");
    // The new format has to show in the same call that brings it, not from the next change of
    // values on.
    button->setPercentage("%.1f of %.1f", 40, 250);
    EXPECT_EQ(button->getPercentageBar()->getLabel()->getString(), "40.0 of 250.0");
    button->setText("World 2");
    EXPECT_EQ(button->getLabel()->getString(), "World 2");
}

// Unlike the round button, which is built without a plate, this one refuses creation and returns
// null, so callers have to check.
TEST_F(ButtonsTest, WorldButtonNeedsItsPlate) {
    EXPECT_EQ(WorldButton::createWorldButton(nullptr), nullptr);
}

// What a button and each of its children show: a finger on the button must change none of it.
struct Look {
    engine::Vec2 position;
    float scaleX, scaleY;
    engine::Color3B color;
    // Floats are compared exactly, with no tolerance, so even a tiny press scale would count as a
    // change.
    bool operator==(const Look&) const = default;
};

// The button comes first, then its direct children in their order. Deeper nodes, such as the label
// inside the percentage bar, are not covered.
std::vector<Look> lookOf(const engine::MenuItem& button) {
    std::vector<Look> look{{button.getPosition(), button.getScaleX(), button.getScaleY(), button.getColor()}};
    for (const engine::Node* child : button.getChildren())
        look.push_back({child->getPosition(), child->getScaleX(), child->getScaleY(), child->getColor()});
    return look;
}

TEST_F(ButtonsTest, AFingerOnEitherButtonLeavesItsLookAsItWas) {
    loadInterfaceSheets({440, 150}, {600, 150});
    RoundButton* round = RoundButton::createRoundButton(nullptr);
    WorldButton* world = WorldButton::createWorldButton(nullptr);
    ASSERT_NE(round, nullptr);
    ASSERT_NE(world, nullptr);
    // A colour other than the default (70, 80, 100), so that a press which put the default back
    // would be noticed.
    round->setBtnColor({255, 255, 0});
    for (engine::MenuItem* button : {static_cast<engine::MenuItem*>(round), static_cast<engine::MenuItem*>(world)}) {
        SCOPED_TRACE(std::string(button->getTypeName()));
        // Takes the previous pass's menu out, leaving the current button alone under the touch
        // point.
        scene->removeAllChildren();
        engine::Menu* menu = engine::Menu::create();
        menu->addChild(button);
        scene->addChild(menu);
        const std::vector<Look> before = lookOf(*button);
        // The button and at least two children; with fewer, the comparisons below would prove
        // little.
        ASSERT_GE(before.size(), 3u);
        engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
        dispatcher.queueTouch(engine::EventTouch::EventCode::Began, 7, engine::Vec2(960, 540));
        dispatcher.dispatchQueued();
        EXPECT_TRUE(button->isSelected());
        EXPECT_EQ(lookOf(*button), before);
        // 940 right of the centre, far beyond half of either plate's width (220 and 300), so the
        // selection must drop while the finger is still down.
        dispatcher.queueTouch(engine::EventTouch::EventCode::Moved, 7, engine::Vec2(1900, 540));
        dispatcher.dispatchQueued();
        EXPECT_FALSE(button->isSelected());
        EXPECT_EQ(lookOf(*button), before);
        // Finishes touch 7, as the next pass begins a touch with the same id.
        dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, 7, engine::Vec2(1900, 540));
        dispatcher.dispatchQueued();
    }
}

TEST_F(ButtonsTest, ATapInsideThePlateRunsTheCallbackOnce) {
    loadInterfaceSheets({440, 150});
    int taps = 0;
    engine::Node* tappedBy = nullptr;
    RoundButton* button = RoundButton::createRoundButton([&](engine::Node* sender) {
        ++taps;
        tappedBy = sender;
    });
    ASSERT_NE(button, nullptr);
    // At half size the plate reaches 110 to each side and 37.5 up and down from the centre, so the
    // offset (108, 36) below is just inside.
    button->setScale(0.5f);
    engine::Menu* menu = engine::Menu::create();
    menu->addChild(button);
    scene->addChild(menu);
    const engine::Vec2 centre(960, 540);

    tap(centre, centre);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tappedBy, button);
    // A tap near the edge counts.
    tap(centre + engine::Vec2(108, 36), centre + engine::Vec2(108, 36));
    EXPECT_EQ(taps, 2);
    // A finger that slides off before lifting is no tap.
    tap(centre, centre + engine::Vec2(400, 0));
    EXPECT_EQ(taps, 2);
    // Outside the plate (440 × 150 at half size) nothing happens.
    tap(centre + engine::Vec2(0, 60), centre + engine::Vec2(0, 60));
    // 60 is beyond the scaled half height of 37.5 but within the unscaled 75, so this also shows
    // that the hit area follows the scale.
    EXPECT_EQ(taps, 2);
}

}  // namespace
