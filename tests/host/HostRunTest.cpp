// The built program end to end: it loads the game library, runs headless frames, writes
// its log, dumps and screenshots, and refuses bad command lines, bad scripts and a
// window without a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HostRun : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pebble-host-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "writable");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program in `dir` with `args`; returns its exit code, keeps its stderr.
    int run(const std::string& args, const std::string& environment = "") {
        const std::string command = "cd '" + dir.string() + "' && " + environment + " " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR
                                    "/pebble-hoppers' " + args + " --writable writable >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        stderrText = readFile(dir / "stderr.txt");
        stdoutText = readFile(dir / "stdout.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string stderrText;
    std::string stdoutText;
};

TEST_F(HostRun, HeadlessFramesRunTheGameAndLogEveryLine) {
    ASSERT_EQ(run("--headless --frames 3 --log run.log --stats"), 0) << stderrText;
    const std::string log = readFile(dir / "run.log");
    // The library entry's Android-style line, in the file and on stderr.
    EXPECT_NE(log.find("D/main: "), std::string::npos) << log;
    EXPECT_NE(stderrText.find("D/main: "), std::string::npos);
    EXPECT_NE(stdoutText.find("stats: frames 3"), std::string::npos) << stdoutText;
    EXPECT_NE(stdoutText.find("stats: draw_calls"), std::string::npos);
}

TEST_F(HostRun, TreeDumpsAndScreenshotsAreWrittenAfterTheirFrames) {
    std::ofstream(dir / "input.txt") << "1 tap 960 540\n2 dump-tree scripted.json\n";
    ASSERT_EQ(run("--headless --size 640x360 --frames 2 --script input.txt --dump-tree tree.json@1 "
                  "--screenshot shot.png@2"),
              0)
        << stderrText;
    for (const char* name : {"tree.json", "scripted.json"}) {
        SCOPED_TRACE(name);
        const nlohmann::json tree = nlohmann::json::parse(readFile(dir / name));
        EXPECT_TRUE(tree["type"].is_string());
        EXPECT_TRUE(tree["children"].is_array());
    }
    if (stderrText.find("null backend") != std::string::npos) {
        // No EGL display here: nothing was drawn, so there is no picture to write.
        EXPECT_FALSE(fs::exists(dir / "shot.png"));
        EXPECT_NE(stderrText.find("no screenshot shot.png"), std::string::npos);
    } else {
        const std::string png = readFile(dir / "shot.png");
        ASSERT_GE(png.size(), 8u) << stderrText;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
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
    const std::string node = tree.substr(coin, tree.find("\"children\"", coin) - coin);
    EXPECT_NE(node.find("\"state\":0"), std::string::npos) << node;
    EXPECT_NE(node.find("\"objectType\":3"), std::string::npos) << node;
    EXPECT_NE(node.find("\"id\":\"coin\""), std::string::npos) << node;
    EXPECT_NE(tree.find("\"type\":\"TestDrawNode\""), std::string::npos);
}

TEST_F(HostRun, TheSameSeedGivesTheSameRun) {
    std::ofstream(dir / "input.txt") << "5 swipe up\n20 tap 960 540\n30 background\n33 foreground\n";
    for (const char* name : {"first.json", "second.json"}) {
        ASSERT_EQ(run("--headless --size 320x180 --seed 7 --frames 45 --script input.txt --dump-tree " +
                      std::string(name) + "@45"),
                  0)
            << stderrText;
    }
    const std::string first = readFile(dir / "first.json");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile(dir / "second.json"));
}

TEST_F(HostRun, ScriptQuitEndsTheRunEarly) {
    std::ofstream(dir / "input.txt") << "2 quit\n3 dump-tree late.json\n";
    ASSERT_EQ(run("--headless --frames 10 --script input.txt --stats"), 0) << stderrText;
    EXPECT_NE(stdoutText.find("stats: frames 2"), std::string::npos) << stdoutText;
    EXPECT_FALSE(fs::exists(dir / "late.json"));
}

TEST_F(HostRun, BadCommandLinesAndScriptsExitWithTwo) {
    EXPECT_EQ(run("--headless --warp 9"), 2);
    EXPECT_NE(stderrText.find("unknown option '--warp'"), std::string::npos) << stderrText;

    std::ofstream(dir / "bad.txt") << "1 tap 1 1\n# fine so far\n5 swipe sideways\n";
    EXPECT_EQ(run("--headless --frames 10 --script bad.txt"), 2);
    EXPECT_NE(stderrText.find("bad.txt:3: expected up, down, left or right"), std::string::npos) << stderrText;
    // The script is read before the game starts.
    EXPECT_EQ(stderrText.find("D/main"), std::string::npos);

    EXPECT_EQ(run("--headless --script missing.txt"), 2);
    EXPECT_NE(stderrText.find("missing.txt: cannot read the script file"), std::string::npos) << stderrText;
}

TEST_F(HostRun, AWindowWithoutADisplayExitsWithTwo) {
    EXPECT_EQ(run("--frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 2);
    EXPECT_NE(stderrText.find("no display"), std::string::npos) << stderrText;
}

TEST_F(HostRun, HelpPrintsTheUsage) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(stdoutText.find("usage: pebble-hoppers"), std::string::npos);
}

}  // namespace
