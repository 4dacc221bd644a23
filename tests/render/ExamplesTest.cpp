// The examples draw what they say they show: each program runs headless at a reduced
// size and its PNG is sampled where its features are (the examples' layouts are in
// design units, 1440 x 810, y up; pictures are read in pixels, y down).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "render/ExampleProgram.h"

namespace engine::test {
namespace {

constexpr float kDesignWidth = 1440.0f;
constexpr float kDesignHeight = 810.0f;

// Picture pixel of a design point for a picture of the whole design area.
struct DesignToPixel {
    int width = 480;
    int height = 270;
    int x(float designX) const { return int(designX * float(width) / kDesignWidth); }
    int y(float designY) const { return int((kDesignHeight - designY) * float(height) / kDesignHeight); }
};
constexpr DesignToPixel kSmall{480, 270};
const std::vector<std::string> kSmallFrame = {"--size", "480x270", "--frames", "2"};

// --- sprite_sheet ------------------------------------------------------------------------
// Columns of 240 units: row names, then bar, circle, square, star, triangle; rows of 240
// units from the bottom of the caption band: as packed, flipped x, flipped y.

constexpr Color4B kBarLight{63, 174, 90, 255};
constexpr Color4B kBarDark{29, 90, 44, 255};
constexpr Color4B kBox{64, 72, 92, 255};
constexpr Color4B kStarYellow{255, 210, 63, 255};

ColourPatch inCell(const Picture& picture, int column, int row, Color4B colour, int tolerance) {
    const float left = 240.0f * float(column + 1);
    const float top = 240.0f * float(3 - row);
    return findColour(picture, kSmall.x(left), kSmall.y(top), kSmall.x(left + 240), kSmall.y(top - 240), colour,
                      tolerance);
}

using ExampleSpriteSheet = ExampleTest;

TEST_F(ExampleSpriteSheet, EveryFrameDrawsInItsOwnColumnInEveryRow) {
    const Picture picture = draw("sprite_sheet", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    const Color4B frameColours[] = {kBarLight, {232, 69, 60, 255}, {47, 111, 214, 255}, kStarYellow, {139, 79, 216, 255}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            for (int other = 0; other < 5; ++other) {
                SCOPED_TRACE("row " + std::to_string(row) + ", colour of column " + std::to_string(column) +
                             " in column " + std::to_string(other));
                const int count = inCell(picture, other, row, frameColours[column], 12).count;
                if (other == column) {
                    EXPECT_GT(count, 60);
                } else {
                    EXPECT_EQ(count, 0);
                }
            }
        }
    }
}

TEST_F(ExampleSpriteSheet, ARotatedFrameDrawsUprightAndTurnsOverWhenFlippedOnY) {
    const Picture picture = draw("sprite_sheet", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const ColourPatch light = inCell(picture, 0, row, kBarLight, 12);
        const ColourPatch dark = inCell(picture, 0, row, kBarDark, 12);
        ASSERT_GT(light.count, 0);
        ASSERT_GT(dark.count, 0);
        // A tall bar, not one lying on its side.
        EXPECT_GT(light.bottom - light.top, 4 * (light.right - light.left));
        if (row < 2) {
            EXPECT_LT(dark.centreY, light.centreY);  // the dark end at the top
        } else {
            EXPECT_GT(dark.centreY, light.centreY);
        }
    }
}

TEST_F(ExampleSpriteSheet, ATrimmedFrameKeepsItsPlaceInItsOriginalBox) {
    const Picture picture = draw("sprite_sheet", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    struct Case {
        int row;
        bool nearLeft;  // the star sits in the upper left of its picture as drawn
        bool nearTop;
    };
    for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        const ColourPatch box = inCell(picture, 3, c.row, kBox, 6);
        const ColourPatch star = inCell(picture, 3, c.row, kStarYellow, 20);
        ASSERT_GT(star.count, 0);
        // The box is the sprite's content size: 150 x 120 units at scale 0.8.
        EXPECT_NEAR(box.right - box.left + 1, 40, 2);
        EXPECT_NEAR(box.bottom - box.top + 1, 32, 2);
        const int gapLeft = star.left - box.left;
        const int gapRight = box.right - star.right;
        const int gapTop = star.top - box.top;
        const int gapBottom = box.bottom - star.bottom;
        EXPECT_EQ(gapLeft < gapRight, c.nearLeft) << gapLeft << " left, " << gapRight << " right";
        EXPECT_EQ(gapTop < gapBottom, c.nearTop) << gapTop << " above, " << gapBottom << " below";
        EXPECT_GT(std::abs(gapLeft - gapRight), 6);
        EXPECT_GT(std::abs(gapTop - gapBottom), 3);
    }
}

// --- texture_wrap ------------------------------------------------------------------------
// Three panels of 3 x 3 tiles (120 units each) from x = 90, 540, 990 units, their top at
// 540 units. The tile: red block top left, green stripe right, blue stripe at the bottom.

constexpr Color4B kRed{232, 69, 60, 255};
constexpr Color4B kCream{246, 236, 208, 255};
constexpr Color4B kGreen{63, 174, 90, 255};
constexpr Color4B kBlue{47, 111, 214, 255};

// The pixel at (fx, fy) (fractions, y down) of tile (column, row) of a panel.
Color4B tilePixel(const Picture& picture, int panel, int column, int row, float fx, float fy) {
    const float left = 90.0f + 450.0f * float(panel) + 120.0f * (float(column) + fx);
    const float top = 540.0f - 120.0f * (float(row) + fy);
    return picture.at(kSmall.x(left), kSmall.y(top));
}

using ExampleTextureWrap = ExampleTest;

TEST_F(ExampleTextureWrap, RepeatAndMirroredRepeatTileTheImage) {
    const Picture picture = draw("texture_wrap", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    for (int panel : {0, 1}) {
        const bool mirrored = panel == 1;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                SCOPED_TRACE((mirrored ? "mirrored, tile " : "repeat, tile ") + std::to_string(column) + "," +
                             std::to_string(row));
                // Mirrored repeat turns every other copy over on each axis.
                const bool flipX = mirrored && column % 2 == 1;
                const bool flipY = mirrored && row % 2 == 1;
                auto at = [&](float fx, float fy) {
                    return tilePixel(picture, panel, column, row, flipX ? 1 - fx : fx, flipY ? 1 - fy : fy);
                };
                EXPECT_TRUE(looksLike(at(0.2f, 0.2f), kRed, 12));
                EXPECT_TRUE(looksLike(at(0.8f, 0.2f), kCream, 12));
                EXPECT_TRUE(looksLike(at(0.94f, 0.5f), kGreen, 12));
                EXPECT_TRUE(looksLike(at(0.5f, 0.94f), kBlue, 12));
            }
        }
    }
}

TEST_F(ExampleTextureWrap, ClampDrawsTheImageOnceAndStretchesItsEdges) {
    const Picture picture = draw("texture_wrap", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    EXPECT_TRUE(looksLike(tilePixel(picture, 2, 0, 0, 0.2f, 0.2f), kRed, 12));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 0 && column == 0) continue;
            SCOPED_TRACE("tile " + std::to_string(column) + "," + std::to_string(row));
            // Right of the image its right edge (green), below it its bottom edge (blue).
            EXPECT_TRUE(looksLike(tilePixel(picture, 2, column, row, 0.5f, 0.5f), row == 0 ? kGreen : kBlue, 12));
        }
    }
}

// --- label_outline_shadow ----------------------------------------------------------------
// Three labels, each in a third of the height: "Outline" (yellow, outlined), "Drop
// shadow" (white, shadow 14 units straight down), "Both at once" (white, both).

constexpr Color4B kSky{120, 190, 230, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kYellow{255, 210, 63, 255};
constexpr Color4B kOutline{200, 40, 60, 255};
constexpr Color4B kShadow{30, 40, 90, 255};
constexpr int kPure = 40;  // closer than this to a label colour: that colour, not an edge blend

enum class Ink { None, Text, Outline, Shadow };

std::ostream& operator<<(std::ostream& out, Ink ink) {
    const char* names[] = {"none", "text", "outline", "shadow"};
    return out << names[static_cast<int>(ink)];
}

Ink inkAt(const Picture& picture, int x, int y, Color4B text) {
    const Color4B c = picture.at(x, y);
    if (colourDistance(c, text) <= kPure) return Ink::Text;
    if (colourDistance(c, kOutline) <= kPure) return Ink::Outline;
    if (colourDistance(c, kShadow) <= kPure) return Ink::Shadow;
    return Ink::None;  // sky, or a blend at an edge
}

// Scans the lines of a band (a third of the height) that show text, as their neighbours
// do (a line along a glyph's edge is a blend of what lies on either side): columns from
// the top, or rows from the left. Checks the first and the last ink met on each; returns
// the number of lines checked.
int checkLines(const Picture& picture, int band, Color4B text, bool columns, Ink first, Ink last) {
    const int top = picture.height() * band / 3;
    const int bottom = picture.height() * (band + 1) / 3;
    const int lineCount = columns ? picture.width() : bottom - top;
    const int lineLength = columns ? bottom - top : picture.width();
    auto ink = [&](int line, int along) {
        return columns ? inkAt(picture, line, top + along, text) : inkAt(picture, along, top + line, text);
    };
    auto hasText = [&](int line) {
        for (int along = 0; along < lineLength; ++along) {
            if (ink(line, along) == Ink::Text) return true;
        }
        return false;
    };
    int checked = 0;
    for (int line = 1; line + 1 < lineCount; ++line) {
        if (!hasText(line - 1) || !hasText(line) || !hasText(line + 1)) continue;
        Ink met = Ink::None;
        Ink lastMet = Ink::None;
        for (int along = 0; along < lineLength; ++along) {
            const Ink here = ink(line, along);
            if (here == Ink::None) continue;
            if (met == Ink::None) met = here;
            lastMet = here;
        }
        ++checked;
        EXPECT_EQ(met, first) << (columns ? "column " : "row ") << line;
        EXPECT_EQ(lastMet, last) << (columns ? "column " : "row ") << line;
    }
    return checked;
}

using ExampleLabelOutlineShadow = ExampleTest;

TEST_F(ExampleLabelOutlineShadow, TheOutlineColourSurroundsTheGlyphs) {
    const Picture picture = draw("label_outline_shadow", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    EXPECT_GT(checkLines(picture, 0, kYellow, true, Ink::Outline, Ink::Outline), 60);
    EXPECT_GT(checkLines(picture, 0, kYellow, false, Ink::Outline, Ink::Outline), 20);
    const ColourPatch shadow = findColour(picture, 0, 0, picture.width(), picture.height() / 3, kShadow, kPure);
    EXPECT_EQ(shadow.count, 0);
}

TEST_F(ExampleLabelOutlineShadow, TheShadowIsTheGlyphsMovedDownByItsOffset) {
    const Picture picture = draw("label_outline_shadow", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    const int top = picture.height() / 3;
    const int bottom = picture.height() * 2 / 3;
    const ColourPatch text = findColour(picture, 0, top, picture.width(), bottom, kWhite, kPure);
    const ColourPatch shadow = findColour(picture, 0, top, picture.width(), bottom, kShadow, kPure);
    ASSERT_GT(text.count, 500);
    ASSERT_GT(shadow.count, 100);
    const float offset = 14.0f * float(picture.height()) / kDesignHeight;  // pixels
    EXPECT_NEAR(shadow.left, text.left, 1);
    EXPECT_NEAR(shadow.right, text.right, 1);
    // Where the shadow lies under the glyphs it is hidden: it shows below them.
    EXPECT_GT(shadow.top, text.top);
    EXPECT_NEAR(shadow.bottom - text.bottom, offset, 1.5);
    EXPECT_EQ(findColour(picture, 0, top, picture.width(), bottom, kOutline, kPure).count, 0);
}

TEST_F(ExampleLabelOutlineShadow, WithBothTheOutlineIsAboveAndTheShadowBelow) {
    const Picture picture = draw("label_outline_shadow", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    EXPECT_GT(checkLines(picture, 2, kWhite, true, Ink::Outline, Ink::Shadow), 100);
    // The shadow has the outlined shape: it reaches the offset below the outline.
    const int top = picture.height() * 2 / 3;
    const ColourPatch outline = findColour(picture, 0, top, picture.width(), picture.height(), kOutline, kPure);
    const ColourPatch shadow = findColour(picture, 0, top, picture.width(), picture.height(), kShadow, kPure);
    EXPECT_NEAR(shadow.bottom - outline.bottom, 14.0f * float(picture.height()) / kDesignHeight, 1.5);
}

// --- draw_node ---------------------------------------------------------------------------
// Lines from x 200 to 640 at y 740, 676, 612, 548, 484 (widths 1, 2, 4, 8, 16 pixels);
// circles of radius 80 with 3, 4, 5 segments at y 600 and 6, 8, 32 at y 300, x 860, 1070,
// 1280; the clock at (370, 190), its hand 110 long, a quarter turn a second.

constexpr Color4B kPage{30, 33, 42, 255};
constexpr Color4B kLine{255, 209, 64, 255};
constexpr Color4B kCircle{140, 204, 255, 255};
constexpr Color4B kHand{232, 69, 61, 255};

using ExampleDrawNode = ExampleTest;

TEST_F(ExampleDrawNode, LineWidthsAreFramePixelsAtAnyFrameSize) {
    for (const DesignToPixel frame : {kSmall, DesignToPixel{960, 540}}) {
        const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
        SCOPED_TRACE(size);
        const Picture picture = draw("draw_node", {"--size", size});
        ASSERT_FALSE(picture.image.empty());
        float y = 740.0f;
        for (int width : {1, 2, 4, 8, 16}) {
            SCOPED_TRACE(width);
            const int row = frame.y(y);
            const ColourPatch line = findColour(picture, frame.x(420), row - 14, frame.x(420) + 1, row + 14, kLine, 40);
            EXPECT_NEAR(line.count, width, width == 1 ? 0 : 1);
            y -= 64.0f;
        }
    }
}

TEST_F(ExampleDrawNode, CircleOutlinesHaveTheirSegmentCount) {
    // At 960 x 540 (2/3 pixel a unit) the flats of an 8-gon stand 4 pixels inside its circle.
    const DesignToPixel frame{960, 540};
    const Picture picture = draw("draw_node", {"--size", "960x540"});
    ASSERT_FALSE(picture.image.empty());
    auto onOutline = [&](Vec2 p) {  // any pixel of the 3-pixel line around p
        return findColour(picture, frame.x(p.x) - 1, frame.y(p.y) - 1, frame.x(p.x) + 2, frame.y(p.y) + 2, kCircle,
                          30)
                   .count > 0;
    };
    const unsigned segments[] = {3, 4, 5, 6, 8, 32};
    for (std::size_t i = 0; i < std::size(segments); ++i) {
        const unsigned n = segments[i];
        SCOPED_TRACE(std::to_string(n) + " segments");
        const Vec2 centre(860.0f + 210.0f * float(i % 3), i < 3 ? 600.0f : 300.0f);
        // The first corner points up; the first flat's middle lies between two corners.
        const float flatAngle = kPi * 0.5f + kPi / float(n);
        const Vec2 direction(std::cos(flatAngle), std::sin(flatAngle));
        EXPECT_TRUE(onOutline(centre + Vec2(0, 80)));
        EXPECT_TRUE(onOutline(centre + direction * (80.0f * std::cos(kPi / float(n)))));
        EXPECT_EQ(onOutline(centre + direction * 80.0f), n == 32);
    }
}

TEST_F(ExampleDrawNode, AClearedNodeLeavesNoTrail) {
    const Picture first = draw("draw_node", {"--size", "480x270", "--frames", "1"});
    const Picture second = draw("draw_node", {"--size", "480x270", "--frames", "60"});  // one second
    ASSERT_FALSE(first.image.empty());
    ASSERT_FALSE(second.image.empty());
    const Vec2 centre(370.0f, 190.0f);
    const Vec2 twelve = centre + Vec2(0, 66);
    const Vec2 three = centre + Vec2(66, 0);
    EXPECT_TRUE(looksLike(first.at(kSmall.x(twelve.x), kSmall.y(twelve.y)), kHand, 30));
    EXPECT_TRUE(looksLike(first.at(kSmall.x(three.x), kSmall.y(three.y)), kPage, 10));
    EXPECT_TRUE(looksLike(second.at(kSmall.x(twelve.x), kSmall.y(twelve.y)), kPage, 10));
    EXPECT_TRUE(looksLike(second.at(kSmall.x(three.x), kSmall.y(three.y)), kHand, 30));
    // One hand's worth of red in both pictures, not an accumulation.
    const auto handPixels = [&](const Picture& p) {
        return findColour(p, kSmall.x(230), kSmall.y(330), kSmall.x(510), kSmall.y(50), kHand, 30).count;
    };
    EXPECT_NEAR(handPixels(second), handPixels(first), handPixels(first) * 0.3);
}

// --- two_cameras -------------------------------------------------------------------------
// The default camera is moved 240 units right: foreground world x shows at x - 240.

constexpr Color4B kCameraSky{135, 200, 235, 255};
constexpr Color4B kGround{120, 84, 52, 255};
constexpr Color4B kMountainInner{84, 115, 170, 255};  // the square's light middle, tinted
constexpr Color4B kCrateInner{143, 184, 255, 255};
constexpr Color4B kPurple{139, 79, 216, 255};

using ExampleTwoCameras = ExampleTest;

TEST_F(ExampleTwoCameras, TheBackgroundCameraDrawsUnderTheForeground) {
    const Picture picture = draw("two_cameras", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    EXPECT_TRUE(looksLike(picture.at(kSmall.x(1300), kSmall.y(700)), kCameraSky, 6));
    // A mountain stands at x 160 from y 190; the ground (0..190) covers its lower half.
    EXPECT_TRUE(looksLike(picture.at(kSmall.x(160), kSmall.y(230)), kMountainInner, 8));
    EXPECT_TRUE(looksLike(picture.at(kSmall.x(160), kSmall.y(100)), kGround, 6));
}

TEST_F(ExampleTwoCameras, OnlyTheForegroundFollowsTheMovedDefaultCamera) {
    const Picture picture = draw("two_cameras", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    // The crate at world x 520 shows at 280; at 520 the still background shows.
    EXPECT_TRUE(looksLike(picture.at(kSmall.x(280), kSmall.y(238)), kCrateInner, 8));
    EXPECT_TRUE(looksLike(picture.at(kSmall.x(520), kSmall.y(238)), kMountainInner, 8));
}

TEST_F(ExampleTwoCameras, EachCameraDrawsTheNodesWhoseMaskHasItsFlag) {
    const Picture picture = draw("two_cameras", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    // The star (both flags) at x 720: once where the still camera shows it, once 240 left.
    const int top = kSmall.y(540);
    const int bottom = kSmall.y(340);
    const ColourPatch still = findColour(picture, kSmall.x(600), top, kSmall.x(800), bottom, kStarYellow, 20);
    const ColourPatch moved = findColour(picture, kSmall.x(360), top, kSmall.x(560), bottom, kStarYellow, 20);
    ASSERT_GT(still.count, 100);
    EXPECT_NEAR(moved.count, still.count, still.count * 0.05);
    EXPECT_NEAR(still.centreX - moved.centreX, 240.0f / 3.0f, 1.0f);
    EXPECT_NEAR(still.centreY, moved.centreY, 0.5f);
    // The triangle's mask (User1) matches no camera.
    EXPECT_EQ(findColour(picture, 0, 0, picture.width(), picture.height(), kPurple, 20).count, 0);
}

// --- render_texture_shader ---------------------------------------------------------------
// The target is cleared to teal every frame and shown full-frame through the vignette:
// unchanged within a quarter of the screen from its middle, grey and 40 % bright in the
// corners. Shapes in a row across the middle; the bar at x 1200, dark end up.

constexpr Color4B kBackdrop{41, 171, 161, 255};
constexpr Color4B kCornerGrey{52, 52, 52, 255};  // the backdrop's luma x 0.4

using ExampleRenderTextureShader = ExampleTest;

TEST_F(ExampleRenderTextureShader, TheShaderKeepsTheMiddleAndDarkensTheCornersOfAnyFrame) {
    for (const char* size : {"480x270", "256x144"}) {
        SCOPED_TRACE(size);
        const Picture picture = draw("render_texture_shader", {"--size", size, "--frames", "2"});
        ASSERT_FALSE(picture.image.empty());
        const int w = picture.width();
        const int h = picture.height();
        EXPECT_TRUE(looksLike(picture.at(w / 2, h * 3 / 10), kBackdrop, 4));
        EXPECT_TRUE(looksLike(picture.at(w / 2, h * 7 / 10), kBackdrop, 4));
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_TRUE(looksLike(picture.at(x, y), kCornerGrey, 4));
        }
        // u_screenSize is the frame's: the effect is centred on it.
        EXPECT_TRUE(looksLike(picture.at(0, h / 2), picture.at(w - 1, h / 2), 3));
        EXPECT_TRUE(looksLike(picture.at(w / 2, 0), picture.at(w / 2, h - 1), 3));
        EXPECT_LT(picture.at(0, h / 2).g, kBackdrop.g - 40);
    }
}

TEST_F(ExampleRenderTextureShader, TheTargetsPictureShowsUpright) {
    const Picture picture = draw("render_texture_shader", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    const ColourPatch dark = findColour(picture, kSmall.x(1160), 0, kSmall.x(1240), picture.height(), kBarDark, 25);
    const ColourPatch light = findColour(picture, kSmall.x(1160), 0, kSmall.x(1240), picture.height(), kBarLight, 25);
    ASSERT_GT(dark.count, 0);
    ASSERT_GT(light.count, 0);
    EXPECT_LT(dark.centreY, light.centreY);
}

// --- particles ---------------------------------------------------------------------------
// The coin (star) at (360, 460) bursts at frames 1, 49, ...: each burst is over within
// 0.6 s. The runner (a tinted square) bobs about (1040, 320..370) with its dust behind.

constexpr Color4B kParticleSky{150, 205, 235, 255};

// Pixels in the rectangle (design units) that are not the sky.
int notSky(const Picture& picture, float left, float bottom, float right, float top) {
    const int all = (kSmall.x(right) - kSmall.x(left)) * (kSmall.y(bottom) - kSmall.y(top));
    return all - findColour(picture, kSmall.x(left), kSmall.y(top), kSmall.x(right), kSmall.y(bottom),
                            kParticleSky, 4).count;
}

using ExampleParticles = ExampleTest;

TEST_F(ExampleParticles, TheCoinBurstSpreadsAroundTheCoinAndEnds) {
    const Picture bursting = draw("particles", {"--size", "480x270", "--frames", "10"});
    const Picture over = draw("particles", {"--size", "480x270", "--frames", "42"});
    ASSERT_FALSE(bursting.image.empty());
    ASSERT_FALSE(over.image.empty());
    // A band around the star, clear of it.
    const float bands[4][4] = {{150, 300, 280, 640}, {440, 300, 580, 640}, {280, 300, 440, 410}, {280, 530, 440, 640}};
    int during = 0;
    int after = 0;
    for (const auto& b : bands) {
        during += notSky(bursting, b[0], b[1], b[2], b[3]);
        after += notSky(over, b[0], b[1], b[2], b[3]);
    }
    EXPECT_GT(during, 40);
    EXPECT_EQ(after, 0);
}

TEST_F(ExampleParticles, TheDustTrailsBehindTheRunnerAndDrawsUnderIt) {
    const Picture picture = draw("particles", {"--size", "480x270", "--frames", "40"});
    ASSERT_FALSE(picture.image.empty());
    // Dust behind the runner's feet, none ahead of it.
    EXPECT_GT(notSky(picture, 880, 280, 990, 440), 40);
    EXPECT_EQ(notSky(picture, 1100, 280, 1300, 440), 0);
    // The dust's global z puts it under the runner (at frame 40 the square spans x 992..1087,
    // y 317..412): the bottom-left corner, where the dust is born, is as clean as the
    // bottom-right one.
    const int y = kSmall.y(328);
    EXPECT_TRUE(looksLike(picture.at(kSmall.x(1005), y), picture.at(kSmall.x(1075), y), 2));
}

// --- skinned_model ---------------------------------------------------------------------
// One character per animation the build made, in equal columns: run, idle_a and walk
// standing on the upper floor (hair above the red shirt above the blue trousers, so the
// head hangs on its joint and the body is drawn whole), the four falls on the lower one
// (some shirt and hair in every column).

constexpr Color4B kShirt{236, 91, 58, 255};
constexpr Color4B kTrousers{63, 111, 214, 255};
constexpr Color4B kHair{74, 44, 27, 255};

using ExampleSkinnedModel = ExampleTest;

TEST_F(ExampleSkinnedModel, EveryAnimationHasACharacterInItsColumn) {
    const Picture picture = draw("skinned_model", kSmallFrame);
    ASSERT_FALSE(picture.image.empty());
    auto present = [](std::initializer_list<const char*> names) {
        int count = 0;
        for (const char* name : names) {
            const auto file = std::filesystem::path(PEBBLE_RESOURCE_DIR) / "3d/human/animations" / (std::string(name) + ".c3b");
            if (std::filesystem::exists(file)) ++count;
        }
        return count;
    };
    const int rows[2] = {present({"run", "idle_a", "walk"}), present({"m_death_A", "m_death_B", "m_death_C", "m_death_D"})};
    ASSERT_EQ(rows[0], 3);
    const int half = picture.height() / 2;
    for (int row = 0; row < 2; ++row) {
        const int top = row * half;
        const int width = rows[row] > 0 ? picture.width() / rows[row] : picture.width();
        for (int c = 0; c < rows[row]; ++c) {
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(c));
            const int left = c * width;
            const ColourPatch shirt = findColour(picture, left, top, left + width, top + half, kShirt, 60);
            const ColourPatch trousers = findColour(picture, left, top, left + width, top + half, kTrousers, 60);
            const ColourPatch hair = findColour(picture, left, top, left + width, top + half, kHair, 30);
            EXPECT_GT(shirt.count, 20);
            EXPECT_GT(hair.count, 10);
            if (row == 1) continue;  // the falls lean and lie
            EXPECT_GT(trousers.count, 20);
            EXPECT_LT(hair.centreY, shirt.centreY);
            EXPECT_LT(shirt.centreY, trousers.centreY);
            EXPECT_NEAR(shirt.centreX, float(left + width / 2), float(width) / 4);
        }
    }
}

}  // namespace
}  // namespace engine::test
