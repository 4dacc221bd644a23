// Recording a run's input: the lines it writes read back as the same script, numbers
// come back as the same floats, frame times only when they change, and a file that
// cannot be written is reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/host/InputRecorder.h"
#include "engine/host/InputScript.h"
#include "engine/host/NumberText.h"
#include "support/ReadFile.h"

namespace {

using engine::test::readFile;

namespace fs = std::filesystem;
using engine::KeyCode;
using engine::Vec2;
using engine::host::InputRecorder;
using engine::host::ScriptCommand;
using engine::host::TouchPhase;

TEST(InputRecorder, NumbersReadBackAsTheSameFloats) {
    // The values sit where decimal text tends to lose a float: nextafter gives the float one step
    // above 540, which too few digits would turn back into 540, while the last entry is the
    // smallest positive float and 3.4028235e38 the largest.
    const float values[] = {0.0f,         -0.0f,     960.0f,      1.0f / 60.0f,  1.0f / 3.0f * 1080.0f,
                            -20.000002f,  1e-30f,    3.4028235e38f, 0.1f,        std::nextafter(540.0f, 600.0f),
                            std::numeric_limits<float>::denorm_min()};
    for (const float value : values) {
        const std::string text = InputRecorder::number(value);
        SCOPED_TRACE(text);
        const auto back = engine::host::parseFinite(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(static_cast<float>(*back), value);
        // -0.0f == 0.0f is true, so the comparison above would accept a lost minus sign; the sign
        // bit has to be compared separately.
        EXPECT_EQ(std::signbit(static_cast<float>(*back)), std::signbit(value));
    }
    EXPECT_EQ(InputRecorder::number(960.0f), "960");
}

TEST(InputRecorder, WritesAScriptThatReadsBackToWhatWasRecorded) {
    // The process id keeps test processes running at the same time from writing to one file.
    const fs::path path = fs::temp_directory_path() / ("pebble-recorder-" + std::to_string(::getpid()) + ".script");
    std::string error;
    auto recorder = InputRecorder::open(path.string(), &error);
    ASSERT_TRUE(recorder) << error;
    recorder->comment("a run");
    recorder->frameTime(1, 1.0f / 60.0f);
    recorder->touch(1, TouchPhase::Began, 0, Vec2(100.25f, 1.0f / 3.0f));
    recorder->frameTime(2, 1.0f / 60.0f);  // unchanged: not written again
    recorder->touch(2, TouchPhase::Moved, 0, Vec2(-5.0f, 7.0f));
    recorder->key(2, KeyCode::Back, true);
    recorder->lifecycle(3, true);
    recorder->frameTime(4, 0.25f);
    recorder->lifecycle(4, false);
    recorder->touch(4, TouchPhase::Ended, 0, Vec2(-5.0f, 7.0f));
    recorder->touch(4, TouchPhase::Cancelled, 12, Vec2(0.0f, 0.0f));
    recorder->key(5, KeyCode::ArrowDown, false);
    recorder->resize(6, 844, 390);
    recorder->endFrame();
    // finish() returns the error text, empty on success, and must come before the file is read
    // back so that the recorded lines are in it.
    EXPECT_EQ(recorder->finish(), "");

    const std::string text = readFile(path);
    // Removed before the checks, so a failing assertion further down leaves no file behind.
    fs::remove(path);
    // rfind with position 0 matches only at the start, so this is a prefix check. The long
    // decimals are the floats' digits after widening to double: 1.0f / 60.0f is
    // 0.01666666753590107.
    EXPECT_EQ(text.rfind("# a run\n1 dt 0.01666666753590107\n1 touch begin 0 100.25 0.3333333432674408\n", 0), 0u)
        << text;
    const auto parsed = engine::host::parseInputScript(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const auto& c = parsed.commands;
    // Twelve calls after the comment, less the repeated frame time of frame 2, leave 11 commands.
    // ASSERT stops here on a mismatch, before the indexing below could run past the end.
    ASSERT_EQ(c.size(), 11u);
    using Kind = ScriptCommand::Kind;
    EXPECT_EQ(c[0].kind, Kind::FrameTime);
    EXPECT_EQ(c[0].seconds, 1.0f / 60.0f);
    EXPECT_EQ(c[1].point, Vec2(100.25f, 1.0f / 3.0f));
    EXPECT_EQ(c[2].phase, TouchPhase::Moved);
    EXPECT_EQ(c[3].kind, Kind::Key);
    EXPECT_TRUE(c[3].pressed);
    // lifecycle(3, true) reads back as background, and the false of frame 4 as foreground.
    EXPECT_EQ(c[4].kind, Kind::Background);
    EXPECT_EQ(c[5].seconds, 0.25f);
    EXPECT_EQ(c[6].kind, Kind::Foreground);
    EXPECT_EQ(c[7].phase, TouchPhase::Ended);
    EXPECT_EQ(c[8].phase, TouchPhase::Cancelled);
    EXPECT_EQ(c[8].touchId, 12);
    EXPECT_EQ(c[9].key, KeyCode::ArrowDown);
    EXPECT_FALSE(c[9].pressed);
    EXPECT_EQ(c[10].kind, Kind::Resize);
    EXPECT_EQ(c[10].width, 844);
    EXPECT_EQ(c[10].height, 390);
}

TEST(InputRecorder, AFileThatCannotBeWrittenIsReported) {
    std::string error;
    EXPECT_FALSE(InputRecorder::open("/no-such-dir/x.script", &error));
    EXPECT_EQ(error, "No such file or directory");

    // On Linux /dev/full opens normally but fails writes with ENOSPC, so open() succeeds and the
    // failure has to be kept until finish() reports it.
    auto full = InputRecorder::open("/dev/full", &error);
    ASSERT_TRUE(full) << error;
    full->touch(1, TouchPhase::Began, 0, Vec2());
    full->endFrame();
    EXPECT_EQ(full->finish(), "No space left on device");
}

}  // namespace
