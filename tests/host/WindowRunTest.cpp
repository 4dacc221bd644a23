// The program in a real window (Xvfb, driven by xdotool): the up arrow and a mouse drag
// reach the game as swipes, a resized window maps input through its new size, Escape is
// the back key that leaves the run, and the recording of it all plays again headless.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/ReadFile.h"

namespace {

using engine::test::readFile;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t spawnShell(const std::string& command) {
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    return pid;
}

// Ends `pid` (one of ours) with `signal` and returns its exit code, or -1.
int stop(pid_t pid, int signal) {
    if (pid <= 0) return -1;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WindowRun : public testing::Test {
protected:
    void SetUp() override {
        const char* noGl = std::getenv("PEBBLE_TESTS_ALLOW_NO_GL");
        if (noGl && std::string(noGl) == "1") GTEST_SKIP() << "no OpenGL ES 3 here: no window can be drawn";
        ASSERT_EQ(std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null"), 0)
            << "Xvfb and xdotool are needed (tools/install-deps installs them)";
        dir = fs::temp_directory_path() / ("pebble-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "writable");
        xvfb = spawnShell("exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>'" + (dir / "display").string() +
                          "' 2>/dev/null");
        ASSERT_GT(xvfb, 0);
        ASSERT_TRUE(waitUntil([&] { return readFile(dir / "display").find('\n') != std::string::npos; }))
            << "Xvfb did not start";
        // Appended, clear of a GCC 12 false -Wrestrict on ":" + string.
        const std::string number = readFile(dir / "display");
        display = ":";
        display.append(number, 0, number.find('\n'));
    }
    void TearDown() override {
        stop(game, SIGKILL);
        stop(xvfb, SIGTERM);
        if (!dir.empty()) fs::remove_all(dir);
    }

    template <typename Condition>
    static bool waitUntil(Condition condition, int seconds = 60) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (!condition()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    int xdotool(const std::string& args) {
        return std::system(("DISPLAY=" + display + " timeout 60 xdotool " + args + " >/dev/null 2>&1").c_str());
    }

    // The game's window, as xdotool names it.
    std::string windowId() {
        std::system(("DISPLAY=" + display + " xdotool search --name pebbleHoppers > '" + (dir / "window").string() + "'")
                        .c_str());
        const std::string found = readFile(dir / "window");
        return found.substr(0, found.find('\n'));
    }

    bool recorded(const std::string& text) {
        return waitUntil([&] { return readFile(dir / "played.script").find(text) != std::string::npos; });
    }

    fs::path dir;
    std::string display;
    pid_t xvfb = -1;
    pid_t game = -1;
};

TEST_F(WindowRun, ArrowsAndMouseDragsSwipeEscapeLeavesAndTheRecordingPlaysAgain) {
    // The window's libraries (X11, D-Bus, the GL driver) keep allocations at exit that the
    // leak checker of an asan build reports through stacks it cannot walk; the window
    // run leaves leaks to the headless replay below, which runs the same game code.
    game = spawnShell("cd '" + dir.string() + "' && DISPLAY=" + display +
                      " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" exec " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR
                      "/pebble-hoppers' --start game --size 640x360 --record played.script --writable writable "
                      ">stdout.txt 2>stderr.txt");
    ASSERT_GT(game, 0);
    ASSERT_EQ(xdotool("search --sync --name pebbleHoppers"), 0) << readFile(dir / "stderr.txt");
    const std::string window = windowId();
    ASSERT_FALSE(window.empty());

    // The up arrow: a key event and a 200-unit swipe up from the centre (3 units a pixel).
    ASSERT_EQ(xdotool("key --window " + window + " Up"), 0);
    ASSERT_TRUE(recorded(" key down arrow-up\n")) << readFile(dir / "played.script");
    ASSERT_TRUE(recorded(" touch begin 100 960 540\n"));
    ASSERT_TRUE(recorded(" touch end 100 960 740\n"));

    // A mouse drag is finger 0, mapped from window pixels to design units.
    ASSERT_EQ(xdotool("mousemove --window " + window + " 320 200 mousedown 1 mousemove --window " + window +
                      " 320 120 mouseup 1"),
              0);
    ASSERT_TRUE(recorded(" touch begin 0 960 480\n")) << readFile(dir / "played.script");
    ASSERT_TRUE(recorded(" touch end 0 960 720\n"));

    // Narrower: the design height stays 1080, the width follows (480 × 3 = 1440), so the
    // centre, where the next swipe starts, moves.
    ASSERT_EQ(xdotool("windowsize " + window + " 480 360"), 0);
    ASSERT_TRUE(waitUntil([&] {
        xdotool("key --window " + window + " Down");
        return waitUntil([&] { return readFile(dir / "played.script").find(" touch begin 100 720 540\n") !=
                                      std::string::npos; },
                         1);
    })) << readFile(dir / "played.script");

    ASSERT_EQ(xdotool("key --window " + window + " Escape"), 0);
    ASSERT_TRUE(recorded(" key up back\n")) << readFile(dir / "played.script");
    EXPECT_EQ(stop(game, SIGTERM), 0) << readFile(dir / "stderr.txt");
    game = -1;

    const std::string script = readFile(dir / "played.script");
    const std::size_t end = script.find("# the run ended after frame ");
    ASSERT_NE(end, std::string::npos) << script;
    const std::string frames = script.substr(end + 28, script.find('\n', end) - end - 28);
    const std::string replay = "cd '" + dir.string() + "' && " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR
                               "/pebble-hoppers' --headless --size 640x360 --start game --frames " +
                               frames + " --script played.script --dump-tree tree.json@" + frames +
                               " --writable writable >/dev/null 2>replay.txt";
    ASSERT_EQ(std::system(replay.c_str()), 0) << readFile(dir / "replay.txt");
    // The back key left the run in the replay too.
    EXPECT_NE(readFile(dir / "tree.json").find("\"type\":\"StartPage\""), std::string::npos);
}

}  // namespace
