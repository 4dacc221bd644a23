// The game from the built asset archive (build/<preset>/pebble-hoppers-assets.zip): it
// plays exactly as from the resource folder, the archive is rebuilt byte for byte from
// the same folder, and a missing archive runs like an empty resource folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ReadFile.h"

namespace {

using engine::test::readFile;

namespace fs = std::filesystem;

// Runs the built programs in a scratch directory and compares what they leave there: tree dumps,
// logs, archives and error text. The game is played once from the resource folder and once from
// the archive, and replaceAll rewrites the folder's paths in the first dump so that the two can be
// compared as plain text. The archive tool is run again to compare its output with the built
// archive, and the game is also started on an archive that is missing or broken.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
    // again: "aa" with "a" to "ab" gives "abab". `from` must not be empty, since an empty text is
    // found everywhere.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class AssetArchiveRun : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() /
              ("pebble-archive-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a built program in `dir`; returns its exit code and keeps its stderr.
    int run(const std::string& program, const std::string& args) {
        // Relative file names in `args` land in `dir`, because the shell changes there first.
        const std::string command = "cd '" + dir.string() + "' && " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR "/" +
                                    program + "' " + args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        stderrText = readFile(dir / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string stderrText;
};

TEST_F(AssetArchiveRun, TheArchivePlaysAsTheFolder) {
    // Made absolute because the program runs in another directory, and normalized so that the text
    // matches the paths in the dump.
    const std::string archive = fs::absolute(PEBBLE_ASSET_ARCHIVE).lexically_normal().string();
    const std::string folder = fs::absolute(PEBBLE_RESOURCE_DIR).lexically_normal().string();
    ASSERT_TRUE(fs::is_regular_file(archive)) << archive;
    // A small frame: the software renderer's time is not the point here.
    const std::string play = "--headless --size 160x90 --start game --autoplay --frames 600 ";
    ASSERT_EQ(run("pebble-hoppers", play + "--writable w1 --log folder.log --dump-tree folder.json@600"), 0)
        << stderrText;
    ASSERT_EQ(run("pebble-hoppers", play + "--writable w2 --log archive.log --dump-tree archive.json@600 "
                                           "--resources '" + archive + "'"),
              0)
        << stderrText;

    // Sprites name the file their texture came from; that is the one difference allowed.
    const std::string fromArchive = readFile(dir / "archive.json");
    EXPECT_NE(fromArchive.find(archive + "/graphics/"), std::string::npos) << "textures came out of the archive";
    EXPECT_EQ(replaceAll(readFile(dir / "folder.json"), folder + "/", archive + "/"), fromArchive);
    // Compared without any replacement, so the log must not depend on where the resources came
    // from.
    EXPECT_EQ(readFile(dir / "folder.log"), readFile(dir / "archive.log"));
}

TEST_F(AssetArchiveRun, TheArchiveIsRebuiltByteForByte) {
    ASSERT_EQ(run("pebble-archive", "--output again.zip '" PEBBLE_RESOURCE_DIR "'"), 0) << stderrText;
    const std::string again = readFile(dir / "again.zip");
    EXPECT_FALSE(again.empty());
    // A plain comparison keeps the archives' bytes out of the failure message.
    EXPECT_TRUE(again == readFile(PEBBLE_ASSET_ARCHIVE)) << "same files, same archive, whenever it is made";

    // Exit code 2 stands for a wrong command line, 1 for a folder that could not be used.
    EXPECT_EQ(run("pebble-archive", "--output x.zip"), 2);
    EXPECT_EQ(run("pebble-archive", "--output x.zip missing-folder"), 1);
    EXPECT_NE(stderrText.find("missing-folder"), std::string::npos) << stderrText;
}

TEST_F(AssetArchiveRun, AMissingArchiveRunsLikeAnEmptyResourceFolder) {
    ASSERT_EQ(run("pebble-hoppers", "--headless --size 320x180 --start game --frames 30 --writable w "
                                    "--resources missing.zip --dump-tree tree.json@30"),
              0)
        << stderrText;
    EXPECT_NE(stderrText.find("missing.zip does not exist"), std::string::npos) << stderrText;
    EXPECT_FALSE(readFile(dir / "tree.json").empty());

    std::ofstream(dir / "broken.zip") << "not a zip archive";
    ASSERT_EQ(run("pebble-hoppers", "--headless --size 320x180 --start game --frames 30 --writable w "
                                    "--resources broken.zip"),
              0)
        << stderrText;
    EXPECT_NE(stderrText.find("cannot open archive"), std::string::npos) << stderrText;

    // Something that is there but is neither is called what it is.
    ASSERT_EQ(run("pebble-hoppers", "--headless --size 320x180 --start game --frames 2 --writable w "
                                    "--resources /dev/null"),
              0)
        << stderrText;
    EXPECT_NE(stderrText.find("/dev/null is a device, neither a directory nor an archive"), std::string::npos)
        << stderrText;
}

}  // namespace
