// The render view's design-resolution policies and the conversion between window pixels
// and design units that input relies on.
#include <gtest/gtest.h>

#include <limits>

#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"

namespace {

using engine::GLView;
using engine::Rect;
using engine::ResolutionPolicy;
using engine::Size;
using engine::Vec2;

// The Ref takes its hold before the pool is drained. Draining first could release the last
// reference to the new view and leave the Ref with a dead pointer.
engine::Ref<GLView> makeView(float frameWidth, float frameHeight) {
    engine::Ref<GLView> view(GLView::create("test"));
    engine::AutoreleasePool::getInstance().drain();
    view->setFrameSize(frameWidth, frameHeight);
    return view;
}

TEST(GLViewFixedHeight, KeepsTheWholeHeightAndRoundsTheWidthUp) {
    struct Case {
        Size frame;
        float scale;
        float designWidth;
    };
    // The scale is the frame height over 1080 on both axes, and the design width is the frame
    // width divided by that scale, rounded up. A 2400 x 1080 frame has scale 1 and so sees 2400
    // units, and 1280 x 720 gives 1280 / 0.6667 = 1920.
    const Case cases[] = {
        {{1920, 1080}, 1.0f, 1920},
        {{2400, 1080}, 1.0f, 2400},
        {{1280, 720}, 720.0f / 1080.0f, 1920},
        {{1080, 2400}, 2400.0f / 1080.0f, 486},  // portrait: 1080 / 2.2222 = 486 exactly
        {{1366, 768}, 768.0f / 1080.0f, 1921},   // 1920.9375 rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        auto view = makeView(c.frame.width, c.frame.height);
        // The requested width of 1920 does not bind under this policy. The 2400, 486 and 1921
        // cases show the width following the frame's shape while the height stays 1080.
        view->setDesignResolutionSize(1920, 1080, ResolutionPolicy::FixedHeight);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
        // An exact comparison is possible because the rounded width is a whole number. The
        // portrait case also catches a quotient that lands just above 486 in float arithmetic and
        // would be rounded up to 487.
        EXPECT_EQ(view->getDesignResolutionSize(), Size(c.designWidth, 1080));
        EXPECT_EQ(view->getVisibleSize(), view->getDesignResolutionSize());
        EXPECT_EQ(view->getVisibleOrigin(), Vec2(0, 0));
        const Rect viewport = view->getViewport();
        EXPECT_EQ(viewport.origin, Vec2(0, 0));
        EXPECT_FLOAT_EQ(viewport.size.height, c.frame.height);
        // The rounded-up width covers the frame and overshoots by less than one unit.
        EXPECT_GE(viewport.size.width, c.frame.width);
        // For 1366 x 768 the viewport is 1921 * 0.7111 = 1366.04 pixels wide, 0.04 more than the
        // frame. One design unit covers 0.7111 pixels there, which is the bound used.
        EXPECT_LT(viewport.size.width, c.frame.width + c.scale);
    }
}

// Only the frame size is set after the first call, so the view has to remember the requested size
// and policy. At 1280 x 720 the width comes back to 1280 / (720 / 1080) = 1920.
TEST(GLViewFixedHeight, ANewFrameSizeAppliesThePolicyAgain) {
    auto view = makeView(1920, 1080);
    view->setDesignResolutionSize(1920, 1080, ResolutionPolicy::FixedHeight);
    view->setFrameSize(2400, 1080);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(2400, 1080));
    view->setFrameSize(1280, 720);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(1920, 1080));
}

TEST(GLViewPolicies, ScaleViewportAndVisibleAreaPerPolicy) {
    // A square frame showing a 2:1 design.
    struct Case {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Size design;
        Rect viewport;
        Size visible;
        // In design units, not pixels: the corner of the design area where the visible part
        // begins.
        Vec2 visibleOrigin;
    };
    // The axis ratios are 1000 / 2000 = 0.5 and 1000 / 1000 = 1. ExactFit uses both, NoBorder the
    // larger and ShowAll the smaller. NoBorder's viewport is 2000 wide, so it starts at (1000 -
    // 2000) / 2 = -500 and hides 500 units on the left. ShowAll's is 500 high and starts at (1000
    // - 500) / 2 = 250. FixedWidth keeps 0.5 and extends the height to 1000 / 0.5 = 2000.
    const Case cases[] = {
        {ResolutionPolicy::ExactFit, 0.5f, 1.0f, {2000, 1000}, {0, 0, 1000, 1000}, {2000, 1000}, {0, 0}},
        {ResolutionPolicy::NoBorder, 1.0f, 1.0f, {2000, 1000}, {-500, 0, 2000, 1000}, {1000, 1000}, {500, 0}},
        {ResolutionPolicy::ShowAll, 0.5f, 0.5f, {2000, 1000}, {0, 250, 1000, 500}, {2000, 1000}, {0, 0}},
        {ResolutionPolicy::FixedHeight, 1.0f, 1.0f, {1000, 1000}, {0, 0, 1000, 1000}, {1000, 1000}, {0, 0}},
        {ResolutionPolicy::FixedWidth, 0.5f, 0.5f, {2000, 2000}, {0, 0, 1000, 1000}, {2000, 2000}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        auto view = makeView(1000, 1000);
        view->setDesignResolutionSize(2000, 1000, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        EXPECT_EQ(view->getDesignResolutionSize(), c.design);
        EXPECT_EQ(view->getViewport(), c.viewport);
        EXPECT_EQ(view->getVisibleSize(), c.visible);
        EXPECT_EQ(view->getVisibleOrigin(), c.visibleOrigin);
        // The frame's centre is the design area's centre under every policy.
        const Vec2 centre = view->convertWindowToDesign(Vec2(500, 500));
        // The viewport's origin has to be taken off before dividing by the scale. NoBorder gives
        // (500 + 500) / 1 = 1000 for x, and ShowAll gives (500 - 250) / 0.5 = 500 for y.
        EXPECT_FLOAT_EQ(centre.x, c.design.width / 2);
        EXPECT_FLOAT_EQ(centre.y, c.design.height / 2);
    }
}

TEST(GLViewConversion, WindowPixelsBecomeDesignUnitsWithYUp) {
    auto view = makeView(1280, 720);
    view->setDesignResolutionSize(1920, 1080, ResolutionPolicy::FixedHeight);
    struct Case {
        Vec2 window;
        Vec2 design;
    };
    // The scale is 720 / 1080, or two thirds, and y is measured up from the bottom edge. For the
    // last case x is 320 / 0.6667 = 480 and y is (720 - 180) / 0.6667 = 810.
    const Case cases[] = {
        {{0, 0}, {0, 1080}},        // top-left pixel: left edge, top of the design
        {{0, 720}, {0, 0}},         // bottom-left
        {{640, 360}, {960, 540}},   // centre
        {{1280, 720}, {1920, 0}},   // bottom-right
        {{320, 180}, {480, 810}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "," << c.window.y);
        const Vec2 design = view->convertWindowToDesign(c.window);
        // Two thirds has no exact float value, so the results are compared within a tolerance.
        EXPECT_NEAR(design.x, c.design.x, 1e-3f);
        EXPECT_NEAR(design.y, c.design.y, 1e-3f);
        // The computed point is converted back, not the expected one, so this checks that the two
        // conversions undo each other.
        const Vec2 back = view->convertDesignToWindow(design);
        EXPECT_NEAR(back.x, c.window.x, 1e-3f);
        EXPECT_NEAR(back.y, c.window.y, 1e-3f);
    }
}

// With scale 0.5 the viewport covers window rows 250 to 750. Row 0 is 750 pixels above its bottom
// edge, so it maps to 750 / 0.5 = 1500, beyond the design height of 1000. Results are not clamped,
// which lets a caller tell a touch on a border from one on the design.
TEST(GLViewConversion, ShowAllBordersMapOutsideTheDesign) {
    auto view = makeView(1000, 1000);
    view->setDesignResolutionSize(2000, 1000, ResolutionPolicy::ShowAll);
    // The top border (window rows 0..250) lies above the design area.
    EXPECT_FLOAT_EQ(view->convertWindowToDesign(Vec2(0, 0)).y, 1500.0f);
    EXPECT_FLOAT_EQ(view->convertWindowToDesign(Vec2(0, 250)).y, 1000.0f);
    EXPECT_FLOAT_EQ(view->convertWindowToDesign(Vec2(0, 750)).y, 0.0f);
}

TEST(GLViewSizes, UnusableSizesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto view = makeView(1280, 720);
    view->setDesignResolutionSize(1920, 1080, ResolutionPolicy::FixedHeight);
    // One bad dimension must refuse the whole size, even beside a usable one. NaN needs its own
    // case because it compares false with everything, so a test such as width <= 0 would let it
    // through.
    for (Size bad : {Size(0, 0), Size(1280, 0), Size(-1, 720), Size(nan, 720), Size(1280, inf)}) {
        view->setFrameSize(bad.width, bad.height);  // a minimised window reports 0 x 0
        // ExactFit differs from the policy in force, so a call that refused the size but stored
        // the policy would show up below.
        view->setDesignResolutionSize(bad.width, bad.height, ResolutionPolicy::ExactFit);
    }
    EXPECT_EQ(view->getFrameSize(), Size(1280, 720));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(1920, 1080));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::FixedHeight);
}

TEST(GLViewSizes, NewViewsTakeTheDefaultFrameSize) {
    // The default is static and shared by the whole process, so it is saved here and put back at
    // the end for later tests.
    const Size before = GLView::getDefaultFrameSize();
    EXPECT_EQ(makeView(1920, 1080)->getFrameSize(), Size(1920, 1080));
    GLView::setDefaultFrameSize(800, 600);
    GLView::setDefaultFrameSize(0, 600);  // ignored
    // The default has to be set before create(), since this view gets no setFrameSize() call of
    // its own.
    engine::Ref<GLView> view(GLView::create("sized"));
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(view->getFrameSize(), Size(800, 600));
    EXPECT_EQ(view->getViewName(), "sized");
    GLView::setDefaultFrameSize(before.width, before.height);
}

TEST(GLViewContext, AttributesAreKeptForTheHost) {
    // The attributes are static as well. They are saved before the change and restored at the end,
    // so that later tests do not inherit 16 depth bits and 4 samples.
    const engine::GLContextAttrs before = GLView::getGLContextAttrs();
    engine::GLContextAttrs attrs;
    attrs.depthBits = 16;
    attrs.multisamplingCount = 4;
    GLView::setGLContextAttrs(attrs);
    EXPECT_EQ(GLView::getGLContextAttrs().depthBits, 16);
    EXPECT_EQ(GLView::getGLContextAttrs().multisamplingCount, 4);
    GLView::setGLContextAttrs(before);
}

}  // namespace
