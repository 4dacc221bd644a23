// The progress bar: its pieces, the fill for each ratio and the texts, in amount and in
// percent mode, and the fallbacks.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/SpriteFrameCache.h"
#include "game/ui/PercentageBar.h"
#include "game/ui/UiFixture.h"

namespace {

class PercentageBarTest : public ui_testing::UiFixture {
protected:
    // The bar is assembled from sprite frames, so the sheets are loaded before a test creates one.
    void SetUp() override {
        UiFixture::SetUp();
        loadInterfaceSheets();
    }
};

// Three track pieces come first and three fill pieces after them; children are drawn in order, so
// the fill covers the track. The container sits at minus half of the width, -250 for 500, which
// centres the bar on its own node, where the label is placed.
TEST_F(PercentageBarTest, IsATrackWithAFillOverItAndTheTextOnTop) {
    PercentageBar* bar = PercentageBar::createPercentageBar(500, 0, 1);
    ASSERT_NE(bar, nullptr);
    engine::Sprite* container = bar->getContainer();
    ASSERT_EQ(container->getChildrenCount(), 6u);
    EXPECT_EQ(container->getPositionX(), -250.0f);
    EXPECT_EQ(container->getSkewX(), 10.0f);
    EXPECT_EQ(container->getChildren()[0], bar->getBackgroundMiddle());
    EXPECT_EQ(container->getChildren()[3], bar->getFillMiddle());
    EXPECT_EQ(bar->getBackgroundMiddle()->getContentSize(), engine::Size(500, 42));
    EXPECT_EQ(bar->getBackgroundMiddle()->getColor(), engine::Color3B(40, 50, 70));
    EXPECT_EQ(bar->getFillMiddle()->getColor(), engine::Color3B(255, 200, 0));
    EXPECT_EQ(bar->getFillMiddle()->getScaleY(), -1.0f);
    // The strip repeats instead of stretching.
    EXPECT_EQ(bar->getBackgroundMiddle()->getTexture()->getSampler().wrapS, engine::TextureWrap::Repeat);
    ASSERT_NE(bar->getLabel(), nullptr);
    EXPECT_EQ(bar->getLabel()->getPosition(), engine::Vec2(0, 1));
    EXPECT_EQ(bar->getLabel()->getFontSize(), 34.0f);
    EXPECT_EQ(bar->getLabel()->getOutlineSize(), 1);
    EXPECT_EQ(bar->getLabel()->getShadowOffset(), engine::Size(0, -3));
    EXPECT_EQ(bar->getChildren().back(), bar->getLabel());
}

// The fill is value / total × width: 31 / 250 × 500 = 62. Above the total it stops at 500 while
// the text keeps the true numbers, as in "300/250". A negative value gives a negative width, -10
// for -5, and is hidden by opacity 0.
TEST_F(PercentageBarTest, FillFollowsTheRatioAndTheTextTheNumbers) {
    struct Case {
        float value, total;
        float fillWidth;
        uint8_t opacity;
        std::string text;
    };
    const Case cases[] = {
        {31, 250, 62, 255, "31/250"},    {0, 250, 0, 0, "0/250"},       {-5, 250, -10, 0, "-5/250"},
        {250, 250, 500, 255, "250/250"}, {300, 250, 500, 255, "300/250"}, {31, 0, 0, 0, "31/0"},
        {0, 0, 0, 0, "0/0"},
    };
    PercentageBar* bar = PercentageBar::createPercentageBar(500, 0, 1);
    ASSERT_NE(bar, nullptr);
    // One bar goes through all rows, so the full bar after the hidden one at -5 also proves that
    // the opacity comes back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar->setPercentage(c.value, c.total);
        EXPECT_FLOAT_EQ(bar->getFillMiddle()->getContentSize().width, c.fillWidth);
        // The right end piece overlaps the middle by 2 and has to be moved with each change of the
        // width.
        EXPECT_FLOAT_EQ(bar->getFillRight()->getPositionX(), c.fillWidth - 2.0f);
        EXPECT_EQ(bar->getFillMiddle()->getOpacity(), c.opacity);
        EXPECT_EQ(bar->getFillLeft()->getOpacity(), c.opacity);
        EXPECT_EQ(bar->getLabel()->getString(), c.text);
    }
    // A total of 0 has nothing to fill: no division, no "inf" or "nan" anywhere.
    bar->setPercentage(5, 0);
    EXPECT_EQ(bar->getPercentage(), 0.0f);
}

// A total of 1 selects percent mode: 0.31 becomes 31 in the text, while the width still uses the
// plain ratio, 0.31 × 500 = 155.
TEST_F(PercentageBarTest, PercentModeShowsTheFractionTimesAHundred) {
    PercentageBar* bar = PercentageBar::createPercentageBar(500, 0.31f, 1);
    ASSERT_NE(bar, nullptr);
    // The initial two-number format gets the percentage and its hundred.
    EXPECT_EQ(bar->getLabel()->getString(), "31/100");
    EXPECT_FLOAT_EQ(bar->getFillMiddle()->getContentSize().width, 155.0f);
    // With one number in the format the hundred is simply not printed, and %% puts out a single
    // percent sign.
    bar->setFormat("%.0f%%");
    EXPECT_EQ(bar->getLabel()->getString(), "31%");
    bar->setPercentage(1, 1);
    EXPECT_EQ(bar->getLabel()->getString(), "100%");
}

// setFormat redraws from the stored value and total, so no further setPercentage call is needed.
TEST_F(PercentageBarTest, ANewFormatRedrawsAtOnce) {
    PercentageBar* bar = PercentageBar::createPercentageBar(500, 31, 250);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getFormat(), "%.0f/%.0f");
    bar->setFormat("%.1f/%.1f");
    EXPECT_EQ(bar->getLabel()->getString(), "31.0/250.0");
    // A format that does not fit its numbers shows the formatter's fallback, no garbage.
    bar->setFormat("%s/%d");
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // text begins with the error mark.
    EXPECT_EQ(bar->getLabel()->getString().rfind("<format error", 0), 0u);
}

TEST(PercentageBarText, FormatsAmountsAndPercentages) {
    EXPECT_EQ(PercentageBar::percentageText("%.0f/%.0f", 31, 250), "31/250");
    EXPECT_EQ(PercentageBar::percentageText("%.0f/%.0f", 0.5f, 1), "50/100");
    EXPECT_EQ(PercentageBar::percentageText("%.0f %%", 0.5f, 1), "50 %");
    // A total of 0 is amount mode, where the format has to take both numbers, so one placeholder
    // is an error. In percent mode, as in the line above, one is enough.
    EXPECT_EQ(PercentageBar::percentageText("%.0f", 7, 0), "<format error: %.0f>");
}

TEST_F(PercentageBarTest, MissingImagesGiveNoBar) {
    // Undoes the load from SetUp. With no frames to build from, the result is null and not a bar
    // with pieces left out.
    engine::SpriteFrameCache::getInstance().removeAll();
    EXPECT_EQ(PercentageBar::createPercentageBar(500, 0, 1), nullptr);
}

}  // namespace
