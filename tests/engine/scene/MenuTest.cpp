// Menus in a running scene: where a new menu stands, what counts as a tap on an item, and
// what the touch does to listeners below. Input goes through the Director's queue as the
// host's does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

using Code = EventTouch::EventCode;

// Window 1920 × 1080 design units (no view set): its centre is (960, 540).
constexpr Vec2 kCentre{960.0f, 540.0f};

// Each test starts with a scene, a layer, a menu and one item. The members are plain pointers that
// own nothing: the nodes live through the running scene, so they must not be used after the
// Director is reset or the layer is removed.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance().reset();
        // Counted after the reset, so that objects left by an earlier test are not part of the
        // baseline.
        liveAtStart = RefCounted::liveCount();
        scene = Scene::create();
        Director::getInstance().runWithScene(scene);
        layer = Layer::create();
        scene->addChild(layer);
        menu = Menu::create();
        layer->addChild(menu);
        item = addItem("item", Vec2(0.0f, 0.0f));
    }
    void TearDown() override {
        // The reset must come before the count, because the running scene and its nodes would
        // otherwise still be alive and fail the check.
        Director::getInstance().reset();
        EXPECT_EQ(RefCounted::liveCount(), liveAtStart) << "objects outlived the test";
    }

    // A 200 × 100 item at `at` (its centre, relative to the menu) that logs its taps.
    MenuItem* addItem(const std::string& name, Vec2 at) {
        // The name is captured by value because the callback outlives this call. The log belongs
        // to the fixture, which lives until after TearDown has reset the Director.
        MenuItem* added = MenuItem::create([this, name](Node* sender) {
            taps.push_back(name);
            EXPECT_NE(dynamic_cast<MenuItem*>(sender), nullptr);
        });
        added->setContentSize(Size(200.0f, 100.0f));
        added->setPosition(at);
        menu->addChild(added);
        return added;
    }
    // This only queues the event. Nothing reaches the menu until frame() is called, and several
    // touches queued before one frame() are handled in that frame, in order.
    void touch(Code phase, Vec2 at, int id = 0) {
        Director::getInstance().getEventDispatcher().queueTouch(phase, id, at);
    }
    void frame() { Director::getInstance().stepFrame(1.0f / 60.0f); }

    Scene* scene = nullptr;
    Layer* layer = nullptr;
    Menu* menu = nullptr;
    MenuItem* item = nullptr;
    std::vector<std::string> taps;

private:
    int64_t liveAtStart = 0;
};

TEST_F(MenuTest, NewMenuStandsAtTheWindowCentre) {
    EXPECT_EQ(menu->getPosition(), kCentre);
    EXPECT_EQ(menu->getContentSize(), Size(1920.0f, 1080.0f));
    EXPECT_EQ(item->convertToWorldSpace(item->getAnchorPointInPoints()), kCentre);
    // The rectangle is in the menu's coordinates: the centre (0, 0) less half of 200 × 100 gives
    // the origin (-100, -50).
    EXPECT_EQ(item->rect(), Rect(-100.0f, -50.0f, 200.0f, 100.0f));
}

TEST_F(MenuTest, TapCountsOnlyWhenTheTouchBeginsAndEndsOnTheItem) {
    struct Step {
        Code phase;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::size_t taps;
    };
    // The item reaches 100 units sideways and 50 up and down from the centre. An offset of (90,
    // 40) is therefore just inside, and (110, 0) is 10 units past the right edge.
    const Vec2 on = kCentre + Vec2(90.0f, 40.0f);
    const Vec2 off = kCentre + Vec2(110.0f, 0.0f);
    // What decides is where the touch began and where it ended. Leaving the item in between does
    // not spoil the tap if the finger comes back, but entering from outside never starts one, and
    // a cancel gives none even on the item.
    const std::vector<Case> cases = {
        {"tap inside", {{Code::Began, on}, {Code::Ended, on}}, 1},
        {"tap outside", {{Code::Began, off}, {Code::Ended, off}}, 0},
        {"begins outside, ends inside", {{Code::Began, off}, {Code::Moved, on}, {Code::Ended, on}}, 0},
        {"dragged out", {{Code::Began, on}, {Code::Moved, off}, {Code::Ended, off}}, 0},
        {"dragged out and back", {{Code::Began, on}, {Code::Moved, off}, {Code::Moved, kCentre}, {Code::Ended, kCentre}}, 1},
        {"cancelled on the item", {{Code::Began, on}, {Code::Cancelled, on}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taps.clear();
        for (const Step& step : c.steps) {
            touch(step.phase, step.at);
            frame();  // one event a frame, as a finger gives them
        }
        EXPECT_EQ(taps.size(), c.taps);
        // However the touch ended, the item must not stay highlighted. This also means that the
        // next case starts from a clean state.
        EXPECT_FALSE(item->isSelected());
    }
}

TEST_F(MenuTest, ItemIsSelectedWhileTheFingerRestsOnIt) {
    touch(Code::Began, kCentre);
    frame();
    EXPECT_TRUE(item->isSelected());
    // 300 units up is well beyond the item's half height of 50. The touch is still tracked while
    // it is away, which is why moving back selects the item again.
    touch(Code::Moved, kCentre + Vec2(0.0f, 300.0f));
    frame();
    EXPECT_FALSE(item->isSelected());
    touch(Code::Moved, kCentre);
    frame();
    EXPECT_TRUE(item->isSelected());
    touch(Code::Ended, kCentre);
    frame();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(taps, (std::vector<std::string>{"item"}));
}

TEST_F(MenuTest, TouchesThatCannotTapFallThroughToTheLayerBelow) {
    std::vector<Vec2> layerHeard;
    auto* listener = EventListenerTouchAllAtOnce::create();
    // Only the began phase is recorded, so each tap that gets through adds one entry to the list.
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches, EventTouch*) {
        layerHeard.push_back(touches.front()->getLocation());
    };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, layer);

    const auto tapCentre = [&] {
        touch(Code::Began, kCentre);
        touch(Code::Ended, kCentre);
        frame();
    };
    tapCentre();  // taken by the item: the layer does not see it
    touch(Code::Began, Vec2(10.0f, 10.0f));
    touch(Code::Ended, Vec2(10.0f, 10.0f));
    frame();
    // From here each block switches off one thing and restores it before the next, so every tap at
    // the centre is refused for a single reason: item disabled, item hidden, menu disabled, layer
    // hidden.
    item->setEnabled(false);
    tapCentre();
    item->setEnabled(true);
    item->setVisible(false);
    tapCentre();
    item->setVisible(true);
    menu->setEnabled(false);
    tapCentre();
    menu->setEnabled(true);
    layer->setVisible(false);
    tapCentre();
    EXPECT_EQ(taps, (std::vector<std::string>{"item"}));
    // The first entry is the tap on empty space, and the four at the centre are the refused ones
    // in order. The last shows that hiding the layer stops its menu but not a listener attached to
    // the layer.
    EXPECT_EQ(layerHeard, (std::vector<Vec2>{{10.0f, 10.0f}, kCentre, kCentre, kCentre, kCentre}));
}

TEST_F(MenuTest, OnlyOneTouchIsTrackedAtATime) {
    // This item spans 300 to 500 units right of the centre and the first one ends at 100, so they
    // do not overlap, and the second finger is turned down only because another touch is being
    // tracked.
    MenuItem* other = addItem("other", Vec2(400.0f, 0.0f));
    const Vec2 onOther = kCentre + Vec2(400.0f, 0.0f);
    touch(Code::Began, kCentre, 1);
    touch(Code::Began, onOther, 2);
    frame();
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(other->isSelected());
    // The ignored finger lifts first. It must neither tap its own item nor end the tracking of
    // touch 1, which still has to produce its tap.
    touch(Code::Ended, onOther, 2);
    touch(Code::Ended, kCentre, 1);
    frame();
    EXPECT_EQ(taps, (std::vector<std::string>{"item"}));
}

TEST_F(MenuTest, TopMostItemTakesTheTapWhereItemsOverlap) {
    // This item covers -50 to 150 across and the first one -100 to 100, so the centre lies on
    // both. The one added later is on top and alone gets the tap.
    addItem("above", Vec2(50.0f, 0.0f));
    touch(Code::Began, kCentre);
    touch(Code::Ended, kCentre);
    frame();
    EXPECT_EQ(taps, (std::vector<std::string>{"above"}));
}

TEST_F(MenuTest, ScaledItemTakesTapsOnItsScaledArea) {
    item->setScale(0.5f);  // 100 × 50 on screen
    // At half scale the item reaches 50 × 25 from its centre. An offset of 80 would hit the
    // unscaled item but misses this one, while (45, 20) below is still inside.
    touch(Code::Began, kCentre + Vec2(80.0f, 0.0f));
    touch(Code::Ended, kCentre + Vec2(80.0f, 0.0f));
    frame();
    EXPECT_TRUE(taps.empty());
    touch(Code::Began, kCentre + Vec2(45.0f, 20.0f));
    touch(Code::Ended, kCentre + Vec2(45.0f, 20.0f));
    frame();
    EXPECT_EQ(taps, (std::vector<std::string>{"item"}));
}

TEST_F(MenuTest, ItemsFollowTheLayerWhenItIsScaled) {
    // A screen zooming in scales about the window centre: items shrink towards it.
    layer->setScale(2.0f);
    // The layer's scale doubles the item's reach from 100 to 200 units, so 150 hits only if the
    // parent's transform is taken into account.
    touch(Code::Began, kCentre + Vec2(150.0f, 0.0f));
    touch(Code::Ended, kCentre + Vec2(150.0f, 0.0f));
    frame();
    EXPECT_EQ(taps, (std::vector<std::string>{"item"}));
}

TEST_F(MenuTest, CallbackThatRemovesTheWholeScreenIsSafe) {
    const int64_t nodesBefore = Node::liveNodeCount();
    // This replaces the logging callback from addItem. It removes the layer, and with it the menu
    // and the very item whose callback is running, so the touch handling has to cope with its
    // nodes going away under it.
    item->setCallback([this](Node*) {
        taps.push_back("leaving");
        scene->removeChild(layer, true);
    });
    frame();  // the factories' references are gone: the scene alone holds the layer
    touch(Code::Began, kCentre);
    touch(Code::Ended, kCentre);
    // A second tap is queued for the same frame. By the time it is handled the menu is gone, so it
    // must find no target and "leaving" is logged once.
    touch(Code::Began, kCentre, 1);
    touch(Code::Ended, kCentre, 1);
    frame();
    EXPECT_EQ(taps, (std::vector<std::string>{"leaving"}));
    // The three nodes are the layer, the menu and the item; the scene stays. The listener count of
    // zero shows that the menu's touch listener went with it.
    EXPECT_EQ(Node::liveNodeCount(), nodesBefore - 3);
    EXPECT_EQ(Director::getInstance().getEventDispatcher().getListenerCount(), 0u);
}

}  // namespace
}  // namespace engine
