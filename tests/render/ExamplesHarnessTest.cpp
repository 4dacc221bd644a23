// The frame every example runs in: the PNG has the size asked for, and bad command
// lines, a missing resource root, an unwritable PNG and a window without a display end
// with a message and an exit code instead of a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/ExampleProgram.h"

namespace engine::test {
namespace {

using ExampleHarness = ExampleTest;

// One landscape and one portrait size, so a program that swapped width and height or ignored
// --size would fail at least one case. draw() numbers its files (texture_wrap-1.png, then -2.png),
// so the second case can't read the first one's picture.
TEST_F(ExampleHarness, ThePngHasTheFrameSizeAskedFor) {
    struct Case {
        const char* size;
        int width, height;
    };
    for (const Case& c : {Case{"480x270", 480, 270}, Case{"200x300", 200, 300}}) {
        SCOPED_TRACE(c.size);
        const Picture picture = draw("texture_wrap", {"--size", c.size});
        EXPECT_EQ(picture.width(), c.width);
        EXPECT_EQ(picture.height(), c.height);
    }
}

// Uses run() and not draw(), because draw() itself expects exit code 0 and adds its own --output.
TEST_F(ExampleHarness, BadCommandLinesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each row breaks one rule: a count of zero, a number with trailing text, a size with no
    // height, a zero width, a width that is too large, an unknown option, and an option whose
    // value is missing because it comes last.
    const Case cases[] = {
        {{"--output", "never.png", "--frames", "0"}, "--frames wants a whole number"},
        {{"--output", "never.png", "--frames", "3x"}, "--frames wants a whole number"},
        {{"--output", "never.png", "--size", "640"}, "--size wants WxH"},
        {{"--output", "never.png", "--size", "0x10"}, "--size wants WxH"},
        {{"--output", "never.png", "--size", "9000x10"}, "--size wants WxH"},
        {{"--output", "never.png", "--fast"}, "unknown argument --fast"},
        {{"--frames", "2", "--output"}, "--output needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun result = run("texture_wrap", c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
        // The relative name resolves here because runProgram starts the child in this directory.
        // The cases share it, so a file left by one would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(directory / "never.png"));
    }
}

TEST_F(ExampleHarness, HelpDescribesTheExampleAndItsOptions) {
    const ProgramRun result = run("draw_node", {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* text : {"example-draw_node: ", "--output FILE.png", "--frames N", "--size WxH", "--resources DIR"}) {
        EXPECT_NE(result.output.find(text), std::string::npos) << text << " in " << result.output;
    }
}

// The command line is well formed, so the exit code is 1, not the 2 of a refused one.
TEST_F(ExampleHarness, AMissingResourceRootGivesNoPicture) {
    const ProgramRun result = run("sprite_sheet", {"--output", "shot.png", "--resources", (directory / "none").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("the scene could not be built"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(directory / "shot.png"));
}

// Nothing creates missing-folder in the fresh temporary directory, so the path can't be opened for
// writing.
TEST_F(ExampleHarness, APngThatCannotBeWrittenFails) {
    const ProgramRun result = run("texture_wrap", {"--output", "missing-folder/shot.png", "--size", "64x36"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("no PNG"), std::string::npos) << result.output;
}

// Both display variables are removed from the child's environment, so the result is the same when
// the tests run inside a desktop session.
TEST_F(ExampleHarness, WithoutOutputAndWithoutADisplayNothingRuns) {
    // SDL's offscreen driver stands for "no display": a window on it would show nothing.
    const ProgramRun result = run("texture_wrap", {"--frames", "1"},
                                  {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", std::nullopt},
                                   {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("no display"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("--output FILE.png"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace engine::test
