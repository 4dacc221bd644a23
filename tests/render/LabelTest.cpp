// TrueType labels drawn headless: glyph placement and size, outline, shadow, the atlas
// that every size of a font shares, as it grows, and fonts that cannot be used.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Label.h"
#include "render/SceneGl.h"

namespace engine::test {
namespace {

// These tests build TrueType labels from one font, draw them into a small frame and judge the
// pixels read back, or compare sizes, glyph rectangles, build counts and log lines directly.
// Labels take their glyphs from a FontAtlas acquired for a file, size and outline; several of
// those stand over one GlyphAtlas, whose pages hold the pixels. That sharing lets labels of
// different sizes batch, and it lasts only while something holds the font, so tests that compare
// atlases keep references to them.
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

class LabelTest : public SceneGlTest {
protected:
    // A label placed by its bottom-left corner at (x, y) in frame pixels.
    Label* makeLabel(std::string_view text, float size, float x = 4, float y = 4) {
        Label* label = Label::createWithTTF(text, kFontFile, size);
        // A font or size that cannot be used gives null, which is passed on so that the caller's
        // ASSERT_NE stops the test.
        if (label) {
            // Labels are anchored at their centre by default; without this, half of the text would
            // fall left of and below (x, y), and out of the frame for small values.
            label->setAnchorPoint(Vec2(0, 0));
            label->setPosition(x, y);
        }
        return label;
    }
};

TEST_F(LabelTest, DrawsItsGlyphsInsideItsContentSize) {
    Label* label = makeLabel("HH", 40);
    ASSERT_NE(label, nullptr);
    const Size size = label->getContentSize();
    drawFrame(label);

    const InkBox ink = inkBox();
    ASSERT_FALSE(ink.empty());
    // Frame rows run from the top; the label's box spans y 4..4+h from the bottom.
    EXPECT_GE(ink.left, 4);
    EXPECT_LE(ink.right, 4 + int(size.width));
    // The extra 1 makes up for int() cutting the fraction: a height of 45.6 counts as 45, yet its
    // ink may start in the 46th row above the baseline of the box.
    EXPECT_GE(ink.top, frameHeight - 4 - int(size.height) - 1);
    EXPECT_LE(ink.bottom, frameHeight - 4);
    // A capital H of 40 points stands roughly 25-32 pixels tall.
    EXPECT_GT(ink.height(), 22);
    EXPECT_LT(ink.height(), 34);

    // The same glyph twice: the ink of the left half mirrors that of the right half.
    const std::vector<Color4B> pixels = frame();
    // Sums the red channel over the columns from `from` up to but not including `to`. White text
    // on black makes red a measure of coverage, so antialiased edges count in part.
    auto inkIn = [&](int from, int to) {
        int total = 0;
        for (int y = ink.top; y <= ink.bottom; ++y) {
            for (int x = from; x < to; ++x) total += pixels[std::size_t(y) * frameWidth + x].r;
        }
        return total;
    };
    // ink.right is the last inked column, hence the + 1. Ink from 6 to 45 gives a middle of 26:
    // columns 6-25 and 26-45, 20 on each side.
    const int middle = (ink.left + ink.right + 1) / 2;
    const int left = inkIn(ink.left, middle);
    const int right = inkIn(middle, ink.right + 1);
    EXPECT_NEAR(double(left) / right, 1.0, 0.05);
}

TEST_F(LabelTest, NaturalSizeFollowsTextSizeLinesAndOutline) {
    Ref<Label> one(Label::createWithTTF("Run", kFontFile, 30));
    Ref<Label> twice(Label::createWithTTF("Run", kFontFile, 60));
    Ref<Label> twoLines(Label::createWithTTF("Run\nRun", kFontFile, 30));
    Ref<Label> longer(Label::createWithTTF("RunRun", kFontFile, 30));
    Ref<Label> empty(Label::createWithTTF("", kFontFile, 30));
    ASSERT_TRUE(one && twice && twoLines && longer && empty);

    const Size base = one->getContentSize();
    EXPECT_GT(base.width, 30.0f);
    EXPECT_GT(base.height, 30.0f);  // a line is taller than the em
    EXPECT_LT(base.height, 50.0f);
    EXPECT_NEAR(twice->getContentSize().height, base.height * 2, 1.5f);
    EXPECT_NEAR(twice->getContentSize().width, base.width * 2, 2.0f);
    // The second line adds exactly one line height, with no extra gap, while the width stays that
    // of a single line.
    EXPECT_NEAR(twoLines->getContentSize().height, base.height * 2, 0.01f);
    EXPECT_NEAR(twoLines->getContentSize().width, base.width, 0.01f);
    // The tolerance leaves room for the spacing between the "n" and the second "R", a pair that
    // "Run" alone does not have.
    EXPECT_NEAR(longer->getContentSize().width, base.width * 2, 1.0f);
    // Empty text still gives a label, but one without even a line's height.
    EXPECT_EQ(empty->getContentSize(), Size());

    one->enableOutline(kBlack, 3);
    // An outline of 3 widens the box on both sides, so each dimension grows by 2 × 3 = 6.
    EXPECT_NEAR(one->getContentSize().width, base.width + 6, 0.01f);
    EXPECT_NEAR(one->getContentSize().height, base.height + 6, 0.01f);
    // Width 0 takes the outline away; the exact comparison shows that no padding stays behind.
    one->enableOutline(kBlack, 0);
    EXPECT_EQ(one->getContentSize(), base);

    one->setString("RunRun");
    // The size is right straight after setString, with no frame drawn in between.
    EXPECT_EQ(one->getContentSize(), longer->getContentSize());
}

TEST_F(LabelTest, SizesAreInPointsWhateverTheContentScale) {
    Ref<Label> full(Label::createWithTTF("Go", kFontFile, 30));
    // The first label was measured before this change and the second is measured after it, so
    // comparing them shows whether the factor leaks into sizes given in points.
    setContentScaleFactor(2.0f / 3.0f);
    Ref<Label> scaled(Label::createWithTTF("Go", kFontFile, 30));
    ASSERT_TRUE(full && scaled);
    EXPECT_NEAR(scaled->getContentSize().width, full->getContentSize().width, 1.0f);
    EXPECT_NEAR(scaled->getContentSize().height, full->getContentSize().height, 1.0f);
}

TEST_F(LabelTest, OutlineSurroundsTheGlyphsInItsColour) {
    // Starting at x 20 leaves black columns to the left of the outline, which the expected run of
    // colours begins with.
    Label* label = makeLabel("I", 40, 20, 4);
    ASSERT_NE(label, nullptr);
    label->enableOutline({255, 0, 0, 255}, 4);
    drawFrame(label);

    // Walk the middle row of the stem from the left: black, red outline, white glyph,
    // red outline, black.
    const InkBox ink = inkBox();
    ASSERT_FALSE(ink.empty());
    const int row = (ink.top + ink.bottom) / 2;
    std::vector<char> runs;
    for (int x = 0; x < frameWidth; ++x) {
        const Color4B c = pixel(x, row);
        // Red separates black from the rest, then green separates white from the outline: (255, 0,
        // 0) is 'r', (255, 255, 255) is 'w', and a blend such as (255, 120, 120) is '~'.
        const char kind = c.r < 40 ? 'k' : (c.g > 200 ? 'w' : (c.g < 40 ? 'r' : '~'));
        if (kind == '~') continue;  // antialiased edge
        // Only a change of colour adds a letter, so the result does not depend on how wide the
        // stem or the outline is.
        if (runs.empty() || runs.back() != kind) runs.push_back(kind);
    }
    EXPECT_EQ(std::string(runs.begin(), runs.end()), "krwrk");
}

TEST_F(LabelTest, ShadowIsTheGlyphShapeOffsetUnderTheText) {
    // Placed 12 up from the bottom so that a shadow 6 pixels lower still fits in the frame.
    Label* label = makeLabel("I", 40, 20, 12);
    ASSERT_NE(label, nullptr);
    drawFrame(label);
    const InkBox plain = inkBox();
    ASSERT_FALSE(plain.empty());

    // Offsets are in node space, where y points up: -6 moves the shadow down, which means higher
    // row numbers in the frame.
    label->enableShadow({0, 0, 255, 255}, Size(6, -6));
    drawFrame(label);
    const InkBox shadowed = inkBox();
    // The shadow reaches 6 pixels right and 6 pixels down (rows from the top).
    EXPECT_EQ(shadowed.left, plain.left);
    EXPECT_EQ(shadowed.right, plain.right + 6);
    EXPECT_EQ(shadowed.bottom, plain.bottom + 6);
    // The text stays on top; the shadow shows beyond it.
    const int centre = (plain.left + plain.right) / 2;
    EXPECT_TRUE(colourNear(pixel(centre, (plain.top + plain.bottom) / 2), kWhite, 8));
    // The shadow's stem is centred at centre + 6, and 3 rows past the text's bottom lies within
    // the 6 rows that only the shadow reaches.
    EXPECT_TRUE(colourNear(pixel(centre + 6, plain.bottom + 3), {0, 0, 255, 255}, 8));

    label->disableShadow();
    drawFrame(label);
    // With the shadow gone the right edge moves back by its 6 pixels.
    EXPECT_EQ(inkBox().right, plain.right);
}

TEST_F(LabelTest, TextColourAndNodeColourAndOpacityCombine) {
    Label* label = makeLabel("I", 40, 20, 4);
    ASSERT_NE(label, nullptr);
    // Traced per channel: red 255 × 1 × 128/255 = 128, green 255 × 128/255 × 128/255 ≈ 64, and
    // blue stays 0 because the text colour has none.
    label->setTextColor({255, 255, 0, 255});
    label->setColor(Color3B(255, 128, 255));
    label->setOpacity(128);
    drawFrame(label);
    const InkBox ink = inkBox(20);
    ASSERT_FALSE(ink.empty());
    // Over black: yellow × (1, 0.5, 1) at half opacity.
    EXPECT_TRUE(colourNear(pixel((ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2), {128, 64, 0, 255}, 3));
}

TEST_F(LabelTest, LabelsOfOneFontAndSizeDrawInOneCall) {
    Ref<Node> parent(Node::create());
    for (int i = 0; i < 3; ++i) {
        Label* label = makeLabel("A1", 20, 4 + 40 * i, 10);
        ASSERT_NE(label, nullptr);
        // Outline and shadow add passes to every label. The single draw call expected below means
        // that those passes batch with the text, and the labels with one another.
        label->enableOutline(kBlack, 2);
        label->enableShadow(kBlack, Size(0, -1));
        parent->addChild(label);
    }
    drawFrame(parent.get());
    EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);
}

TEST_F(LabelTest, LabelsOfOneFontDrawInOneCallWhateverTheirSize) {
    Ref<Node> parent(Node::create());
    const float sizes[] = {14, 22, 34};
    for (int i = 0; i < 3; ++i) {
        Label* label = makeLabel("Go", sizes[i], 4 + 40 * i, 10);
        ASSERT_NE(label, nullptr);
        // Only the middle label is outlined, so a batch that broke between plain and outlined text
        // would show up as more than one call.
        if (i == 1) label->enableOutline(kBlack, 2);
        parent->addChild(label);
    }
    drawFrame(parent.get());
    EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);

    Ref<FontAtlas> small = FontAtlas::acquire(kFontFile, 30, 0);
    Ref<FontAtlas> large = FontAtlas::acquire(kFontFile, 60, 4);
    ASSERT_TRUE(small && large);
    // Size and outline select separate FontAtlas objects, yet both must refer to the same
    // GlyphAtlas.
    EXPECT_NE(small.get(), large.get());
    EXPECT_EQ(&small->getGlyphAtlas(), &large->getGlyphAtlas());
    std::vector<FontAtlas::Placement> placements;
    small->shapeLine("A", placements);
    // The glyph index found by shaping at size 30 names the same letter at size 60, so one shaping
    // serves both lookups.
    const FontAtlas::Glyph* a30 = small->getGlyph(placements[0].glyphIndex);
    const FontAtlas::Glyph* a60 = large->getGlyph(placements[0].glyphIndex);
    ASSERT_TRUE(a30 && a60);
    // Being on one page is what allows a single texture, and so a single draw call.
    EXPECT_EQ(a30->page, a60->page);
    // Twice the size should give about twice the height. The bound of 3/2 leaves room for rounding
    // and padding: a 20 pixel glyph needs more than 30 here.
    EXPECT_GT(a60->height, a30->height * 3 / 2);
}

TEST_F(LabelTest, GlyphsOfEverySizeAndOutlineShareTheAtlasWithoutOverlapping) {
    std::string printable;
    // Codes 33 to 126 are the 94 visible ASCII characters. The space is left out because it has no
    // ink and would fail the width check below.
    for (char c = 33; c < 127; ++c) printable += c;
    struct Placed {
        int size;
        // A copy of the rectangle, so the later comparison does not rest on pointers into an atlas
        // that is still being filled.
        FontAtlas::Glyph glyph;
    };
    std::vector<Placed> placed;
    std::vector<Ref<FontAtlas>> atlases;
    // Size 40 appears with and without an outline, so the two forms of one glyph must also get
    // places of their own.
    for (const auto& [size, outline] : {std::pair{12, 0}, {40, 0}, {40, 3}, {90, 0}, {160, 0}}) {
        Ref<FontAtlas> atlas = FontAtlas::acquire(kFontFile, size, outline);
        ASSERT_TRUE(atlas);
        std::vector<FontAtlas::Placement> placements;
        atlas->shapeLine(printable, placements);
        for (const FontAtlas::Placement& p : placements) {
            const FontAtlas::Glyph* g = outline > 0 ? atlas->getOutlineGlyph(p.glyphIndex) : atlas->getGlyph(p.glyphIndex);
            ASSERT_NE(g, nullptr) << size;
            placed.push_back({size, *g});
        }
        // Holding every size until the end keeps the shared atlas alive and all its glyphs in
        // place together for the comparison.
        atlases.push_back(atlas);
    }
    const GlyphAtlas& shared = atlases.front()->getGlyphAtlas();
    for (const Ref<FontAtlas>& atlas : atlases) EXPECT_EQ(&atlas->getGlyphAtlas(), &shared);

    // Every glyph inside its page with ink of its own, and no two glyphs touching.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const FontAtlas::Glyph& g = placed[i].glyph;
        ASSERT_GT(g.width, 0);
        // These bounds are assertions rather than expectations because the loop below uses them to
        // index the page's pixels.
        ASSERT_LT(g.page, shared.getPageCount());
        ASSERT_LE(g.x + g.width, shared.getPageWidth(g.page));
        ASSERT_LE(g.y + g.height, shared.getPageHeight(g.page));
        const std::vector<uint8_t>& pixels = shared.getPageTexture(g.page)->getImage().pixels;
        int ink = 0;
        for (int y = g.y; y < g.y + g.height; ++y) {
            // Pages hold one byte per pixel, row after row, so the page's width is the step from
            // one row to the next.
            for (int x = g.x; x < g.x + g.width; ++x) ink += pixels[std::size_t(y) * shared.getPageWidth(g.page) + x] > 0;
        }
        EXPECT_GT(ink, 0) << "glyph " << i << " at " << placed[i].size;
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const FontAtlas::Glyph& o = placed[j].glyph;
            if (o.page != g.page) continue;
            // The strict comparison demands a free row or column between neighbours: a glyph at x
            // 0 with width 10 needs the next one at 11 or later, leaving column 10 empty.
            // Filtering at an edge then does not pick up the neighbour.
            const bool apart = g.x + g.width < o.x || o.x + o.width < g.x || g.y + g.height < o.y ||
                               o.y + o.height < g.y;
            ASSERT_TRUE(apart) << "glyph " << i << " at " << placed[i].size << " and " << j << " at "
                               << placed[j].size;
        }
    }
}

TEST_F(LabelTest, ASizeThatComesBackFindsItsGlyphsWhereTheyWere) {
    // A label of another size keeps the font's atlas alive while the large one comes
    // and goes, as the game's messages do; the atlas must not fill up with copies.
    Ref<Label> keeper(Label::createWithTTF("Hold", kFontFile, 20));
    ASSERT_TRUE(keeper);
    const GlyphAtlas* shared = nullptr;
    FontAtlas::Glyph first;
    std::vector<FontAtlas::Placement> placements;
    for (int round = 0; round < 3; ++round) {
        AutoreleasePool::getInstance().drain();  // the last round's large size is gone
        Ref<Label> message(Label::createWithTTF("SWIPE UP", kFontFile, 160));
        ASSERT_TRUE(message);
        drawFrame(message.get());
        // Same file, size and outline as the message, so this looks up the glyphs that the label
        // has just drawn with.
        Ref<FontAtlas> atlas = FontAtlas::acquire(kFontFile, 160, 0);
        atlas->shapeLine("W", placements);
        const FontAtlas::Glyph* w = atlas->getGlyph(placements[0].glyphIndex);
        ASSERT_NE(w, nullptr);
        if (round == 0) {
            shared = &atlas->getGlyphAtlas();
            first = *w;
        } else {
            // Comparing addresses means something only because the keeper holds the atlas through
            // all rounds; a freed one could be replaced by another at the same address.
            EXPECT_EQ(&atlas->getGlyphAtlas(), shared);
            EXPECT_EQ(w->x, first.x);
            EXPECT_EQ(w->y, first.y);
            EXPECT_EQ(w->page, first.page);
        }
        // Copies of the large glyphs piling up round after round would in time need a second page.
        EXPECT_EQ(shared->getPageCount(), 1);
    }
}

TEST_F(LabelTest, AGrowingAtlasKeepsEarlierLabelsRight) {
    Label* first = makeLabel("W", 60, 10, 4);
    ASSERT_NE(first, nullptr);
    // This first draw fixes how the label looks while the atlas is still small.
    drawFrame(first);
    const std::vector<Color4B> before = frame();

    // Every printable character at this size overflows the first atlas page.
    std::string all;
    for (char c = 33; c < 127; ++c) all += c;
    Ref<Label> many(Label::createWithTTF(all, kFontFile, 60));
    ASSERT_TRUE(many);
    drawFrame(first);
    // Exact equality over the whole frame: if growth moved the glyph or changed the page's size
    // without the label following, its texture coordinates would pick other pixels.
    EXPECT_EQ(frame(), before);
}

TEST_F(LabelTest, AFileThatIsNotAFontGivesNoLabelAndOneLogLine) {
    writeFile("fonts/broken.ttf", "this is not a font");
    LogCapture log;
    EXPECT_EQ(Label::createWithTTF("x", "fonts/broken.ttf", 20), nullptr);
    EXPECT_EQ(Label::createWithTTF("y", "fonts/broken.ttf", 30), nullptr);
    // Two attempts at two sizes leave one line, so the failure is remembered for the file and not
    // for each size.
    EXPECT_EQ(log.count("fonts/broken.ttf"), 1);

    EXPECT_EQ(Label::createWithTTF("x", "fonts/missing.ttf", 20), nullptr);
    EXPECT_EQ(log.count("fonts/missing.ttf"), 1);
    // Size 0 is refused even though the font itself is good.
    EXPECT_EQ(Label::createWithTTF("x", kFontFile, 0), nullptr);
}

TEST_F(LabelTest, ATruncatedFontIsReportedOnceNamingTheFile) {
    // Its tables are whole but the glyph outlines stop short: the face opens, the glyphs
    // do not load.
    std::ifstream in(root / kFontFile, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also catches a font that could not be read: the string would be empty, and the cut file
    // would then fail to open at all instead of failing at its glyphs.
    ASSERT_GT(whole.size(), 10000u);
    writeFile("fonts/cut.ttf", whole.substr(0, whole.size() * 6 / 10));

    LogCapture log;
    Ref<Label> first(Label::createWithTTF("Hello", "fonts/cut.ttf", 20));
    Ref<Label> second(Label::createWithTTF("World", "fonts/cut.ttf", 30));
    ASSERT_TRUE(first && second) << "the face itself opens";
    drawFrame(first.get());
    drawFrame(second.get());
    // Two labels, two sizes and several unloadable letters still add up to a single line.
    EXPECT_EQ(log.count("cut.ttf"), 1);
    // Reads the latest frame, the one with the second label.
    EXPECT_TRUE(inkBox().empty()) << "nothing of the missing glyphs is drawn";
}

TEST_F(LabelTest, GeometryIsBuiltAgainOnlyWhenTextFontEffectsOrColoursChange) {
    Ref<Node> parent(Node::create());
    Label* label = makeLabel("Hi", 30);
    ASSERT_NE(label, nullptr);
    parent->addChild(label);
    drawFrame(parent.get());
    // The counter is shared by all labels and runs on between tests, so only differences from this
    // value are compared.
    const uint64_t built = Label::geometryBuildCount();
    const InkBox before = inkBox();
    ASSERT_FALSE(before.empty());

    drawFrame(parent.get());
    parent->setPosition(10, 0);  // moved: transformed again, not rebuilt
    drawFrame(parent.get());
    EXPECT_EQ(Label::geometryBuildCount(), built);
    const InkBox moved = inkBox();
    EXPECT_EQ(moved.left, before.left + 10);
    EXPECT_EQ(moved.width(), before.width());

    label->setString("Hi");  // the same text
    drawFrame(parent.get());
    EXPECT_EQ(Label::geometryBuildCount(), built);

    label->setString("Hid");
    drawFrame(parent.get());
    // One change followed by one frame costs exactly one build; the expectations below keep adding
    // to the same starting value.
    EXPECT_EQ(Label::geometryBuildCount(), built + 1);
    // Both frames have the parent at x 10, so the added letter alone accounts for the difference
    // in width.
    EXPECT_GT(inkBox().width(), moved.width());

    label->setOpacity(128);
    drawFrame(parent.get());
    // Opacity counts as a colour change, so it costs a build, unlike moving the parent.
    EXPECT_EQ(Label::geometryBuildCount(), built + 2);
    label->enableShadow(kWhite, Size(2, -2));
    drawFrame(parent.get());
    EXPECT_EQ(Label::geometryBuildCount(), built + 3);
}

TEST_F(LabelTest, InvalidUtf8IsDrawnNotRefused) {
    // The bytes FF and FE never occur in UTF-8. The literal is split because a hex escape takes in
    // every hex digit that follows, and "\xfeB" would be read as one number.
    Label* label = makeLabel("A\xff\xfe" "B", 30);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 30.0f);
    drawFrame(label);
    EXPECT_FALSE(inkBox().empty());
}

TEST_F(LabelTest, DescribesTextFontAndSizeAndCentresItsAnchor) {
    // The quotes in the text are there to exercise the escaping in the description.
    Ref<Label> label(Label::createWithTTF("LEVEL \"1\"", kFontFile, 90));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getTypeName(), "Label");
    std::vector<std::pair<std::string, std::string>> fields;
    label->describe(fields);
    using Field = std::pair<std::string, std::string>;
    // Strings are described in quotes with inner quotes escaped, while the size appears as a bare
    // number. Searching the list leaves the order of the fields free.
    EXPECT_NE(std::find(fields.begin(), fields.end(), Field{"text", "\"LEVEL \\\"1\\\"\""}), fields.end());
    EXPECT_NE(std::find(fields.begin(), fields.end(), Field{"font", "\"fonts/LilitaOne.ttf\""}), fields.end());
    EXPECT_NE(std::find(fields.begin(), fields.end(), Field{"fontSize", "90"}), fields.end());
}

}  // namespace
}  // namespace engine::test
