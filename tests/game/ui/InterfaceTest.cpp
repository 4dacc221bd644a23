// The menu page base: screen geometry taken at construction, labels in the game's look
// and a screen-space shader on a sprite.
#include <gtest/gtest.h>

#include "engine/render/ProgramState.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/ui/Interface.h"
#include "game/ui/StartPage.h"
#include "game/ui/UiFixture.h"

namespace {

using InterfaceTest = ui_testing::UiFixture;

// The outline is a tenth of the font size with the fraction dropped: 34 gives 3 and 25 gives 2.
// The shadow falls straight down by whole points, and at size 9 both are 0 although the shadow
// stays enabled.
TEST_F(InterfaceTest, LabelOutlineAndShadowFollowTheFontSize) {
    struct Case {
        float fontSize;
        int outline;
        float shadowY;
    };
    // Size 19.9 is there to tell cutting from rounding: 1.99 has to give an outline of 1, not 2.
    for (const Case& c : {Case{60, 6, -3}, Case{34, 3, -2}, Case{25, 2, -1}, Case{9, 0, 0}, Case{19.9f, 1, -1}}) {
        SCOPED_TRACE(c.fontSize);
        engine::Label* label = Interface::getAppLabel(c.fontSize, "levels", "World 1 : Forest");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "World 1 : Forest");  // no language loaded: the key
        EXPECT_EQ(label->getFontFile(), "fonts/LilitaOne.ttf");
        EXPECT_EQ(label->getOutlineSize(), c.outline);
        EXPECT_EQ(label->getOutlineColor(), engine::Color4B(0, 0, 0, 255));
        EXPECT_TRUE(label->isShadowEnabled());
        EXPECT_EQ(label->getShadowOffset(), engine::Size(0, c.shadowY));
        EXPECT_EQ(label->getShadowColor(), engine::Color4B(0, 0, 0, 255));
    }
}

TEST_F(InterfaceTest, AnEmptyKeyMakesTheSectionTheText) {
    engine::Label* label = Interface::getAppLabel(34, "33/100", "");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "33/100");
}

// The fixture's setup provides the font, so it is removed before the call. The result is null, not
// a label in some other font, and callers have to check for it.
TEST_F(InterfaceTest, WithoutItsFontThereIsNoLabel) {
    std::filesystem::remove(resourceRoot / "fonts/LilitaOne.ttf");
    EXPECT_EQ(Interface::getAppLabel(60, "levels", "x"), nullptr);
}

TEST_F(InterfaceTest, APageRecordsTheWindowGeometryWhenBuilt) {
    // The window is set before the page is created, since that is when size and centre are read;
    // the centre is half the size, (1200, 540).
    setWindow(2400, 1080);
    StartPage* page = StartPage::createStartPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getScreenSize(), engine::Vec2(2400, 1080));
    EXPECT_EQ(page->getScreenCenter(), engine::Vec2(1200, 540));
    EXPECT_EQ(page->getLayoutMargin(), engine::Vec2(30, 30));
    // Resizing afterwards leaves the page at 2400 wide. Code that lays out from these values must
    // build a new page to follow a changed window.
    setWindow(1920, 1080);
    EXPECT_EQ(page->getScreenSize(), engine::Vec2(2400, 1080));
}

TEST_F(InterfaceTest, ShaderGetsTheFrameSizeInPixels) {
    writeResource("Shaders/2d/effect.fsh", "#version 300 es\nvoid main() {}\n");
    // Set before setShader, which writes the frame size into the two-component u_screenSize
    // uniform. The shader file above must also exist by then, because its text becomes the
    // fragment source.
    setWindow(1280, 720);
    engine::Sprite* sprite = engine::Sprite::create();
    Interface::setShader("Shaders/2d/effect.fsh", sprite);
    engine::ProgramState* state = sprite->getProgramState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getProgram()->getFragmentSource(), "#version 300 es\nvoid main() {}\n");
    const engine::UniformValue* size = state->getUniform("u_screenSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->components, 2);
    EXPECT_EQ(size->values[0], 1280.0f);
    EXPECT_EQ(size->values[1], 720.0f);
    // An unreadable file gives an empty fragment source; the sprite still gets the state.
    engine::Sprite* other = engine::Sprite::create();
    Interface::setShader("Shaders/2d/none.fsh", other);
    ASSERT_NE(other->getProgramState(), nullptr);
    EXPECT_EQ(other->getProgramState()->getProgram()->getFragmentSource(), "");
}

}  // namespace
