// The whole flow with nothing to read: an empty resource folder, and an asset archive that
// is not there. Every image, model, font, level and settings file is missing, and still
// the splash hands over to the start page, a tap where "PLAY DEMO" stands starts a run,
// and the run goes on past a tap where "STOP DEMO" would stand, without a crash or a
// sanitizer report (the program is the one built under the same preset). A button whose
// plate image is missing has no size and so no touch rectangle: without the interface
// sheet "STOP DEMO" cannot be pressed, and the run stays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ReadFile.h"

namespace {

using engine::test::readFile;

namespace fs = std::filesystem;

// The kinds of the screens on the root scene of a tree dump (its camera left out).
std::string screens(const fs::path& dump) {
    const nlohmann::json tree = nlohmann::json::parse(readFile(dump));
    std::string kinds;
    for (const nlohmann::json& child : tree["children"]) {
        if (child["type"] != "Camera") kinds += child["type"].get<std::string>() + " ";
    }
    return kinds;
}

struct Case {
    const char* name;
    const char* resources;  // relative to the run's folder
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MissingResourcesSoak : public testing::TestWithParam<Case> {};

TEST_P(MissingResourcesSoak, TheFlowRunsFromTheSplashIntoARunThatGoesOn) {
    const fs::path dir = fs::temp_directory_path() / ("pebble-soak-missing-" + std::to_string(::getpid()) + "-" +
                                                      GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "writable");
    // The splash leaves after 3 s (frame 180) and the start page zooms in for 0.5 s.
    std::ofstream(dir / "flow.script") << "260 tap 960 540\n"      // "PLAY DEMO", the page's centre
                                          "420 tap 1700 1005\n";   // "STOP DEMO", top right
    const std::string command = "cd '" + dir.string() + "' && '" PEBBLE_BIN_DIR
                                "/pebble-hoppers' --headless --size 320x180 --frames 520 --resources " +
                                GetParam().resources +
                                " --writable writable --script flow.script --dump-tree splash.json@100"
                                " --dump-tree start.json@240 --dump-tree game.json@400 --dump-tree back.json@520"
                                " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    const std::string errors = readFile(dir / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    ASSERT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(screens(dir / "splash.json"), "SplashScreen ");
    EXPECT_EQ(screens(dir / "start.json"), "StartPage ");
    EXPECT_EQ(screens(dir / "game.json"), "Game ");
    EXPECT_EQ(screens(dir / "back.json"), "Game ");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(, MissingResourcesSoak,
                         testing::Values(Case{"EmptyFolder", "empty"},
                                         Case{"MissingArchive", "pebble-hoppers-assets.zip"}),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
