/*
 * Checks the recipe parser and the synthesiser, from text to samples. The parser cases compare
 * pitches, error messages and note times; the synthesiser case renders one note both as a loop and
 * as a single sound and looks at the samples near the start and the end. The last test reads
 * recipe files from PEBBLE_SOUND_RECIPE_DIR, a macro that the build has to define as their
 * directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/sounds/SoundRecipe.h"
#include "tools/sounds/SoundSynth.h"

namespace {

TEST(SoundRecipe, PitchesByNameAndHz) {
    const struct {
        const char* text;
        double hz;
    } cases[] = {{"A4", 440.0}, {"A5", 880.0}, {"C4", 261.626}, {"C#4", 277.183}, {"Bb2", 116.541}, {"150", 150.0}};
    for (const auto& c : cases) {
        const auto pitch = sounds::parsePitch(c.text);
        ASSERT_TRUE(pitch) << c.text;
        EXPECT_NEAR(*pitch, c.hz, 0.01) << c.text;
    }
    // Being a number is not enough: 0.5 is refused while 150 above is taken. A name without its
    // octave, or with text after it, is refused too.
    for (const char* bad : {"", "H4", "A", "A10", "C#", "0.5", "A4x", "-"}) EXPECT_FALSE(sounds::parsePitch(bad)) << bad;
}

TEST(SoundRecipe, BadRecipesNameTheLineAndTheFault) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"length 1\nbogus 3\n", "2: unknown statement 'bogus'"},
        {"length 1\nnote nobody pitch=A4\n", "2: no instrument 'nobody'"},
        {"length 1\ninstrument a wave=organ\n", "2: wave is sine"},
        {"length 1\ninstrument a attack=-1\n", "2: attack needs a number"},
        {"length 1\ninstrument a colour=red\n", "2: unknown setting 'colour'"},
        {"length 1\ninstrument a\ninstrument a\n", "3: instrument 'a' is defined already"},
        {"length 1\ninstrument a\nnote a at=0 pitch=Q4\n", "3: 'Q4' is no pitch"},
        {"length 1\ninstrument a\nseq a step=1 A4 B4\n", "3: seq needs ':'"},
        {"length 500\n", "1: length needs"},
        {"instrument a\nnote a pitch=A4\n", "the recipe gives no length"},
        {"length 1\ninstrument a\n", "the recipe plays no note"},
    };
    for (const auto& c : cases) {
        const sounds::RecipeParse parsed = sounds::parseRecipe(c.text);
        EXPECT_FALSE(parsed.recipe) << c.text;
        // rfind from position 0 can match only at the start, so the cases give just the beginning
        // of each message. The last two have no line number, as what is absent belongs to no line.
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << c.text << " gave: " << parsed.error;
    }
}

// At 120 beats a minute a beat lasts 0.5 s, so at=1 means 0.5 s and step=0.5 means 0.25 s. A4
// falls at 0.5, the rest at 0.75 and the chord's two notes at 1.0; every=2 repeats them 1 s later,
// which makes six notes.
TEST(SoundRecipe, SequencesRepeatInBeatsAndSharpsAreNoComments) {
    const sounds::RecipeParse parsed = sounds::parseRecipe(
        "tempo 120  # two beats a second\nbars 1\ninstrument a\n"
        "seq a at=1 step=0.5 repeat=2 every=2 : A4 - F#4+A4\n");
    ASSERT_TRUE(parsed.recipe) << parsed.error;
    const sounds::Recipe& recipe = *parsed.recipe;
    EXPECT_DOUBLE_EQ(recipe.length, 2.0);
    ASSERT_EQ(recipe.notes.size(), 6u);
    const double starts[] = {0.5, 1.0, 1.0, 1.5, 2.0, 2.0};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(recipe.notes[i].start, starts[i]) << i;
    EXPECT_DOUBLE_EQ(recipe.notes[0].duration, 0.25);
    EXPECT_NEAR(recipe.notes[1].frequency, 369.994, 0.01);
}

// A loop's last note rings on past the end into the start, so that the end flows into
// the start without a jump; a sound that is no loop is cut there and fades to silence.
TEST(SoundSynth, LoopsWrapTheirTailsAndOneShotsEndInSilence) {
    // The note starts at 0.9 s and rings until 0.9 + 0.5 + 0.3 = 1.7 s, so 0.7 s of it lies past
    // the end.
    const char* body =
        "length 1\npeak 0.5\ninstrument a wave=sine attack=0 decay=0 sustain=1 release=0.3\n"
        "note a at=0.9 dur=0.5 pitch=100\n";
    const auto loop = sounds::parseRecipe(std::string("loop\n") + body);
    const auto once = sounds::parseRecipe(body);
    ASSERT_TRUE(loop.recipe && once.recipe);
    const std::vector<int16_t> looped = sounds::synthesise(*loop.recipe);
    const std::vector<int16_t> single = sounds::synthesise(*once.recipe);
    ASSERT_EQ(looped.size(), 44100u);
    ASSERT_EQ(single.size(), 44100u);
    EXPECT_NE(looped[1000], 0);  // the tail, wrapped round
    EXPECT_EQ(single[1000], 0);
    EXPECT_EQ(single.back(), 0);
    // The step from the last sample to the first is no larger than a sine of 100 Hz takes.
    const int maxStep = static_cast<int>(0.5 * 32767 * 2 * 3.1416 * 100 / 44100) + 2;
    // maxStep comes to 233 + 2 = 235, the 2 leaving room for rounding.
    EXPECT_LE(std::abs(looped.front() - looped.back()), maxStep);
    const auto peak = [](const std::vector<int16_t>& s) {
        int most = 0;
        for (const int16_t v : s) most = std::max(most, std::abs(static_cast<int>(v)));
        return most;
    };
    EXPECT_NEAR(peak(looped), 0.5 * 32767, 2);
}

// Every recipe the game ships reads cleanly.
TEST(SoundRecipe, TheShippedRecipesParse) {
    // Counted so that an empty directory fails the test instead of passing with nothing read.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PEBBLE_SOUND_RECIPE_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const sounds::RecipeParse parsed = sounds::parseRecipe(text.str());
        // EXPECT rather than ASSERT, so that one bad recipe does not hide the next.
        EXPECT_TRUE(parsed.recipe) << entry.path() << ": " << parsed.error;
        ++count;
    }
    EXPECT_GE(count, 9);
}

}  // namespace
