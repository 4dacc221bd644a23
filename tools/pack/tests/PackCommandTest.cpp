/*
 * Runs the real packer as a separate process and checks its exit status, its error output and the
 * files it leaves. The fixture gives each test a fresh folder; a test writes its pictures there,
 * calls run, then reads the plists and the texture back and compares them with the source pixels.
 * The error text and the folder are shared through the fixture, and each run replaces the error
 * text of the one before.
 */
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

// Quotes one word for the POSIX shell. Nothing is special inside single quotes except the quote
// itself, which is written by closing the string, adding an escaped quote and opening it again:
// it's becomes 'it'\''s'.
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
        // The test name and the process id keep tests that run at the same time out of each
        // other's folders; the removal below clears what an earlier process with the same id may
        // have left.
        dir = fs::temp_directory_path() /
              ("pebble-pack-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The ASSERT returns only from this helper, so after a failed write the test is marked as
    // failed but its body carries on.
    void writePicture(const std::string& name, const pack::PixelImage& image) {
        std::string error;
        ASSERT_TRUE(pack::writePng(dir / name, image, error)) << error;
    }

    // Runs the packer with `args`; returns its exit status and keeps its error output.
    int run(const std::vector<std::string>& args) {
        // Left unquoted, unlike the other parts, so that the shell can split it into a command and
        // its arguments.
        std::string command = PEBBLE_PACK_EMULATOR;
        command += ' ';
        command += quoted(PEBBLE_PACK_EXE);
        for (const std::string& a : args) {
            command += ' ';
            command += quoted(a);
        }
        // The shell empties the file on each run, so `errors` never mixes the output of two runs.
        command += " 2> " + quoted((dir / "stderr.txt").string());
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        // The shell passes on the packer's exit status. If the shell itself did not exit normally
        // the result is -1, which no test expects.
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
    // The "out" folder does not exist yet, so this also checks that the packer creates it.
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
    // The kept rectangle's centre is (5 + 5, 8 + 10) = (10, 18) and the picture's is (20, 15).
    // That gives 10 - 20 = -10 across and, with up as positive, 15 - 18 = -3.
    EXPECT_EQ(up.offset, "{-10,-3}");
    EXPECT_EQ(up.sourceColorRect, "{{5,8},{10,20}}");
    EXPECT_EQ(up.sourceSize, "{40,30}");
    ASSERT_TRUE(up.hasRotated);
    const std::vector<double> rect = packtest::numbersIn(up.frame);
    ASSERT_EQ(rect.size(), 4u);
    // Width and height are those of the unturned frame, so these values hold whether or not the
    // packer turned it.
    EXPECT_EQ(rect[2], 10);
    EXPECT_EQ(rect[3], 20);
    // The frame's pixels in the texture are the kept part of the source.
    for (int oy = 0; oy < 20; ++oy) {
        for (int ox = 0; ox < 10; ++ox) {
            // In a turned frame the source row picks the column, counted from the right, and the
            // source column picks the row. Kept pixel (0, 0) lands at x + 19, y, and (0, 19) lands
            // at x, y.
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

TEST_F(PackCommand, SeveralPlistsShareOneTextureAndTheSameInputGivesTheSameBytes) {
    // Different seeds and sizes make the pictures distinguishable, so a frame that shows the wrong
    // picture fails the pixel comparison.
    const pack::PixelImage pictures[] = {packtest::opaquePatterned(30, 12, 1), packtest::patterned(20, 24, {2, 3, 14, 18}, 2),
                                         packtest::opaquePatterned(16, 40, 3), packtest::opaquePatterned(9, 9, 4)};
    const char* const files[] = {"p0.png", "p1.png", "p2.png", "p3.png"};
    for (int i = 0; i < 4; ++i) writePicture(files[i], pictures[i]);
    auto picture = [&](const std::string& name, int i) { return name + "=" + (dir / files[i]).string(); };
    // The same frame name may stand in two plists: each plist has its own frame.
    auto pack = [&](const fs::path& out) {
        return run({"--texture", "scenery.png", "--output", (out / "trees.plist").string(), picture("pine.png", 0),
                    picture("both.png", 1), "--output", (out / "items.plist").string(), picture("sun.png", 2),
                    picture("both.png", 3)});
    };
    ASSERT_EQ(pack(dir / "first"), 0) << errors;
    // With --texture the texture takes the given name, and none may appear under the name of a
    // plist.
    EXPECT_FALSE(fs::exists(dir / "first" / "trees.png"));
    EXPECT_FALSE(fs::exists(dir / "first" / "items.png"));

    pack::PixelImage texture;
    std::string error;
    ASSERT_TRUE(pack::readPng(dir / "first" / "scenery.png", texture, error)) << error;
    struct Expected {
        const char* plist;
        const char* frame;
        // Index into `pictures`; `kept` is the part of that picture expected to survive trimming.
        int picture;
        pack::PixelRect kept;
    };
    const Expected expected[] = {{"trees.plist", "pine.png", 0, {0, 0, 30, 12}},
                                 {"trees.plist", "both.png", 1, {2, 3, 14, 18}},
                                 {"items.plist", "sun.png", 2, {0, 0, 16, 40}},
                                 {"items.plist", "both.png", 3, {0, 0, 9, 9}}};
    std::vector<pack::PixelRect> regions;
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.plist) + " " + e.frame);
        const packtest::SheetRecord sheet = packtest::readSheetPlist(dir / "first" / e.plist);
        ASSERT_TRUE(sheet.parsed);
        EXPECT_EQ(sheet.textureFileName, "scenery.png");
        EXPECT_EQ(sheet.frames.size(), 2u);
        EXPECT_EQ(packtest::numbersIn(sheet.size), (std::vector<double>{double(texture.width), double(texture.height)}));
        ASSERT_EQ(sheet.frames.count(e.frame), 1u);
        const packtest::FrameRecord& record = sheet.frames.at(e.frame);
        const std::vector<double> rect = packtest::numbersIn(record.frame);
        ASSERT_EQ(rect.size(), 4u);
        const int x0 = int(rect[0]);
        const int y0 = int(rect[1]);
        // The region is stored as it covers the texture, so a turned frame swaps its sides: kept
        // 14 x 18 takes 18 x 14 texture pixels. The overlap check below depends on this.
        regions.push_back(record.rotated ? pack::PixelRect{x0, y0, e.kept.height, e.kept.width}
                                         : pack::PixelRect{x0, y0, e.kept.width, e.kept.height});
        for (int oy = 0; oy < e.kept.height; ++oy) {
            for (int ox = 0; ox < e.kept.width; ++ox) {
                const int tx = record.rotated ? x0 + e.kept.height - 1 - oy : x0 + ox;
                const int ty = record.rotated ? y0 + ox : y0 + oy;
                ASSERT_EQ(std::memcmp(texture.at(tx, ty), pictures[e.picture].at(e.kept.x + ox, e.kept.y + oy), 4), 0);
            }
        }
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        for (std::size_t j = i + 1; j < regions.size(); ++j) {
            const pack::PixelRect& a = regions[i];
            const pack::PixelRect& b = regions[j];
            // Two rectangles are apart when one ends at or before the start of the other in x or
            // in y; touching edges are allowed.
            EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y)
                << i << " and " << j << " overlap";
        }
    }

    // Same pictures and arguments but another folder, so the comparison also shows that the output
    // folder does not find its way into the files.
    ASSERT_EQ(pack(dir / "second"), 0) << errors;
    for (const char* file : {"scenery.png", "trees.plist", "items.plist"}) {
        std::ifstream a(dir / "first" / file, std::ios::binary);
        std::ifstream b(dir / "second" / file, std::ios::binary);
        std::stringstream first;
        std::stringstream second;
        first << a.rdbuf();
        second << b.rdbuf();
        // A missing file reads as empty text, and two missing files would compare equal; this
        // check rules that out.
        EXPECT_FALSE(first.str().empty()) << file;
        EXPECT_EQ(first.str(), second.str()) << file;
    }
}

TEST_F(PackCommand, UnreadablePictureFailsWithItsNameAndWritesNothing) {
    {
        // The unnamed stream is destroyed at the end of the statement, which puts the text on disk
        // before the packer runs.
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
        // The good picture comes first, so the failure happens after one picture has already been
        // read, and still no file may appear.
        EXPECT_EQ(run({"--output", plist.string(), "good.png=" + (dir / "good.png").string(), "bad.png=" + path}), 1);
        EXPECT_NE(errors.find(path), std::string::npos) << errors;
        EXPECT_NE(errors.find("bad.png"), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(plist));
        // The texture would get this name by default, taken from sheet.plist.
        EXPECT_FALSE(fs::exists(dir / "sheet.png"));
    }
}

TEST_F(PackCommand, WrongUsageExplainsItself) {
    writePicture("good.png", packtest::opaquePatterned(4, 4));
    const std::string good = "good.png=" + (dir / "good.png").string();
    // Each case has a fault that the packer finds while parsing its arguments. The picture used is
    // valid, so an exit status of 2 can only come from the usage and not from reading a file.
    const std::vector<std::string> cases[] = {
        {good},                                               // no output
        {"--output", (dir / "x.txt").string(), good},         // output is not a plist
        {"--output", (dir / "x.plist").string()},             // no pictures
        {"--output", (dir / "x.plist").string(), "good.png"}, // not NAME=FILE
        {"--output", (dir / "x.plist").string(), "--padding", "two", good},
        {"--output", (dir / "x.plist").string(), "--shiny", good},
        // Several plists share a texture only when it is named, and lie beside it.
        {"--output", (dir / "x.plist").string(), good, "--output", (dir / "y.plist").string(), good},
        {"--texture", "t.png", "--output", (dir / "x.plist").string(), good, "--output",
         (dir / "sub" / "y.plist").string(), good},
        {"--texture", "t.png", "--output", (dir / "x.plist").string(), good, "--output", (dir / "x.plist").string(),
         good},
        {"--texture", "t.png", "--output", (dir / "x.plist").string(), good, "--output", (dir / "y.plist").string()},
        {"--texture", "sub/t.png", "--output", (dir / "x.plist").string(), good},
        {"--texture", "t.jpg", "--output", (dir / "x.plist").string(), good},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_NE(errors.find("usage: pebble-pack"), std::string::npos) << errors;
    }
    // Checking once after the loop is enough, since a file written by any of the cases would still
    // be there.
    EXPECT_FALSE(fs::exists(dir / "x.plist"));
    EXPECT_FALSE(fs::exists(dir / "t.png"));
}

}  // namespace
