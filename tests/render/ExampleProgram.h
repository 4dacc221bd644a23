// The render tests of the examples run the built programs (bin/example-<name>) as a
// person would, in a temporary directory, and look at the PNG they write: helpers to run
// one, to read its picture and to find colours in it. Tests skip on a machine with no
// headless OpenGL ES 3. It does not build the programs: the build makes render-tests
// depend on them.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/GLView.h"
#include "engine/core/Math.h"
#include "engine/host/gl/HeadlessEglSurface.h"
#include "engine/render/Image.h"
#include "render/GlRequired.h"
#include "support/TempDir.h"

extern char** environ;

namespace engine::test {

struct ProgramRun {
    int exitCode = -1;   // -1: did not start or did not exit normally
    std::string output;  // stdout and stderr
};

// Runs `program` from PEBBLE_BIN_DIR with `args`, in `directory`; its output goes to
// `directory`/<program>.log and into the result. `environment` sets variables (a nullopt
// value removes one) on top of the test's own.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& directory,
                             const std::map<std::string, std::optional<std::string>>& environment = {}) {
    const std::string path = std::string(PEBBLE_BIN_DIR) + "/" + program;
    const std::filesystem::path log = directory / (program + ".log");

    // A cross build runs the program through its emulator ("qemu-aarch64 -L DIR").
    std::vector<std::string> argStrings;
    std::istringstream emulator(PEBBLE_TEST_EMULATOR);
    for (std::string word; emulator >> word;) argStrings.push_back(word);
    argStrings.push_back(path);
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!environment.contains(entry.substr(0, entry.find('=')))) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : environment) {
        if (value) envStrings.push_back(name + "=" + *value);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    ProgramRun run;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.output = std::string("cannot start ") + argv[0];
        return run;
    }
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(log, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// A decoded PNG (opaque pictures: premultiplied equals straight).
struct Picture {
    Image image;

    int width() const { return image.width; }
    int height() const { return image.height; }
    // Pixel (x, y) from the top-left corner.
    Color4B at(int x, int y) const {
        const uint8_t* p = &image.pixels[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline Picture readPicture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {Image::decodePng(bytes.data(), bytes.size(), file.string())};
}

// Largest difference of the red, green and blue channels.
inline int colourDistance(Color4B a, Color4B b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

inline ::testing::AssertionResult looksLike(Color4B actual, Color4B expected, int tolerance) {
    if (colourDistance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                         << "), expected (" << int(expected.r) << "," << int(expected.g) << ","
                                         << int(expected.b) << ") within " << tolerance;
}

// Pixels of one colour inside a rectangle of the picture: how many, their centre and
// their bounding box (pixels, y down; inclusive).
struct ColourPatch {
    int count = 0;
    float centreX = 0, centreY = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
};

inline ColourPatch findColour(const Picture& picture, int x0, int y0, int x1, int y1, Color4B colour,
                              int tolerance) {
    ColourPatch patch;
    patch.left = x1;
    patch.top = y1;
    double sumX = 0, sumY = 0;
    for (int y = std::max(0, y0); y < std::min(y1, picture.height()); ++y) {
        for (int x = std::max(0, x0); x < std::min(x1, picture.width()); ++x) {
            if (colourDistance(picture.at(x, y), colour) > tolerance) continue;
            ++patch.count;
            sumX += x;
            sumY += y;
            patch.left = std::min(patch.left, x);
            patch.right = std::max(patch.right, x);
            patch.top = std::min(patch.top, y);
            patch.bottom = std::max(patch.bottom, y);
        }
    }
    if (patch.count > 0) {
        patch.centreX = float(sumX / patch.count);
        patch.centreY = float(sumY / patch.count);
    }
    return patch;
}

// Runs examples headless in a fresh temporary directory and reads their pictures. Without
// headless GL (the programs would say so and draw nothing) a test fails, or skips where
// the run allows it (GlRequired.h).
class ExampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const std::string noGlReason = [] {
            std::string reason;
            return HeadlessEglSurface::create(1, 1, GLContextAttrs{}, &reason) ? std::string() : reason;
        }();
        if (!noGlReason.empty()) PEBBLE_NO_GL("headless OpenGL ES 3", noGlReason);
        ASSERT_FALSE(directory.empty());
    }

    ProgramRun run(const std::string& name, const std::vector<std::string>& args,
                   const std::map<std::string, std::optional<std::string>>& environment = {}) {
        return runProgram("example-" + name, args, directory, environment);
    }

    // example-<name> --output FILE with `args`; an empty picture (and a failure) unless
    // the program exits 0 and the file decodes.
    Picture draw(const std::string& name, std::vector<std::string> args) {
        const std::string file = name + "-" + std::to_string(++runs) + ".png";
        args.insert(args.begin(), {"--output", file});
        const ProgramRun result = run(name, args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        if (result.exitCode != 0) return {};
        Picture picture = readPicture(directory / file);
        EXPECT_FALSE(picture.image.empty()) << result.output;
        return picture;
    }

    TempDir directoryHolder;
    const std::filesystem::path& directory = directoryHolder.path();
    int runs = 0;
};

}  // namespace engine::test
