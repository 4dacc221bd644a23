// The built program end to end: it loads the game library, runs headless frames, writes
// its log, dumps and screenshots, and refuses bad command lines, bad scripts and a
// window without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ReadFile.h"

namespace {

using engine::test::readFile;

namespace fs = std::filesystem;

class HostRun : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // folders.
        dir = fs::temp_directory_path() /
              ("pebble-host-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again, so a folder left behind by a killed run could carry the same
        // name; its old files would satisfy checks that a file exists.
        fs::remove_all(dir);
        fs::create_directories(dir / "writable");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in `dir` with `args`; returns its exit code, keeps its stderr.
    int run(const std::string& args, const std::string& environment = "") {
        // The environment text stands directly before the program, so it can be a command prefix
        // such as env -u DISPLAY. Because of the cd, relative names in args and both captured
        // streams land in the test's folder. Each run of one test shares the folder writable, so
        // saved settings carry over from one run to the next.
        const std::string command = "cd '" + dir.string() + "' && " + environment + " " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR
                                    "/pebble-hoppers' " + args + " --writable writable >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        stderrText = readFile(dir / "stderr.txt");
        stdoutText = readFile(dir / "stdout.txt");
        // The value is -1 when the shell itself did not exit normally, so a crash cannot pass for
        // an exit code of 0, 1 or 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Starts the program in `dir` with `args` and returns at once; its pid, or -1.
    pid_t start(const std::string& args) {
        // With exec the shell is replaced by the command instead of waiting for it as a parent.
        // The returned pid is then the one to signal; otherwise a signal would hit the shell and
        // leave the game running.
        const std::string command = "cd '" + dir.string() + "' && exec " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR "/pebble-hoppers' " + args +
                                    " --writable writable >stdout.txt 2>stderr.txt";
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        pid_t pid = -1;
        // posix_spawn takes pointers to non-const characters but does not change them, which makes
        // the cast acceptable. The list has to end with a null pointer.
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
        return pid;
    }

    // Waits up to `seconds` for `pid` to end; its exit code, or -1 (killed) when it did not.
    int waitFor(pid_t pid, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        // With WNOHANG the call returns 0 while the child still runs and its pid once it has
        // ended, so the loop can watch the deadline between polls.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                // This second wait blocks until the killed child is really gone. It leaves no
                // zombie, and nothing writes into the folder while TearDown deletes it. The
                // captured texts are not refreshed on this path.
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The streams are read after the process has ended, when they are complete.
        stderrText = readFile(dir / "stderr.txt");
        stdoutText = readFile(dir / "stdout.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits up to `seconds` for `file` to appear in `dir`.
    bool appears(const std::string& file, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // A file appears as soon as it is created, so its content may still be on the way. Callers
        // that read it should wait for the process to end first.
        while (!fs::exists(dir / file)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    fs::path dir;
    // Both texts belong to the last finished run and are replaced by the next, so a test must
    // check them before it runs the program again.
    std::string stderrText;
    std::string stdoutText;
};

TEST_F(HostRun, HeadlessFramesRunTheGameAndLogEveryLine) {
    // The statistics go to stdout while log lines go to stderr as well as to the file, so the
    // checks below look in three places.
    ASSERT_EQ(run("--headless --frames 3 --log run.log --stats"), 0) << stderrText;
    const std::string log = readFile(dir / "run.log");
    // The library entry's Android-style line, in the file and on stderr.
    EXPECT_NE(log.find("D/main: "), std::string::npos) << log;
    EXPECT_NE(stderrText.find("D/main: "), std::string::npos);
    EXPECT_NE(stdoutText.find("stats: frames 3"), std::string::npos) << stdoutText;
    EXPECT_NE(stdoutText.find("stats: draw_calls"), std::string::npos);
    EXPECT_NE(stdoutText.find("stats: texture_memory textures "), std::string::npos);
}

TEST_F(HostRun, TreeDumpsAndScreenshotsAreWrittenAfterTheirFrames) {
    // Each script line starts with the frame at which it acts. The run has two frames, so the
    // script's dump at frame 2 and the screenshot option's picture fall on the last one.
    std::ofstream(dir / "input.txt") << "1 tap 960 540\n2 dump-tree scripted.json\n";
    ASSERT_EQ(run("--headless --size 640x360 --frames 2 --script input.txt --dump-tree tree.json@1 "
                  "--screenshot shot.png@2"),
              0)
        << stderrText;
    for (const char* name : {"tree.json", "scripted.json"}) {
        SCOPED_TRACE(name);
        // The parser throws on malformed text, which the test framework reports as a failure, so a
        // dump cut short cannot slip through.
        const nlohmann::json tree = nlohmann::json::parse(readFile(dir / name));
        EXPECT_TRUE(tree["type"].is_string());
        EXPECT_TRUE(tree["children"].is_array());
    }
    if (stderrText.find("null backend") != std::string::npos) {
        // No EGL display here: nothing was drawn, so there is no picture to write. Only a
        // run that says it has no GL may come this way.
        const char* allowed = std::getenv("PEBBLE_TESTS_ALLOW_NO_GL");
        EXPECT_TRUE(allowed && std::string(allowed) == "1") << "no headless OpenGL ES 3: " << stderrText;
        EXPECT_FALSE(fs::exists(dir / "shot.png"));
        EXPECT_NE(stderrText.find("no screenshot shot.png"), std::string::npos);
    } else {
        const std::string png = readFile(dir / "shot.png");
        ASSERT_GE(png.size(), 8u) << stderrText;
        // These eight bytes are the signature that opens every PNG file. The size check before it
        // keeps a short file from being reported as a wrong signature.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
}

// A script's resize turns the frame as a phone turns: the next picture has the new size
// and the start page is laid out across the new window.
TEST_F(HostRun, AScriptResizeGivesTheFrameAndTheLayoutTheNewSize) {
    // The resize comes one frame before the dump and the picture, so both show a frame laid out
    // for the new size. The design height stays 1080: the first window, 640 by 360, is 1920 units
    // wide, and the turned one is wider than that.
    std::ofstream(dir / "input.txt") << "2 resize 844x390\n3 dump-tree turned.json\n3 screenshot turned.png\n";
    ASSERT_EQ(run("--headless --size 640x360 --start start --frames 3 --script input.txt"), 0) << stderrText;
    const nlohmann::json tree = nlohmann::json::parse(readFile(dir / "turned.json"));
    const nlohmann::json& page = tree["children"][0];
    EXPECT_EQ(page["type"], "StartPage");
    EXPECT_EQ(page["size"], nlohmann::json::array({2338, 1080}));  // 844 × 1080 / 390, rounded up
    if (stderrText.find("null backend") == std::string::npos) {
        const std::string png = readFile(dir / "turned.png");
        ASSERT_GE(png.size(), 24u) << stderrText;
        // PNG stores its numbers with the highest byte first. Each char goes through uint8_t
        // before it is widened, because a negative char would otherwise fill the upper bits with
        // ones.
        const auto be32 = [&png](std::size_t at) {
            return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                   (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
        };
        // The width stands at byte 16, after 8 bytes of signature, 4 of chunk length and 4 of
        // chunk name; the height follows at 20. That is why at least 24 bytes are required above.
        EXPECT_EQ(be32(16), 844u);
        EXPECT_EQ(be32(20), 390u);
    }
}

// The overdraw view counts the layers of every frame: a few per pixel on the start page
// as it zooms in (its background, buttons and character), never none.
TEST_F(HostRun, TheOverdrawViewReportsTheMeanLayersPerPixel) {
    ASSERT_EQ(run("--headless --size 192x108 --start start --frames 3 --overdraw --stats"), 0) << stderrText;
    if (stderrText.find("null backend") != std::string::npos) {
        const char* allowed = std::getenv("PEBBLE_TESTS_ALLOW_NO_GL");
        EXPECT_TRUE(allowed && std::string(allowed) == "1") << "no headless OpenGL ES 3: " << stderrText;
        // Without a GL backend no layers are counted, so there is no mean to look at.
        return;
    }
    const std::size_t at = stdoutText.find("stats: overdraw_layers_per_pixel mean ");
    ASSERT_NE(at, std::string::npos) << stdoutText;
    // The number starts right behind the label, and stod stops at the first character that does
    // not belong to it, so the rest of the output does no harm.
    const double mean = std::stod(stdoutText.substr(at + std::string("stats: overdraw_layers_per_pixel mean ").size()));
    EXPECT_GT(mean, 0.5);
    EXPECT_LT(mean, 4.0);
    EXPECT_NE(stdoutText.find("frames 3"), std::string::npos) << stdoutText;
}

// Level 3's coins are on the track by frame 1500 of a played run.
TEST_F(HostRun, TreeDumpsShowTheObjectsOnTheTrackWithTheirState) {
    ASSERT_EQ(run("--headless --size 160x90 --start game --autoplay --debug-collisions --frames 1500 "
                  "--dump-tree objects.json@1500"),
              0)
        << stderrText;
    const std::string tree = readFile(dir / "objects.json");
    const std::size_t coin = tree.find("\"type\":\"GamePickup\"");
    ASSERT_NE(coin, std::string::npos);
    // The text from the type up to the next children key holds the pickup's own fields, so a state
    // or an id of some other node cannot satisfy the checks. This relies on the dump writing a
    // node's fields between its type and its children.
    const std::string node = tree.substr(coin, tree.find("\"children\"", coin) - coin);
    EXPECT_NE(node.find("\"state\":0"), std::string::npos) << node;
    EXPECT_NE(node.find("\"objectType\":3"), std::string::npos) << node;
    EXPECT_NE(node.find("\"id\":\"coin\""), std::string::npos) << node;
    EXPECT_NE(tree.find("\"type\":\"TestDrawNode\""), std::string::npos);
}

TEST_F(HostRun, TheSameSeedGivesTheSameRun) {
    // The script mixes a swipe, a tap and a stay in the background from frame 30 to 33, so the
    // comparison covers input and the pause as well as plain frames.
    std::ofstream(dir / "input.txt") << "5 swipe up\n20 tap 960 540\n30 background\n33 foreground\n";
    for (const char* name : {"first.json", "second.json"}) {
        ASSERT_EQ(run("--headless --size 320x180 --seed 7 --frames 45 --script input.txt --dump-tree " +
                      std::string(name) + "@45"),
                  0)
            << stderrText;
    }
    const std::string first = readFile(dir / "first.json");
    // Two empty texts would compare equal, so the first one has to hold something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile(dir / "second.json"));
}

// The tree without the built-in player's node: a recording of an --autoplay run holds
// the player's touches and is played again without it.
nlohmann::json withoutAutoPlayer(nlohmann::json node) {
    // Starting from an array keeps the children of a leaf as an empty list. A default value would
    // be null, and the result would differ from a dumped tree.
    nlohmann::json kept = nlohmann::json::array();
    for (nlohmann::json& child : node["children"]) {
        // A dropped node takes its whole subtree with it, and the recursion applies the same rule
        // at every depth. Moving the child is fine because node is the function's own copy and its
        // list is replaced right after the loop.
        if (child["type"] != "AutoPlayer") kept.push_back(withoutAutoPlayer(std::move(child)));
    }
    node["children"] = std::move(kept);
    return node;
}

TEST_F(HostRun, ARecordedRunPlaysAgainToTheSameTree) {
    // Taps, swipes, a raw touch, keys (the back key leaves the run at frame 301) and the
    // lifecycle, at a frame time of its own.
    std::ofstream(dir / "input.txt") << "5 key down a\n6 key up a\n20 swipe up\n40 swipe down 50\n60 tap 960 540\n"
                                        "70 touch begin 7 100.5 200.25\n72 touch move 7 100.5 420\n"
                                        "73 touch end 7 100.5 420\n90 background\n95 swipe up\n99 foreground\n"
                                        "300 key down back\n301 key up back\n";
    // The recording turns gestures into raw touches, so the second run depends on its lines alone
    // and not on how a swipe is expanded.
    ASSERT_EQ(run("--headless --size 320x180 --seed 11 --dt 0.02 --start game --frames 420 --script input.txt "
                  "--record played.script --dump-tree first.json@420"),
              0)
        << stderrText;
    const std::string recorded = readFile(dir / "played.script");
    // The newline in front ties each entry to the start of a line, so the frame number is checked
    // in full and 5 cannot match inside 15. The frame time is the float nearest to 0.02 written
    // with enough digits to read back as the same float. The swipe up of frame 20 shows as a touch
    // that begins in the middle of the 1920 by 1080 design area.
    for (const char* line : {"\n1 dt 0.019999999552965164\n", "\n5 key down a\n", "\n20 touch begin 0 960 540\n",
                             "\n70 touch begin 7 100.5 200.25\n", "\n90 background\n", "\n99 foreground\n",
                             "\n99 touch begin 0 960 540\n", "\n301 key up back\n",
                             "\n# the run ended after frame 420\n"}) {
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
    }
    // The swipe made in the background reaches the game with the foreground.
    EXPECT_EQ(recorded.find(" 95 touch"), std::string::npos) << recorded;
    const std::string first = readFile(dir / "first.json");
    EXPECT_NE(first.find("\"type\":\"StartPage\""), std::string::npos) << "the back key left the run";

    // Without --dt: the recording carries its frame time.
    ASSERT_EQ(run("--headless --size 320x180 --seed 11 --start game --frames 420 --script played.script "
                  "--dump-tree second.json@420"),
              0)
        << stderrText;
    // The dumps are compared as text, so even a difference in the last digit of a position fails
    // the test.
    EXPECT_EQ(readFile(dir / "second.json"), first);
}

TEST_F(HostRun, ARecordedAutoplayRunPlaysAgainWithoutThePlayer) {
    ASSERT_EQ(run("--headless --size 160x90 --autoplay --frames 1300 --record auto.script --dump-tree "
                  "played.json@1300"),
              0)
        << stderrText;
    const std::string recorded = readFile(dir / "auto.script");
    // The play button's tap and the swipes, from the player's finger.
    EXPECT_NE(recorded.find(" touch begin 90 "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" touch end 90 960 740\n"), std::string::npos) << recorded;
    // Only the recording drives this run. With --autoplay as well, the player would add touches of
    // its own to the recorded ones.
    ASSERT_EQ(run("--headless --size 160x90 --frames 1300 --script auto.script --dump-tree replayed.json@1300"), 0)
        << stderrText;
    const nlohmann::json played = nlohmann::json::parse(readFile(dir / "played.json"));
    const nlohmann::json replayed = nlohmann::json::parse(readFile(dir / "replayed.json"));
    // If the player had never left the start page, two idle trees would match and the comparison
    // below would say nothing about playing.
    ASSERT_NE(played.dump().find("\"type\":\"Game\""), std::string::npos) << "the player did not start a run";
    // Just the first tree is stripped. A player node in the replayed one would make the two
    // differ, as it should.
    EXPECT_EQ(withoutAutoPlayer(played), replayed);
}

// Same seed, same script: the same tree and the same picture, byte for byte, frame by
// frame, with the runner's animation and its dust (particles from the seeded generator)
// in them.
TEST_F(HostRun, TheSameSeedAndScriptGiveTheSameBytes) {
    std::ofstream(dir / "input.txt") << "250 swipe up\n330 swipe down\n420 tap 960 540\n";
    // Each pass writes into its own folder, a or b, under the same file names, so the loop further
    // down can pair the files by name.
    for (const char* copy : {"a", "b"}) {
        fs::create_directories(dir / copy);
        std::string outputs;
        for (const char* frame : {"300", "900"}) {
            // For folder a and frame 300 this adds --dump-tree a/tree-300.json@300 and
            // --screenshot a/shot-300.png@300. One run thus gives an early and a late sample, and
            // a difference can be placed before or after frame 300.
            outputs += " --dump-tree " + std::string(copy) + "/tree-" + frame + ".json@" + frame + " --screenshot " + copy +
                       "/shot-" + frame + ".png@" + frame;
        }
        ASSERT_EQ(run("--headless --size 320x180 --seed 5 --autoplay --frames 900 --script input.txt" + outputs), 0)
            << stderrText;
    }
    const bool drawn = stderrText.find("null backend") == std::string::npos;
    for (const char* name : {"tree-300.json", "tree-900.json", "shot-300.png", "shot-900.png"}) {
        SCOPED_TRACE(name);
        // Without a backend that draws there are no pictures, but the trees are still compared.
        if (!drawn && std::string(name).ends_with(".png")) continue;
        const std::string first = readFile(dir / "a" / name);
        ASSERT_FALSE(first.empty());
        // The comparison is made inside EXPECT_TRUE so that a failure does not print two whole
        // pictures or trees.
        EXPECT_TRUE(first == readFile(dir / "b" / name)) << "the runs differ";
    }
    const std::string tree = readFile(dir / "a" / "tree-900.json");
    EXPECT_NE(tree.find("\"animation\":\"3d/human/animations/run.c3b\""), std::string::npos) << "no running runner";
    const std::size_t dust = tree.find("\"type\":\"ParticleSystem\"");
    ASSERT_NE(dust, std::string::npos);
    const std::size_t live = tree.find("\"particles\":", dust);
    ASSERT_NE(live, std::string::npos);
    // The label with its quotes and colon is 12 characters long, so this is the first digit of the
    // particle count. A count of one or more does not begin with 0.
    EXPECT_NE(tree[live + 12], '0') << "no live particles: " << tree.substr(dust, 400);
}

TEST_F(HostRun, ARecordingThatWouldOverwriteTheRunsOwnFilesOrCannotBeWrittenIsRefused) {
    const std::string script = "1 tap 5 5\n";
    std::ofstream(dir / "input.txt") << script;
    fs::create_symlink("input.txt", dir / "link.txt");
    for (const char* record : {"input.txt", "./link.txt", "run.log"}) {
        SCOPED_TRACE(record);
        EXPECT_EQ(run("--headless --frames 2 --script input.txt --log run.log --record " + std::string(record)), 2);
        EXPECT_NE(stderrText.find("would overwrite"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("D/main"), std::string::npos) << "refused before the game starts";
    }
    // The exit code alone would not show whether the recording had already emptied the script, so
    // its content is compared too.
    EXPECT_EQ(readFile(dir / "input.txt"), script);

    // Any two outputs, the script's own lines among them, are held to the same rule.
    std::ofstream(dir / "shots.txt") << "3 screenshot ./shot.png\n";
    // The pairs are a screenshot and a dump, the log and a dump, and a line inside the script
    // against an option. In two of them one name carries a leading ./ so that different spellings
    // of one file are covered.
    for (const char* outputs : {"--screenshot a.png@5 --dump-tree ./a.png@5", "--log x.log --dump-tree x.log@5",
                                "--script shots.txt --screenshot shot.png@4"}) {
        SCOPED_TRACE(outputs);
        EXPECT_EQ(run("--headless --frames 6 " + std::string(outputs)), 2);
        EXPECT_NE(stderrText.find("name the same file"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("D/main"), std::string::npos) << "refused before the game starts";
        // None of the outputs may exist, so the refusal has to come before any of them is opened.
        EXPECT_FALSE(fs::exists(dir / "a.png") || fs::exists(dir / "x.log") || fs::exists(dir / "shot.png"));
    }

    // A recording that cannot be created is refused at the start with exit code 2.
    EXPECT_EQ(run("--headless --frames 2 --record no-dir/x.script"), 2);
    EXPECT_NE(stderrText.find("cannot create the recording no-dir/x.script: No such file or directory"),
              std::string::npos)
        << stderrText;
    // Opening /dev/full succeeds and writing to it fails with no space left, so this error shows
    // up only when data is written. The run then ends with 1, unlike the refusal at the start
    // above.
    EXPECT_EQ(run("--headless --frames 2 --script input.txt --record /dev/full"), 1);
    EXPECT_NE(stderrText.find("E/host: cannot write the recording /dev/full: No space left on device"),
              std::string::npos)
        << stderrText;
}

TEST_F(HostRun, ScriptQuitEndsTheRunEarly) {
    std::ofstream(dir / "input.txt") << "2 quit\n3 dump-tree late.json\n";
    ASSERT_EQ(run("--headless --frames 10 --script input.txt --stats"), 0) << stderrText;
    // The quit acts at frame 2 and that frame still counts, so the statistics say 2 and not the 10
    // allowed. The dump of frame 3 is never reached, and the exit code stays 0 all the same.
    EXPECT_NE(stdoutText.find("stats: frames 2"), std::string::npos) << stdoutText;
    EXPECT_FALSE(fs::exists(dir / "late.json"));
}

TEST_F(HostRun, BadCommandLinesAndScriptsExitWithTwo) {
    EXPECT_EQ(run("--headless --warp 9"), 2);
    EXPECT_NE(stderrText.find("unknown option '--warp'"), std::string::npos) << stderrText;

    std::ofstream(dir / "bad.txt") << "1 tap 1 1\n# fine so far\n5 swipe sideways\n";
    EXPECT_EQ(run("--headless --frames 10 --script bad.txt"), 2);
    // The number after the file name is the line in the script, not the frame. The bad line
    // belongs to frame 5 but is the third, with the comment line counted.
    EXPECT_NE(stderrText.find("bad.txt:3: expected up, down, left or right"), std::string::npos) << stderrText;
    // The script is read before the game starts.
    EXPECT_EQ(stderrText.find("D/main"), std::string::npos);

    EXPECT_EQ(run("--headless --script missing.txt"), 2);
    EXPECT_NE(stderrText.find("missing.txt: cannot read the script file"), std::string::npos) << stderrText;
}

TEST_F(HostRun, LevelAndLevelFileStartTheRunWhereTheySay) {
    // Level 137 is given without --start and the run still opens in the game, since a level
    // implies that start.
    ASSERT_EQ(run("--headless --size 320x180 --level 137 --frames 40 --dump-tree tree.json@40 --log run.log"), 0)
        << stderrText;
    EXPECT_NE(readFile(dir / "run.log").find("Player reach level 137"), std::string::npos);
    EXPECT_NE(readFile(dir / "tree.json").find("\"text\":\"LEVEL 137\""), std::string::npos);

    // A file of the designer's own: played first, as the level its name gives, then the
    // world goes on with the next, at the file's own speed.
    std::ofstream(dir / "042.xml") << "<plist><dict><key>settings</key><dict><key>speed</key><real>2000</real>"
                                      "</dict><key>world</key><array><dict><key>width</key><integer>6</integer>"
                                      "</dict></array></dict></plist>\n";
    // The file's world has a single entry of width 6 and its speed is 2000, so 70 frames, a little
    // over a second, are enough to finish it. The log then shows level 42, taken from the name
    // 042, and level 43 after it.
    ASSERT_EQ(run("--headless --size 320x180 --level-file 042.xml --autoplay --frames 70 --log file.log"), 0)
        << stderrText;
    const std::string log = readFile(dir / "file.log");
    EXPECT_NE(log.find("Player reach level 42"), std::string::npos) << log;
    EXPECT_NE(log.find("Player reach level 43"), std::string::npos) << log;

    // The refusal names the range of the world itself, so this check depends on the level data and
    // not just on the form of the number.
    EXPECT_EQ(run("--headless --level 999 --frames 1"), 2);
    EXPECT_NE(stderrText.find("--level 999: world 1 has levels 1 to 250"), std::string::npos) << stderrText;
    EXPECT_EQ(run("--headless --level-file missing.xml --frames 1"), 2);
    EXPECT_NE(stderrText.find("--level-file missing.xml: it does not exist"), std::string::npos) << stderrText;
    std::ofstream(dir / "notes.xml") << "<plist><array/></plist>\n";
    // This file is well-formed, but its root is an array. The message has to tell that apart from
    // a file that does not exist.
    EXPECT_EQ(run("--headless --level-file notes.xml --frames 1"), 2);
    EXPECT_NE(stderrText.find("--level-file notes.xml: the root is a list, not a dictionary"), std::string::npos)
        << stderrText;
}

// A headless run without --frames used to ignore SIGINT and SIGTERM (SDL turned them into
// a quit event that only the window loop read), so only SIGKILL stopped it and nothing
// at its end (statistics, the log's last lines) was written.
TEST_F(HostRun, ASignalStopsAnEndlessHeadlessRunCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // The second pass would otherwise find the tree of the first one, and the signal could be
        // sent before the new run had started.
        fs::remove(dir / "tree.json");
        // There is no --frames, so nothing but the signal ends the run. The dump at frame
        // 100000000 is still waiting at that moment and has to be reported as not written.
        const pid_t pid = start("--headless --size 160x90 --log run.log --stats --dump-tree tree.json@2 "
                                "--dump-tree never.json@100000000");
        ASSERT_GT(pid, 0);
        // A dump of frame 2 proves that the loop is running, so the signal does not arrive during
        // start-up.
        ASSERT_TRUE(appears("tree.json", 30)) << "the run did not get going";
        ASSERT_EQ(kill(pid, signal), 0);
        // An exit code of 0 shows that the program dealt with the signal and shut down in order. A
        // process ended by the signal itself would give -1 here.
        ASSERT_EQ(waitFor(pid, 30), 0) << stderrText;
        const std::string log = readFile(dir / "run.log");
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_NE(log.find("I/host: stopped by " + name + " after frame "), std::string::npos) << log;
        EXPECT_NE(log.find("no never.json: the run ended before frame 100000000"), std::string::npos) << log;
        EXPECT_NE(stdoutText.find("stats: frames "), std::string::npos) << stdoutText;
        // The process has ended by now, so the dump is complete when it is read.
        EXPECT_FALSE(nlohmann::json::parse(readFile(dir / "tree.json")).is_discarded());
    }
}

// Script outputs used to be dropped without a word when the run ended first, and their
// names could leave the working directory through a link or a backslash.
TEST_F(HostRun, ScriptOutputsStayInTheWorkingDirectoryAndLateOnesAreNamed) {
    // This folder lies beside the test's own one, so TearDown does not remove it and the test has
    // to do so itself.
    const fs::path outside = dir.string() + "-outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, dir / "work-link");
    // The three lines are an output that leaves the folder through the link, one that is fine, and
    // one for a frame the two-frame run does not reach. The refused one must not keep the second
    // from being written.
    std::ofstream(dir / "input.txt") << "1 dump-tree work-link/escaped.json\n"
                                        "1 dump-tree kept.json\n"
                                        "9 dump-tree late.json\n";
    // The 1 comes from the refused output. An output that is merely too late leaves the exit code
    // at 0, as in ScriptQuitEndsTheRunEarly.
    EXPECT_EQ(run("--headless --size 160x90 --frames 2 --script input.txt"), 1) << stderrText;
    // This has to be checked before the folder is removed, or the file would be missing in any
    // case.
    EXPECT_FALSE(fs::exists(outside / "escaped.json"));
    fs::remove_all(outside);
    EXPECT_NE(stderrText.find("refused the script's output work-link/escaped.json: it leads out of the working "
                              "directory through a link"),
              std::string::npos)
        << stderrText;
    EXPECT_TRUE(fs::exists(dir / "kept.json"));
    EXPECT_NE(stderrText.find("no late.json: the run ended before frame 9"), std::string::npos) << stderrText;

    // A backslash is an ordinary character in a Linux file name, yet the name is refused for its
    // dots. That happens while the script is read, so the exit code is 2 and not the 1 of the link
    // above.
    std::ofstream(dir / "input.txt") << "1 dump-tree ..\\..\\x.json\n";
    EXPECT_EQ(run("--headless --frames 1 --script input.txt"), 2);
    EXPECT_NE(stderrText.find("expected a relative file name without '..'"), std::string::npos) << stderrText;
}

TEST_F(HostRun, ScriptsThatAreNotRegularFilesAreRefusedAtOnce) {
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and
    // nobody does here.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* script;
        const char* error;
    };
    for (const Case& c : {Case{"/dev/zero", "/dev/zero: cannot read the script file: it is a device"},
                          Case{"fifo", "fifo: cannot read the script file: it is a FIFO"}}) {
        SCOPED_TRACE(c.script);
        // The program is started and then waited for with a limit, as run would block for good if
        // the program hung. After 30 seconds waitFor kills it and returns -1, which fails the
        // check for 2.
        const pid_t pid = start(std::string("--headless --frames 1 --script ") + c.script);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(waitFor(pid, 30), 2) << "a FIFO used to hang here and /dev/zero to fill the memory";
        EXPECT_NE(stderrText.find(c.error), std::string::npos) << stderrText;
    }
}

TEST_F(HostRun, ALogThatCannotBeWrittenFailsTheRun) {
    // As with the recording, the file opens and the failure comes with the writing, so the exit
    // code is 1 and not 2.
    EXPECT_EQ(run("--headless --frames 2 --log /dev/full"), 1);
    EXPECT_NE(stderrText.find("cannot write the log file /dev/full: No space left on device"), std::string::npos)
        << stderrText;
}

TEST_F(HostRun, ARepeatedOptionSaysWhichValueWins) {
    EXPECT_EQ(run("--headless --frames 1 --frames 2 --stats"), 0) << stderrText;
    EXPECT_NE(stderrText.find("warning: '--frames' is given more than once: '2' wins over '1'"), std::string::npos)
        << stderrText;
    // The frame count proves that the later value is really used and not just named in the
    // warning.
    EXPECT_NE(stdoutText.find("stats: frames 2"), std::string::npos) << stdoutText;
}

TEST_F(HostRun, AWindowWithoutADisplayExitsWithTwo) {
    // env -u removes the variables for this one program, so the test gives the same result on a
    // machine with a desktop.
    EXPECT_EQ(run("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 2);
    EXPECT_NE(stderrText.find("no display: neither DISPLAY nor WAYLAND_DISPLAY is set"), std::string::npos)
        << stderrText;
    // Said once, and without the errors of window systems SDL would have probed.
    EXPECT_EQ(stderrText.find("no display"), stderrText.rfind("no display")) << stderrText;
    EXPECT_EQ(stderrText.find("XDG_RUNTIME_DIR"), std::string::npos) << stderrText;
}

TEST_F(HostRun, HelpPrintsTheUsage) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(stdoutText.find("usage: pebble-hoppers"), std::string::npos);
}

// Every node of a dumped tree, depth first.
void collect(const nlohmann::json& node, std::vector<const nlohmann::json*>& out) {
    // The list holds pointers into the tree, so the tree must stay alive and unchanged while they
    // are used.
    out.push_back(&node);
    // Reading a missing key of a const object is undefined in this library, so each node must
    // carry children, even if the list is empty.
    for (const nlohmann::json& child : node["children"]) collect(child, out);
}

bool hasText(const nlohmann::json& tree, const std::string& text) {
    std::vector<const nlohmann::json*> nodes;
    collect(tree, nodes);
    for (const nlohmann::json* node : nodes) {
        // The key is tested first because not all nodes have a text, and the const access must not
        // meet a missing key. The whole text has to match, not a part of it.
        if (node->contains("text") && (*node)["text"].get<std::string>() == text) return true;
    }
    return false;
}

TEST_F(HostRun, WithoutOptionsTheSplashHandsOverToTheStartPageAfterThreeSeconds) {
    // At 60 frames a second, frame 180 is the end of the third second and still shows the splash.
    // Frame 212 is about half a second later, which leaves time for the change of screens.
    ASSERT_EQ(run("--headless --size 320x180 --frames 212 --dump-tree f1.json@1 --dump-tree f180.json@180 "
                  "--dump-tree f212.json@212"),
              0)
        << stderrText;
    // Cameras and the built-in player are left out, so the lists name just the screens. Comparing
    // the whole list also shows that the splash is gone at frame 212 and does not remain under the
    // start page.
    const auto screens = [&](const char* file) {
        std::vector<std::string> kinds;
        const nlohmann::json tree = nlohmann::json::parse(readFile(dir / file));
        for (const nlohmann::json& child : tree["children"]) {
            const std::string type = child["type"].get<std::string>();
            if (type != "Camera" && type != "AutoPlayer") kinds.push_back(type);
        }
        return kinds;
    };
    const nlohmann::json first = nlohmann::json::parse(readFile(dir / "f1.json"));
    ASSERT_EQ(first["children"].size(), 1u);
    EXPECT_EQ(first["children"][0]["name"], "SPLASH_SCREEN_LAYER");
    EXPECT_EQ(first["children"][0]["z"], 1);
    EXPECT_EQ(screens("f180.json"), (std::vector<std::string>{"SplashScreen"}));
    EXPECT_EQ(screens("f212.json"), (std::vector<std::string>{"StartPage"}));
    const nlohmann::json page = nlohmann::json::parse(readFile(dir / "f212.json"));
    EXPECT_TRUE(hasText(page, "PLAY DEMO"));
    EXPECT_TRUE(hasText(page, "World 1:Forest"));
    EXPECT_TRUE(hasText(page, "31/250"));
}

TEST_F(HostRun, ATapOnPlayStartsARunAndStopDemoComesBackToANewStartPage) {
    // The start page opens at once; "STOP DEMO" stands towards the top-right corner.
    std::ofstream(dir / "input.txt") << "40 tap 960 540\n100 tap 1700 1005\n";
    ASSERT_EQ(run("--headless --size 320x180 --start start --frames 140 --script input.txt --dump-tree "
                  "game.json@90 --dump-tree back.json@140"),
              0)
        << stderrText;
    const nlohmann::json game = nlohmann::json::parse(readFile(dir / "game.json"));
    EXPECT_TRUE(hasText(game, "STOP DEMO"));
    std::vector<const nlohmann::json*> nodes;
    collect(game, nodes);
    bool background = false;
    for (const nlohmann::json* node : nodes) background = background || (*node)["type"].get<std::string>() == "GameBg";
    EXPECT_TRUE(background);
    const nlohmann::json back = nlohmann::json::parse(readFile(dir / "back.json"));
    // A single child means that the run was taken out of the scene and not left behind the new
    // page.
    ASSERT_EQ(back["children"].size(), 1u);
    EXPECT_EQ(back["children"][0]["type"], "StartPage");
}

// The WAV of --audio-out: 48 kHz stereo 16-bit, the header's sizes filled in.
struct WavSamples {
    // The zeros stay when a file is rejected, so the caller's checks of rate and channels fail
    // instead of reading rubbish.
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

WavSamples readWav(const fs::path& file) {
    const std::string bytes = readFile(file);
    WavSamples wav;
    // The plain header is 44 bytes long. Bytes 4 to 7 hold a size, so the comparison leaves them
    // out and goes on at 8.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0) return wav;
    // WAV numbers have the lowest byte first. The cast to uint8_t keeps a byte of 128 or more from
    // turning negative and spoiling the other one.
    const auto u16 = [&](std::size_t at) { return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8; };
    const auto u32 = [&](std::size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    wav.channels = u16(22);
    wav.rate = static_cast<int>(u32(24));
    const uint32_t dataBytes = u32(40);
    // The RIFF size counts what follows its own field, 36 bytes of header plus the data. Checking
    // it and the file's length catches a header whose sizes were not filled in at the end, and a
    // file that was cut short.
    if (u32(4) != 36 + dataBytes || bytes.size() != 44 + dataBytes) return WavSamples{};
    wav.samples.resize(dataBytes / 2);
    // The bytes are copied as they are, which gives the right samples on a little-endian machine.
    std::memcpy(wav.samples.data(), bytes.data() + 44, dataBytes);
    return wav;
}

// The loudest sample of each 1/60 s frame.
std::vector<int> framePeaks(const WavSamples& wav) {
    std::vector<int> peaks;
    // At 48000 samples a second one frame of 1/60 s has 800 for each channel, so two channels make
    // 1600 values. An incomplete frame at the end is left out.
    const std::size_t perFrame = 800 * 2;
    for (std::size_t at = 0; at + perFrame <= wav.samples.size(); at += perFrame) {
        int peak = 0;
        // The sample is widened to int first, so the lowest one, -32768, has a positive
        // counterpart.
        for (std::size_t i = at; i < at + perFrame; ++i) peak = std::max(peak, std::abs(static_cast<int>(wav.samples[i])));
        peaks.push_back(peak);
    }
    return peaks;
}

// Every frame adds exactly its time of sound, the background adds silence, and the
// music comes back in the foreground.
TEST_F(HostRun, TheSoundOutputFollowsTheFramesAndTheBackgroundIsSilent) {
    std::ofstream(dir / "away.script") << "20 background\n40 foreground\n";
    ASSERT_EQ(run("--headless --size 320x180 --start start --frames 60 --script away.script --audio-out run.wav"), 0)
        << stderrText;
    // Messages of these sound libraries would mean that the run had looked for a sound device,
    // while its output belongs in the file.
    EXPECT_EQ(stderrText.find("ALSA"), std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("AL lib"), std::string::npos) << stderrText;
    const WavSamples wav = readWav(dir / "run.wav");
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_EQ(wav.channels, 2);
    const std::vector<int> peaks = framePeaks(wav);
    ASSERT_EQ(wav.samples.size(), 60u * 800u * 2u);
    // Frames count from 1 and the list from 0. Frame 20 is already silent and frame 40 sounds
    // again, so both commands act in their own frame.
    for (int frame = 1; frame <= 60; ++frame) {
        const int peak = peaks[static_cast<std::size_t>(frame - 1)];
        if (frame >= 20 && frame < 40) {
            EXPECT_EQ(peak, 0) << "frame " << frame << " is in the background";
        } else {
            EXPECT_GT(peak, 500) << "frame " << frame << " has the start page's music";
        }
    }

    // An odd frame time still adds up: 10 frames of 1/70 s at 48 kHz, the fractions carried.
    ASSERT_EQ(run("--headless --size 320x180 --frames 10 --dt 0.0142857 --audio-out odd.wav"), 0) << stderrText;
    // Ten frames give 10 * 0.0142857 * 48000 = 6857.1, so 6857 samples for each channel. One frame
    // is 685.7 samples; cutting each to 685 would end at 6850.
    EXPECT_EQ(readWav(dir / "odd.wav").samples.size(), 2u * static_cast<std::size_t>(10 * 0.0142857f * 48000));
}

// M mutes, and the next start is muted as well until M is pressed again.
TEST_F(HostRun, TheKeyMMutesAndTheNextStartStaysMuted) {
    std::ofstream(dir / "mute.script") << "6 key down m\n6 key up m\n";
    ASSERT_EQ(run("--headless --size 320x180 --start start --frames 16 --script mute.script --audio-out first.wav"), 0)
        << stderrText;
    const std::vector<int> first = framePeaks(readWav(dir / "first.wav"));
    ASSERT_EQ(first.size(), 16u);
    // Index 4 is frame 5, the last one before the key, and it must have sound, or the silence
    // below would prove nothing. The checks go on at index 7, which is frame 8, so frames 6 and 7
    // are left open around the change.
    EXPECT_GT(first[4], 500);
    for (std::size_t frame = 7; frame < 16; ++frame) EXPECT_EQ(first[frame], 0) << frame;

    // This run has no script and no volume option, so its silence can come only from what the
    // first run stored in the shared writable folder.
    ASSERT_EQ(run("--headless --size 320x180 --start start --frames 8 --audio-out second.wav"), 0) << stderrText;
    const std::vector<int> second = framePeaks(readWav(dir / "second.wav"));
    // The size is asserted first because the largest element of an empty list must not be read.
    ASSERT_EQ(second.size(), 8u);
    EXPECT_EQ(*std::max_element(second.begin(), second.end()), 0);
}

TEST_F(HostRun, SoundOutputsThatCannotWorkAreRefusedWithTwo) {
    // The wording matters here: a run without --headless could also end with 2 for want of a
    // display, so the message shows which rule refused it.
    EXPECT_EQ(run("--audio-out run.wav --frames 1"), 2);
    EXPECT_NE(stderrText.find("--audio-out needs --headless"), std::string::npos) << stderrText;
    EXPECT_EQ(run("--headless --frames 1 --log same.wav --audio-out same.wav"), 2);
    EXPECT_NE(stderrText.find("--log same.wav and --audio-out same.wav name the same file"), std::string::npos) << stderrText;
    EXPECT_EQ(run("--headless --frames 1 --audio-out no-such-dir/run.wav"), 2);
    EXPECT_NE(stderrText.find("cannot create the sound output no-such-dir/run.wav"), std::string::npos) << stderrText;
    EXPECT_EQ(run("--headless --frames 1 --music-volume 2"), 2);
}

}  // namespace
