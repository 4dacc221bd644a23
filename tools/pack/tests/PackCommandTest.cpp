#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SheetPlistReader.h"
#include "TestPictures.h"
#include "tools/pack/PngFile.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

class PackCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("pebble-pack-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void writePicture(const std::string& name, const pack::PixelImage& image) {
        std::string error;
        ASSERT_TRUE(pack::writePng(dir / name, image, error)) << error;
    }

    // Runs the packer with `args`; returns its exit status and keeps its error output.
    int run(const std::vector<std::string>& args) {
        std::string command = PEBBLE_PACK_EMULATOR;
        command += ' ';
        command += quoted(PEBBLE_PACK_EXE);
        for (const std::string& a : args) {
            command += ' ';
            command += quoted(a);
        }
        command += " 2> " + quoted((dir / "stderr.txt").string());
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string errors;
};

TEST_F(PackCommand, WritesAPlistThatDescribesTheTexture) {
    const pack::PixelImage trimmed = packtest::patterned(40, 30, {5, 8, 10, 20}, 1);
    const pack::PixelImage whole = packtest::opaquePatterned(16, 16, 2);
    writePicture("up.png", trimmed);
    writePicture("whole.png", whole);
    const fs::path plist = dir / "out" / "sheet.plist";
    ASSERT_EQ(run({"--output", plist.string(), "swipe/up.png=" + (dir / "up.png").string(),
                   "whole.png=" + (dir / "whole.png").string()}),
              0)
        << errors;

    const packtest::SheetRecord sheet = packtest::readSheetPlist(plist);
    ASSERT_TRUE(sheet.parsed);
    EXPECT_EQ(sheet.format, 2);
    EXPECT_EQ(sheet.textureFileName, "sheet.png");
    ASSERT_EQ(sheet.frames.size(), 2u);

    pack::PixelImage texture;
    std::string error;
    ASSERT_TRUE(pack::readPng(dir / "out" / "sheet.png", texture, error)) << error;
    EXPECT_EQ(packtest::numbersIn(sheet.size), (std::vector<double>{double(texture.width), double(texture.height)}));

    const packtest::FrameRecord& up = sheet.frames.at("swipe/up.png");
    EXPECT_EQ(up.offset, "{-10,-3}");
    EXPECT_EQ(up.sourceColorRect, "{{5,8},{10,20}}");
    EXPECT_EQ(up.sourceSize, "{40,30}");
    ASSERT_TRUE(up.hasRotated);
    const std::vector<double> rect = packtest::numbersIn(up.frame);
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_EQ(rect[2], 10);
    EXPECT_EQ(rect[3], 20);
    // The frame's pixels in the texture are the kept part of the source.
    for (int oy = 0; oy < 20; ++oy) {
        for (int ox = 0; ox < 10; ++ox) {
            const int tx = up.rotated ? int(rect[0]) + 19 - oy : int(rect[0]) + ox;
            const int ty = up.rotated ? int(rect[1]) + ox : int(rect[1]) + oy;
            ASSERT_EQ(std::memcmp(texture.at(tx, ty), trimmed.at(5 + ox, 8 + oy), 4), 0) << ox << "," << oy;
        }
    }

    const packtest::FrameRecord& w = sheet.frames.at("whole.png");
    EXPECT_EQ(w.offset, "{0,0}");
    EXPECT_EQ(w.sourceColorRect, "{{0,0},{16,16}}");
    EXPECT_EQ(w.sourceSize, "{16,16}");
}

TEST_F(PackCommand, UnreadablePictureFailsWithItsNameAndWritesNothing) {
    {
        std::ofstream(dir / "broken.png") << "this is not a picture";
    }
    writePicture("good.png", packtest::opaquePatterned(4, 4));
    const fs::path plist = dir / "sheet.plist";
    const std::pair<const char*, std::string> cases[] = {
        {"not a PNG", (dir / "broken.png").string()},
        {"missing", (dir / "missing.png").string()},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(run({"--output", plist.string(), "good.png=" + (dir / "good.png").string(), "bad.png=" + path}), 1);
        EXPECT_NE(errors.find(path), std::string::npos) << errors;
        EXPECT_NE(errors.find("bad.png"), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(plist));
        EXPECT_FALSE(fs::exists(dir / "sheet.png"));
    }
}

TEST_F(PackCommand, WrongUsageExplainsItself) {
    writePicture("good.png", packtest::opaquePatterned(4, 4));
    const std::string good = "good.png=" + (dir / "good.png").string();
    const std::vector<std::string> cases[] = {
        {good},                                               // no output
        {"--output", (dir / "x.txt").string(), good},         // output is not a plist
        {"--output", (dir / "x.plist").string()},             // no pictures
        {"--output", (dir / "x.plist").string(), "good.png"}, // not NAME=FILE
        {"--output", (dir / "x.plist").string(), "--padding", "two", good},
        {"--output", (dir / "x.plist").string(), "--shiny", good},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_NE(errors.find("usage: pebble-pack"), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(dir / "x.plist"));
}

}  // namespace
