// The host's command line: every option into its field, and a clear refusal of anything
// it does not understand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/Cli.h"

namespace {

using engine::host::CliResult;
using engine::host::FileAtFrame;
using engine::host::HostOptions;
using engine::host::parseCommandLine;

// The arguments come without the program's name. They are views, so their text must outlive the
// call, which the string literals in these tests do.
CliResult parse(std::vector<std::string_view> args) { return parseCommandLine(args); }

TEST(HostCli, DefaultsWithoutArguments) {
    const CliResult r = parse({});
    ASSERT_TRUE(r.ok()) << r.error;
    const HostOptions& o = r.options;
    EXPECT_FALSE(o.headless);
    // The size is asked through functions because its default depends on the mode: 1280 by 720 for
    // a window, 1920 by 1080 with --headless, as the next test checks.
    EXPECT_EQ(o.frameWidth(), 1280);
    EXPECT_EQ(o.frameHeight(), 720);
    EXPECT_EQ(o.dpi, 480);
    // No value means no frame limit at all, so the field has to be optional rather than hold a
    // default number.
    EXPECT_FALSE(o.frames.has_value());
    // This is the float nearest to 1/60, so it can be compared exactly.
    EXPECT_EQ(o.dt, 0.016666668f);
    EXPECT_EQ(o.start, engine::LaunchOptions::Start::Splash);
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.stats);
    EXPECT_TRUE(o.screenshots.empty());
}

TEST(HostCli, HeadlessDefaultsToFullHd) {
    const CliResult r = parse({"--headless"});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.options.frameWidth(), 1920);
    EXPECT_EQ(r.options.frameHeight(), 1080);
}

TEST(HostCli, EveryOptionReachesItsField) {
    // The list mixes both spellings: a value as the next argument, and a value after an equals
    // sign as in --sound-volume=0.25. It also takes two edges of the ranges, the largest 64-bit
    // seed and a volume of exactly 0.
    const CliResult r = parse({"--headless", "--size", "2400x1080", "--dpi", "320", "--frames", "90", "--dt",
                               "0.02", "--seed", "18446744073709551615", "--resources", "res", "--writable", "w",
                               "--start", "game", "--script", "s.txt", "--log", "l.txt", "--screenshot",
                               "a.png@5", "--screenshot=b@c.png@7", "--dump-tree", "t.json@1", "--autoplay",
                               "--debug-collisions", "--stats", "--audio-out", "run.wav", "--music-volume", "0",
                               "--sound-volume=0.25"});
    ASSERT_TRUE(r.ok()) << r.error;
    const HostOptions& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frameWidth(), 2400);
    EXPECT_EQ(o.frameHeight(), 1080);
    EXPECT_EQ(o.dpi, 320);
    EXPECT_EQ(o.frames, 90u);
    EXPECT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.seed, UINT64_MAX);
    EXPECT_EQ(o.resources, "res");
    EXPECT_EQ(o.writable, "w");
    EXPECT_EQ(o.start, engine::LaunchOptions::Start::Game);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.log, "l.txt");
    EXPECT_EQ(o.screenshots, (std::vector<FileAtFrame>{{"a.png", 5}, {"b@c.png", 7}}));
    EXPECT_EQ(o.dumpTrees, (std::vector<FileAtFrame>{{"t.json", 1}}));
    EXPECT_TRUE(o.autoplay);
    EXPECT_TRUE(o.debugCollisions);
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.audioOut, "run.wav");
    EXPECT_EQ(o.musicVolume, 0.0f);
    EXPECT_EQ(o.soundVolume, 0.25f);
}

TEST(HostCli, BadArgumentsAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string_view> args;
        const char* messagePart;
    };
    // Fragments with an option's name check which argument is blamed and what it needs; the short
    // ones starting with got check that the rejected value is quoted. The value nan has its own
    // cases because comparing it with a limit is false either way, so a check that only looks for
    // too small or too large would let it pass. The size cases cover a missing part, a zero, a
    // side that is too long and a third part.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"-x"}, "unknown option '-x'"},
        {{"levels.xml"}, "unexpected argument 'levels.xml'"},
        {{"--frames"}, "'--frames' needs a number of frames"},
        {{"--frames", "-3"}, "got '-3'"},
        {{"--frames", "ten"}, "got 'ten'"},
        {{"--size", "1920"}, "'--size' needs a size WxH"},
        {{"--size", "0x1080"}, "got '0x1080'"},
        {{"--size", "20000x100"}, "got '20000x100'"},
        {{"--size", "1920x1080x3"}, "got '1920x1080x3'"},
        {{"--dpi", "0"}, "'--dpi' needs a density"},
        {{"--dt", "0"}, "'--dt' needs a frame time"},
        {{"--dt", "nan"}, "got 'nan'"},
        {{"--dt", "2"}, "got '2'"},
        {{"--seed", "-1"}, "'--seed' needs an unsigned"},
        {{"--start", "menu"}, "'--start' needs 'splash', 'start' or 'game', got 'menu'"},
        {{"--screenshot", "shot.png"}, "'--screenshot' needs FILE@FRAME"},
        {{"--screenshot", "shot.png@0"}, "got 'shot.png@0'"},
        {{"--dump-tree", "@5"}, "got '@5'"},
        {{"--headless=yes"}, "'--headless' takes no value"},
        {{"--log", ""}, "'--log' needs a log file"},
        {{"--audio-out", ""}, "'--audio-out' needs a WAV file"},
        {{"--music-volume", "1.5"}, "'--music-volume' needs a volume from 0 to 1 (e.g. 0.5), got '1.5'"},
        {{"--music-volume", "-0.1"}, "got '-0.1'"},
        {{"--sound-volume", "loud"}, "'--sound-volume' needs a volume from 0 to 1 (e.g. 0.5), got 'loud'"},
        {{"--sound-volume", "nan"}, "got 'nan'"},
        {{"--sound-volume"}, "'--sound-volume' needs a volume"},
    };
    for (const Case& c : cases) {
        // The trace names the option, since failures of all cases are reported from the same
        // lines. Taking the front needs at least one argument in each case.
        SCOPED_TRACE(c.args.front());
        const CliResult r = parse(c.args);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.messagePart), std::string::npos) << r.error;
    }
}

TEST(HostCli, ALevelToPlayStartsInARunUnlessTheStartIsGiven) {
    const CliResult level = parse({"--level", "137"});
    ASSERT_TRUE(level.ok()) << level.error;
    EXPECT_EQ(level.options.level, 137);
    EXPECT_EQ(level.options.start, engine::LaunchOptions::Start::Game);
    const CliResult file = parse({"--level-file", "mine.xml"});
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(file.options.levelFile, "mine.xml");
    EXPECT_EQ(file.options.start, engine::LaunchOptions::Start::Game);
    // A start given outright wins over the one that --level implies, whichever stands first on the
    // command line, so both orders are tried.
    EXPECT_EQ(parse({"--start", "start", "--level", "3"}).options.start, engine::LaunchOptions::Start::StartPage);
    EXPECT_EQ(parse({"--level", "3", "--start", "splash"}).options.start, engine::LaunchOptions::Start::Splash);

    // Refused are a level of 0, one of 1000, a word, an empty file name, and the two options
    // together, as each would name a different first level. The first entry spells out its type so
    // that the type of the whole list can be deduced.
    for (const std::vector<std::string_view>& bad :
         {std::vector<std::string_view>{"--level", "0"}, {"--level", "1000"}, {"--level", "x"}, {"--level-file", ""},
          {"--level", "2", "--level-file", "mine.xml"}}) {
        EXPECT_FALSE(parse(bad).ok()) << bad.front() << " " << bad.back();
    }
}

TEST(HostCli, AnOptionGivenTwiceWarnsThatTheLastValueWins) {
    const CliResult r = parse({"--frames", "10", "--seed=3", "--frames", "20", "--screenshot", "a.png@1",
                               "--screenshot", "b.png@2", "--headless", "--headless"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.frames, 20u);
    // Exactly one warning is expected. --frames holds a single value, so 20 replaces 10 and that
    // is reported; a second --screenshot adds a file and a second --headless changes nothing, so
    // neither is.
    EXPECT_EQ(r.warnings, std::vector<std::string>{"'--frames' is given more than once: '20' wins over '10'"})
        << "outputs add up and a flag twice is still the flag";
    EXPECT_EQ(r.options.screenshots.size(), 2u);
    EXPECT_TRUE(parse({"--frames", "10"}).warnings.empty());
}

TEST(HostCli, HelpIsAFlagAndTheUsageNamesEveryOption) {
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"-h"}).options.help);
    const std::string usage = engine::host::usageText();
    // An option added to the parser has to be added to this list by hand, or its absence from the
    // usage goes unnoticed.
    for (const char* option : {"--headless", "--size", "--dpi", "--frames", "--dt", "--seed", "--resources",
                               "--writable", "--start", "--script", "--log", "--screenshot", "--dump-tree",
                               "--autoplay", "--debug-collisions", "--stats", "--level", "--level-file",
                               "--audio-out", "--music-volume", "--sound-volume"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
