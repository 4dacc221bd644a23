// Input scripts: every command form, comments and ordering, and bad lines reported with
// their line number and what was expected.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/host/InputScript.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::host::isSafeScriptOutputName;
using engine::host::parseInputScript;
using engine::host::ScriptCommand;
using engine::host::SwipeDirection;
using engine::host::TouchPhase;
using Kind = ScriptCommand::Kind;

TEST(InputScript, AResizeGivesTheNewFrameSize) {
    // 16384 and 1 are the largest and smallest sides accepted; the bad-line cases below refuse
    // 16385 and 0.
    const auto r = parseInputScript("5 resize 844x390\n9 resize 16384x1\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0].kind, Kind::Resize);
    EXPECT_EQ(r.commands[0].frame, 5u);
    EXPECT_EQ(r.commands[0].width, 844);
    EXPECT_EQ(r.commands[0].height, 390);
    EXPECT_EQ(r.commands[1].width, 16384);
    EXPECT_EQ(r.commands[1].height, 1);
}

TEST(InputScript, ReadsEveryCommandForm) {
    const auto r = parseInputScript(
        "# a run\n"
        "10 tap 960 540\n"
        "20 swipe up\n"
        "21\tswipe left 250   # slower\n"
        "30 touch begin 3 100.5 -20\n"
        "31 touch move 3 110 -20\n"
        "32 touch end 3 110 -20\n"
        "33 touch cancel 4 0 0\n"
        "40 background\n"
        "41 foreground\n"
        "42 key down back\n"
        "43 key up arrow-up\n"
        "44 dt 0.02\n"
        "50 screenshot out/shot.png\n"
        "50 dump-tree tree.json\n"
        "60 quit\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 15u);
    const auto& c = r.commands;
    EXPECT_EQ(c[0].kind, Kind::Tap);
    EXPECT_EQ(c[0].frame, 10u);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].point, engine::Vec2(960, 540));
    EXPECT_EQ(c[1].kind, Kind::Swipe);
    EXPECT_EQ(c[1].direction, SwipeDirection::Up);
    // "swipe up" gives no time, so this is the default of 100 ms.
    EXPECT_EQ(c[1].durationMs, 100.0f);
    EXPECT_EQ(c[2].direction, SwipeDirection::Left);
    // This line separates its first words with a tab and ends in a comment; neither may disturb
    // the 250 read between them.
    EXPECT_EQ(c[2].durationMs, 250.0f);
    EXPECT_EQ(c[3].kind, Kind::Touch);
    EXPECT_EQ(c[3].phase, TouchPhase::Began);
    EXPECT_EQ(c[3].touchId, 3);
    EXPECT_EQ(c[3].point, engine::Vec2(100.5f, -20));
    EXPECT_EQ(c[4].phase, TouchPhase::Moved);
    EXPECT_EQ(c[5].phase, TouchPhase::Ended);
    EXPECT_EQ(c[6].phase, TouchPhase::Cancelled);
    EXPECT_EQ(c[7].kind, Kind::Background);
    EXPECT_EQ(c[8].kind, Kind::Foreground);
    EXPECT_EQ(c[9].kind, Kind::Key);
    EXPECT_EQ(c[9].key, engine::KeyCode::Back);
    EXPECT_TRUE(c[9].pressed);
    EXPECT_EQ(c[10].key, engine::KeyCode::ArrowUp);
    EXPECT_FALSE(c[10].pressed);
    EXPECT_EQ(c[11].kind, Kind::FrameTime);
    // Exact equality holds only if the parsed number ends up as the same float as the literal
    // 0.02f.
    EXPECT_EQ(c[11].seconds, 0.02f);
    EXPECT_EQ(c[12].kind, Kind::Screenshot);
    EXPECT_EQ(c[12].file, "out/shot.png");
    EXPECT_EQ(c[13].kind, Kind::DumpTree);
    EXPECT_EQ(c[13].file, "tree.json");
    EXPECT_EQ(c[14].kind, Kind::Quit);
}

TEST(InputScript, CommandsAreOrderedByFrameKeepingFileOrderWithinAFrame) {
    // Sorting by frame has to be stable. The file order quit 5, background 2, dump-tree 5,
    // foreground 2 becomes background, foreground, quit, dump-tree; an unstable sort could swap
    // the two commands sharing a frame.
    const auto r = parseInputScript("5 quit\n2 background\n5 dump-tree a.json\n2 foreground\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 4u);
    EXPECT_EQ(r.commands[0].kind, Kind::Background);
    EXPECT_EQ(r.commands[1].kind, Kind::Foreground);
    EXPECT_EQ(r.commands[2].kind, Kind::Quit);
    EXPECT_EQ(r.commands[3].kind, Kind::DumpTree);
}

TEST(InputScript, AByteOrderMarkOpeningTheScriptIsSkipped) {
    // The literal is split because a hex escape takes in as many hex digits as follow: joined up,
    // \xBF and the frame number 3 would be read as one escape.
    const auto r = parseInputScript("\xEF\xBB\xBF" "3 tap 1.5 -2e3\n4 quit\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 2u);
    EXPECT_EQ(r.commands[0].frame, 3u);
    EXPECT_EQ(r.commands[0].point, engine::Vec2(1.5f, -2000.0f));
}

TEST(InputScript, EmptyAndCommentOnlyScriptsHaveNoCommands) {
    // "\r\n" checks that a line holding only a carriage return counts as blank, not as a bad frame
    // number.
    for (const char* text : {"", "\n\n", "# nothing\n   # still nothing", "\r\n"}) {
        const auto r = parseInputScript(text);
        EXPECT_TRUE(r.ok()) << r.error;
        EXPECT_TRUE(r.commands.empty());
    }
}

TEST(InputScript, BadLinesNameTheirLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        // Only the start of the expected message, so a case can leave out the tail that another
        // case already spells out.
        const char* error;
    };
    // Some cases turn on float limits: 1e-50 is above 0 as text but becomes 0 as a float, and 1e39
    // is beyond the largest float, about 3.4e38. In "0x390" the x is the separator, so it means
    // width 0 and height 390, not a hex number.
    const Case cases[] = {
        {"tap 1 2", "1: expected a frame number (1 or more), got 'tap'"},
        {"# ok\n0 quit", "2: expected a frame number (1 or more), got '0'"},
        {"-4 quit", "1: expected a frame number"},
        {"7", "1: expected a command after the frame number"},
        {"1 quit\n\n3 jump",
         "3: expected tap, swipe, touch, key, dt, background, foreground, resize, screenshot, dump-tree or quit, got "
         "'jump'"},
        {"1 key down", "1: expected 'FRAME key down|up NAME'"},
        {"1 key press back", "1: expected down or up after 'key', got 'press'"},
        {"1 key down escape", "1: expected a key name (back, enter, space, arrow-up, a, 0, ...), got 'escape'"},
        {"1 dt", "1: expected 'FRAME dt SECONDS'"},
        {"1 resize", "1: expected 'FRAME resize WxH'"},
        {"1 resize 0x390", "1: expected a frame size WxH in pixels, each side 1 to 16384, got '0x390'"},
        {"1 resize 844", "1: expected a frame size WxH"},
        {"1 resize 844x390x2", "1: expected a frame size WxH"},
        {"1 resize 16385x390", "1: expected a frame size WxH"},
        {"1 dt 0", "1: expected a frame time in seconds (above 0, at most 1), got '0'"},
        {"1 dt 1.5", "1: expected a frame time in seconds"},
        {"1 dt 1e-50", "1: expected a frame time in seconds"},
        {"1 tap 5", "1: expected 'FRAME tap X Y'"},
        {"1 tap 5 6 7", "1: unexpected words after 'FRAME tap X Y'"},
        {"1 tap five 6", "1: expected design coordinates X Y in 'FRAME tap X Y', got 'five' '6'"},
        {"1 tap 1 inf", "1: expected design coordinates"},
        // One rule for every number: finite in the float that keeps it.
        {"1 tap nan 5", "1: expected design coordinates"},
        {"1 tap 1e39 5", "1: expected design coordinates X Y in 'FRAME tap X Y', got '1e39' '5'"},
        {"1 touch move 0 5 -1e39", "1: expected design coordinates"},
        {"1 swipe up 1e39", "1: expected a swipe time in milliseconds"},
        // Control characters are shown escaped, never sent to the terminal.
        {"1 \x1b]0;owned\x07 2", "1: expected tap, swipe, touch, key, dt, background, foreground, resize, "
                                  "screenshot, dump-tree or quit, got '\\x1b]0;owned\\x07'"},
        {"\x1b[2J quit", "1: expected a frame number (1 or more), got '\\x1b[2J'"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "1 quit", "1: expected a frame number"},  // one mark, not two
        {"1 swipe", "1: expected 'FRAME swipe up|down|left|right [MS]'"},
        {"1 swipe sideways", "1: expected up, down, left or right after 'swipe', got 'sideways'"},
        {"1 swipe up 0", "1: expected a swipe time in milliseconds"},
        {"1 swipe up fast", "1: expected a swipe time in milliseconds (above 0, at most 60000), got 'fast'"},
        {"1 swipe up 100 extra", "1: unexpected words after 'FRAME swipe DIRECTION MS'"},
        {"1 touch press 0 1 1", "1: expected begin, move, end or cancel after 'touch', got 'press'"},
        {"1 touch begin -1 1 1", "1: expected a touch id from 0 to 1000, got '-1'"},
        {"1 touch begin 0 1", "1: expected 'FRAME touch begin|move|end|cancel ID X Y'"},
        {"1 background now", "1: unexpected words after 'background'"},
        {"1 screenshot", "1: expected 'FRAME screenshot FILE'"},
        {"1 dump-tree a b", "1: unexpected words after 'FRAME dump-tree FILE'"},
        {"1 screenshot /tmp/x.png", "1: expected a relative file name without '..', got '/tmp/x.png'"},
        {"1 dump-tree ../up.json", "1: expected a relative file name without '..'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = parseInputScript(c.text);
        EXPECT_FALSE(r.ok());
        // One bad line discards the whole script: "1 quit" is valid, yet the "3 jump" after it
        // must leave no commands at all, so a caller can't run half a script.
        EXPECT_TRUE(r.commands.empty());
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
}

TEST(InputScript, OutputNamesStayUnderTheWorkingDirectory) {
    // Only a path part that is exactly ".." is refused. "a..b.png" and "dir/..x/a" merely contain
    // two dots, so a plain search for ".." in the text would be too strict.
    for (const char* good : {"a.png", "out/a.png", "./a.png", "a..b.png", "dir/..x/a", "out\\a.png"}) {
        EXPECT_TRUE(isSafeScriptOutputName(good)) << good;
    }
    // Backslashes separate folders here as they do in resource names: "..\\..\\x.json"
    // used to pass as one odd file name.
    for (const char* bad : {"", "/a.png", "..", "../a", "out/../../a", "out/..", "dir/", "..\\..\\x.json",
                            "out\\..\\..\\a", "\\a.png", "C:\\a.png", "dir\\"}) {
        // Names that end in a separator are refused along with the climbing and absolute ones,
        // since "dir/" leaves no file name to write to.
        EXPECT_FALSE(isSafeScriptOutputName(bad)) << bad;
    }
    const auto r = parseInputScript("1 dump-tree out\\tree.json\n");
    ASSERT_TRUE(r.ok()) << r.error;
    // The command keeps the name with forward slashes, so on POSIX it means a file inside out and
    // not one file with a backslash in its name.
    EXPECT_EQ(r.commands[0].file, "out/tree.json");
}

// A name that is safe as text can still leave through a link in the working directory.
TEST(InputScript, OutputPathsThroughALinkOutOfTheWorkingDirectoryAreRefused) {
    engine::test::TempDir tmp;
    const fs::path work = tmp.path() / "work";
    fs::create_directories(work / "inside");
    fs::create_directories(tmp.path() / "outside");
    fs::create_directory_symlink(tmp.path() / "outside", work / "link");
    // The target file does not exist, so this link dangles. An existence check that follows links
    // would see nothing here, yet writing through it would create the file outside.
    fs::create_symlink(tmp.path() / "outside/file.json", work / "file-link.json");
    fs::create_directory_symlink(work / "inside", work / "inner-link");
    const fs::path before = fs::current_path();
    // The working directory belongs to the whole process, so it must be put back for later tests.
    // The checks up to that point are EXPECTs, which do not return early and skip the restore.
    fs::current_path(work);
    // The temporary folder may itself be reached through a link, so the expected paths are built
    // on the resolved one.
    const fs::path real = fs::canonical(work);
    struct Case {
        const char* name;
        fs::path expected;  // empty: refused
    };
    // Links are judged by where they lead: inner-link stays inside and resolves to
    // inside/tree.json, while link leads out and is refused. new/folder does not exist beforehand,
    // so missing folders are no reason to refuse a name. "." names the working directory itself,
    // not a file in it.
    const Case cases[] = {
        {"tree.json", real / "tree.json"},
        {"inside/tree.json", real / "inside/tree.json"},
        {"new/folder/tree.json", real / "new/folder/tree.json"},
        {"inner-link/tree.json", real / "inside/tree.json"},
        {"link/escaped.json", {}},
        {"link/deeper/escaped.json", {}},
        {"file-link.json", {}},
        {".", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(engine::host::resolveScriptOutputPath(c.name, &error), c.expected.string());
        // The error text is set exactly when the name is refused, so a caller can go by either the
        // empty path or the message.
        EXPECT_EQ(error.empty(), !c.expected.empty()) << error;
    }
    fs::current_path(before);
    // "link/deeper/escaped.json" is refused without side effects: no deeper folder may have been
    // made on the far side of the link.
    EXPECT_FALSE(fs::exists(tmp.path() / "outside/deeper"));
}

// Scripts used to be read whole whatever they were: /dev/zero grew without end and a FIFO
// without a writer hung the host before its first frame.
TEST(InputScript, OnlyARegularFileUnderTheLimitIsRead) {
    engine::test::TempDir tmp;
    // Nothing opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test instead of failing it. The file type has to be checked without waiting on such an open.
    ASSERT_EQ(::mkfifo((tmp.path() / "fifo").c_str(), 0600), 0);
    {
        // The temporary stream creates an empty file and closes it at the end of the statement;
        // resize_file needs the file to exist already.
        std::ofstream(tmp.path() / "huge.txt");
        // One byte over the limit: 16 MiB is 16777216 bytes, hence the 16777217 in the expected
        // message. Resizing gives that length without writing the content out.
        fs::resize_file(tmp.path() / "huge.txt", engine::FileUtils::kMaxTextBytes + 1);
    }
    struct Case {
        std::string path;
        const char* error;
    };
    // /dev/zero reports a size of 0, so the size limit alone would let it through; the file type
    // has to be checked as well.
    const Case cases[] = {
        {PEBBLE_TEST_DATA_DIR "/host/no-such-script.txt", "cannot read the script file: it does not exist"},
        {tmp.str(), "cannot read the script file: it is a directory, not a file"},
        {(tmp.path() / "fifo").string(), "cannot read the script file: it is a FIFO, not a regular file"},
        {"/dev/zero", "cannot read the script file: it is a device, not a regular file"},
        {(tmp.path() / "huge.txt").string(), "cannot read the script file: it is 16777217 bytes, more than the 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto r = engine::host::loadInputScript(c.path);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
}

}  // namespace
