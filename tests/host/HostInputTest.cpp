// The host's input road: window pixels through the render view into the dispatcher,
// heard by a listener at the start of the next frame in design units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/host/HostInput.h"

namespace {

using engine::Vec2;
using engine::host::TouchPhase;

// Queues touches in window pixels and records what a listener hears when the director steps a
// frame. The window of 1280 × 720 shows a design of 1920 × 1080, so a pixel is 1.5 design units,
// and y runs down in the window but up in the design. Two lists filled side by side hold each
// touch's phase with its id and its place. Nothing reaches them until stepFrame runs.
class HostInputTest : public testing::Test {
protected:
    void SetUp() override {
        director.reset();
        engine::GLView* view = engine::GLView::create("input");
        view->setFrameSize(1280, 720);
        view->setDesignResolutionSize(1920, 1080, engine::ResolutionPolicy::FixedHeight);
        director.setOpenGLView(view);
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. The phase is a string literal, so the captured pointer
        // stays valid for the listener's lifetime.
        const auto record = [this](const char* phase) {
            return [this, phase](const std::vector<engine::Touch*>& touches, engine::EventTouch*) {
                for (engine::Touch* t : touches) {
                    heard.push_back(std::string(phase) + " " + std::to_string(t->getId()));
                    points.push_back(t->getLocation());
                }
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        director.getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    }
    // The callbacks hold `this` while the director outlives the test, so the director is reset and
    // the pool drained before the fixture is gone.
    void TearDown() override {
        director.reset();
        engine::AutoreleasePool::getInstance().drain();
    }

    engine::Director& director = engine::Director::getInstance();
    std::vector<std::string> heard;
    std::vector<Vec2> points;
};

TEST_F(HostInputTest, WindowTouchesArriveInDesignUnitsWithTheNextFrame) {
    ASSERT_TRUE(engine::host::queueWindowTouch(TouchPhase::Began, 0, Vec2(640, 360)));
    // Queued in the same frame as the begin, so the two must also be delivered in the order they
    // were queued.
    ASSERT_TRUE(engine::host::queueWindowTouch(TouchPhase::Moved, 0, Vec2(0, 0)));
    EXPECT_TRUE(heard.empty());  // nothing is delivered before the frame
    director.stepFrame(1.0f / 60.0f);
    ASSERT_TRUE(engine::host::queueWindowTouch(TouchPhase::Ended, 0, Vec2(1280, 720)));
    director.stepFrame(1.0f / 60.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"began 0", "moved 0", "ended 0"}));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].x, 960, 1e-3);
    EXPECT_NEAR(points[0].y, 540, 1e-3);
    EXPECT_NEAR(points[1].x, 0, 1e-3);
    // The window's top-left pixel (0, 0) is the design's top edge, y = 1080, and the bottom-right
    // pixel (1280, 720) comes out as (1920, 0).
    EXPECT_NEAR(points[1].y, 1080, 1e-3);
    EXPECT_NEAR(points[2].x, 1920, 1e-3);
    EXPECT_NEAR(points[2].y, 0, 1e-3);
}

TEST_F(HostInputTest, ScriptPointsRoundTripThroughTheWindow) {
    const Vec2 design(300, 900);
    // (300, 900) lies 180 units below the top, so it becomes pixel (200, 120); queueing that must
    // lead back to the same design point.
    ASSERT_TRUE(engine::host::queueWindowTouch(TouchPhase::Began, 4, engine::host::designToWindow(design)));
    director.stepFrame(1.0f / 60.0f);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, design.x, 1e-3);
    EXPECT_NEAR(points[0].y, design.y, 1e-3);
    EXPECT_EQ(heard, std::vector<std::string>{"began 4"});
    const Vec2 centre = engine::host::windowCentreInDesign();
    EXPECT_NEAR(centre.x, 960, 1e-3);
    EXPECT_NEAR(centre.y, 540, 1e-3);
}

TEST_F(HostInputTest, WithoutAViewNothingIsQueued) {
    // Without a view there is no scale to convert pixels with, so the call reports false and
    // leaves the queue empty.
    director.setOpenGLView(nullptr);
    EXPECT_FALSE(engine::host::queueWindowTouch(TouchPhase::Began, 0, Vec2(1, 1)));
    EXPECT_EQ(director.getEventDispatcher().getQueuedCount(), 0u);
}

}  // namespace
