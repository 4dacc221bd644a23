// The splash: its look, its display time counted in frames, the single hand-over to the
// start page and its sprite sheet.
#include <gtest/gtest.h>

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/ui/SplashScreen.h"
#include "game/ui/StartPage.h"
#include "game/ui/UiFixture.h"

namespace {

// Drives the splash on a running root scene, frame by frame, and watches it build its picture, use
// up its display time and hand over to a start page. The set-up loads the interface sheets and
// writes the splash's own sheet, so the tests can tell which sheets remain after the hand-over.
// Whether a hand-over took place is read off the scene, by counting the start pages among its
// children.
class SplashScreenTest : public ui_testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        loadInterfaceSheets();
        writeSheet("moonquill/moonquill.plist", {{"moonquill.png", 300, 200}});
    }

    int startPages() const {
        int count = 0;
        // Only direct children are asked for their type, so a page nested deeper would not count.
        for (const engine::Node* child : scene->getChildren()) count += dynamic_cast<const StartPage*>(child) ? 1 : 0;
        return count;
    }
};

TEST_F(SplashScreenTest, ShowsTheLogoFadingInOnBlack) {
    // Held by a Ref because this test never adds the splash to the scene, so no parent owns it
    // during the 31 frames.
    const engine::Ref<SplashScreen> splash(SplashScreen::createSplashScreen());
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->getName(), "SPLASH_SCREEN_LAYER");
    ASSERT_EQ(splash->getChildrenCount(), 2u);
    auto* black = dynamic_cast<engine::LayerColor*>(splash->getChildren()[0]);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(black->getContentSize(), engine::Size(1920, 1080));
    auto* logo = dynamic_cast<engine::Sprite*>(splash->getChildren()[1]);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), engine::Vec2(960, 540));
    EXPECT_EQ(logo->getOpacity(), 0);
    stepFrames(31);
    EXPECT_EQ(logo->getOpacity(), 255);
}

TEST_F(SplashScreenTest, HandsOverOnceOnFrame181AndReleasesItsSheet) {
    scene->addAppLayer(SplashScreen::createSplashScreen(), 1);
    EXPECT_EQ(sheetNames().back(), "moonquill/moonquill.plist");
    auto* splash = dynamic_cast<SplashScreen*>(scene->getLayerWithName("SPLASH_SCREEN_LAYER"));
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getLocalZOrder(), 1);
    stepFrames(180);
    // 180 frames of 1/60 s in single precision still leave a little time.
    EXPECT_GT(splash->getTimeLeft(), 0.0f);
    EXPECT_EQ(startPages(), 0);
    stepFrames(1);
    EXPECT_EQ(startPages(), 1);
    EXPECT_FALSE(splash->isUpdateScheduled());
    // Still found by name while it zooms out, gone after its 0.25 s.
    EXPECT_EQ(scene->getLayerWithName("SPLASH_SCREEN_LAYER"), splash);
    // 20 frames are about 0.33 s, past the 0.25 s zoom. The checks below ask the scene and no
    // longer use the old pointer.
    stepFrames(20);
    EXPECT_EQ(scene->getLayerWithName("SPLASH_SCREEN_LAYER"), nullptr);
    EXPECT_EQ(startPages(), 1);
    EXPECT_EQ(sheetNames(), (std::vector<std::string>{"interface/buttons.plist", "interface/percentage.plist"}));
    EXPECT_EQ(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("moonquill.png"), nullptr);
}

TEST_F(SplashScreenTest, ReachingExactlyZeroDoesNotHandOver) {
    SplashScreen* splash = SplashScreen::createSplashScreen();
    ASSERT_NE(splash, nullptr);
    scene->addAppLayer(splash, 1);
    // 3 s less 1.5 s twice is exactly 0 in binary floating point. The hand-over waits for a value
    // below zero, which the next 0.001 s brings.
    splash->update(1.5f);
    splash->update(1.5f);
    EXPECT_EQ(splash->getTimeLeft(), 0.0f);
    EXPECT_EQ(startPages(), 0);
    splash->update(0.001f);
    EXPECT_EQ(startPages(), 1);
}

}  // namespace
