/*
 * Runs file lookup, reading and writing against a real folder as the resource root. A name is
 * checked, looked up in the search paths in order and then in the root, and refused if links lead
 * it out of the permitted folders. Writes go only to the writable folder and are held to the same
 * limits. The lookup is a singleton that caches its answers, so the tests change its settings
 * mid-way to catch stale entries and depend on the fixture to restore them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>

#include "engine/core/FileUtils.h"
#include "engine/core/FileUtilsFixture.h"
#include "engine/core/Log.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace engine {
namespace {

using engine::test::readFile;

namespace fs = std::filesystem;

// Gives the copies of a.txt different contents, so the text that comes back tells which folder
// answered.
class FileUtilsTest : public FileUtilsFixture {
protected:
    // The base SetUp has to run first, because it saves the old settings that useResourceRoot()
    // then replaces. The root is a subfolder of the scratch folder, so "outside" is its neighbour
    // and a name that climbs out would meet an existing file.
    void SetUp() override {
        FileUtilsFixture::SetUp();
        root = tmp.path() / "res";
        tmp.write("res/a.txt", "root");
        tmp.write("res/sub/a.txt", "sub");
        tmp.write("res/sub/only.txt", "only in sub");
        tmp.write("res/other/a.txt", "other");
        useResourceRoot(root.string());
    }

    fs::path root;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    EXPECT_EQ(contentsOf("a.txt"), "root");
    files().setSearchPaths({"sub", "other"});
    EXPECT_EQ(contentsOf("a.txt"), "sub");
    EXPECT_EQ(files().fullPathForFilename("a.txt"), (root / "sub/a.txt").string());
    files().setSearchPaths({"missing", "other", "sub"});
    EXPECT_EQ(contentsOf("a.txt"), "other") << "changing the paths clears cached lookups";
    // The second argument puts the path in front. "sub" was already listed, but after "other", so
    // a.txt now changes from "other" to "sub".
    files().addSearchPath("sub", true);
    EXPECT_EQ(contentsOf("a.txt"), "sub");
    EXPECT_EQ(contentsOf("only.txt"), "only in sub");
    // No search path contains a sub/only.txt of its own, so the lookup falls through to the root.
    EXPECT_EQ(contentsOf("sub/only.txt"), "only in sub") << "the root is searched last";
}

TEST_F(FileUtilsTest, AbsoluteSearchPathAddedByCodeIsTrusted) {
    // An absolute path is accepted as a search path, although the same path as part of a file name
    // is refused.
    files().addSearchPath((tmp.path() / "outside").string());
    EXPECT_EQ(contentsOf("a.txt"), "outside") << "search paths come before the root";
    EXPECT_EQ(contentsOf("secret.txt"), "secret");
    EXPECT_EQ(files().fullPathForFilename("secret.txt"), (tmp.path() / "outside/secret.txt").string());

    tmp.write("elsewhere/x.txt", "x");
    // The link's target is in neither the root nor the added path. Trust in a folder therefore
    // does not extend to whatever its links point at.
    fs::create_symlink(tmp.path() / "elsewhere/x.txt", tmp.path() / "outside/x.txt");
    EXPECT_EQ(contentsOf("x.txt"), "") << "a link out of the trusted path is still refused";
}

TEST_F(FileUtilsTest, ResourceRootChangeClearsTheCache) {
    EXPECT_EQ(contentsOf("a.txt"), "root");
    // The name was looked up just before, so a cached answer kept across the change would still
    // lead to the old root's file.
    files().setResourceRoot((root / "other").string());
    EXPECT_EQ(contentsOf("a.txt"), "other");
}

TEST_F(FileUtilsTest, UnsafeNamesAreRefused) {
    // A name may contain .. as long as it never goes above its starting folder. "sub/../a.txt"
    // goes down one level and back, which is accepted, while "sub/../../a.txt" goes one level
    // further up and is refused. Absolute names are refused in both slash styles, and so is a
    // drive letter.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},
        {"sub/a.txt", true},
        {"./a.txt", true},
        {"sub/../a.txt", true},
        {"sub\\only.txt", true},
        {"sub//only.txt", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"C:/x.txt", false},
        {"../a.txt", false},
        {"..", false},
        {"sub/../../a.txt", false},
        {"sub\\..\\..\\res\\a.txt", false},
        {"./../a.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtils::isSafeRelativeName(c.name), c.safe) << c.name;
    }
    // The length is given because a plain C string would end at the NUL and be judged as "a.txt",
    // which is accepted. Calls to the system would cut the name at the same place, so an embedded
    // NUL is refused.
    EXPECT_FALSE(FileUtils::isSafeRelativeName(std::string_view("a.txt\0x", 7)));
    // res/../outside/a.txt exists, but the name climbs out of the root.
    EXPECT_EQ(files().fullPathForFilename("../outside/a.txt"), "");
    // The file is there, but an absolute name is refused before that can matter.
    EXPECT_EQ(files().fullPathForFilename((tmp.path() / "outside/a.txt").string()), "");
    EXPECT_EQ(contentsOf("sub/../../outside/a.txt"), "");
    EXPECT_FALSE(files().isFileExist("../outside/a.txt"));
}

TEST_F(FileUtilsTest, BackslashesAndDotSegmentsResolve) {
    EXPECT_EQ(contentsOf("sub\\only.txt"), "only in sub");
    EXPECT_EQ(contentsOf("other/../sub/only.txt"), "only in sub");
}

TEST_F(FileUtilsTest, SymlinkLeavingTheTrustedDirectoriesIsRefused) {
    // These names contain no .., so checking the text alone would accept them. The links have to
    // be resolved to see that the first two lead out of the root and the third stays in.
    fs::create_symlink(tmp.path() / "outside/secret.txt", root / "secret.txt");
    fs::create_directory_symlink(tmp.path() / "outside", root / "linked");
    fs::create_symlink(root / "sub/only.txt", root / "alias.txt");
    EXPECT_EQ(files().fullPathForFilename("secret.txt"), "");
    EXPECT_EQ(contentsOf("linked/secret.txt"), "");
    EXPECT_EQ(contentsOf("alias.txt"), "only in sub") << "a link that stays inside is fine";

    // The linked folder holds an a.txt reading "outside". Getting "root" shows that the linked
    // copy was refused and the search went on instead of stopping there.
    files().setSearchPaths({"linked"});
    EXPECT_EQ(contentsOf("a.txt"), "root") << "a relative search path through a link falls back to the root";
}

TEST_F(FileUtilsTest, DirectoriesAndMissingFilesReadAsMissing) {
    // The folder exists, but a lookup answers only for files.
    EXPECT_EQ(files().fullPathForFilename("sub"), "");
    EXPECT_FALSE(files().isFileExist("nope.txt"));
    EXPECT_EQ(contentsOf("nope.txt"), "");
    // A failed read gives an empty container, so callers that need to tell a missing file from an
    // empty one must ask separately.
    EXPECT_TRUE(files().getDataFromFile("nope.txt").empty());
    EXPECT_TRUE(files().getValueMapFromFile("nope.plist").empty());
}

TEST_F(FileUtilsTest, ReadsBytesAndPlists) {
    // The length is passed because the data starts with a zero byte, which would end a C string at
    // once.
    tmp.write("res/bin.dat", std::string("\x00\xff\x10", 3));
    EXPECT_EQ(files().getDataFromFile("bin.dat"), (std::vector<uint8_t>{0x00, 0xff, 0x10}));

    files().setResourceRoot(PEBBLE_TEST_DATA_DIR "/core");
    const ValueMap settings = files().getValueMapFromFile("settings.plist");
    EXPECT_EQ(settings.at("name").asString(), "pebble");
    EXPECT_EQ(settings.at("speed").asFloat(), 1000.0f);
    EXPECT_EQ(settings.at("levels").asValueVector().size(), 2u);
    const ValueVector list = files().getValueVectorFromFile("list.plist");
    // Stops the test here if the size is wrong, since the next line indexes the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asValueMap().at("id").asString(), "stone");
    EXPECT_TRUE(files().getValueVectorFromFile("settings.plist").empty()) << "a map is not a list";
}

TEST_F(FileUtilsTest, WritesIntoTheWritableDirectoryOnly) {
    // SetUp passed the folder without a trailing slash. The getter adds one, so callers can append
    // a name directly.
    EXPECT_EQ(files().getWritablePath(), (tmp.path() / "writable").string() + "/");
    EXPECT_TRUE(files().writeStringToWritableFile("saves/slot.txt", "one"));
    EXPECT_EQ(readFile(tmp.path() / "writable/saves/slot.txt"), "one");
    // Writing the same name again replaces the contents; it does not append to them.
    EXPECT_TRUE(files().writeStringToWritableFile("saves/slot.txt", "two"));
    EXPECT_EQ(readFile(tmp.path() / "writable/saves/slot.txt"), "two");
    EXPECT_FALSE(fs::exists(tmp.path() / "writable/saves/slot.txt.tmp")) << "no temporary left behind";

    // "dir/" names a folder and leaves no file to write. "a/../../escape.txt" drops back to the
    // writable folder and then climbs above it.
    for (const char* bad : {"../escape.txt", "/tmp/escape.txt", "", "a/../../escape.txt", "dir/"}) {
        EXPECT_FALSE(files().writeStringToWritableFile(bad, "x")) << bad;
    }
    // Both climbing names would have ended up at this path.
    EXPECT_FALSE(fs::exists(tmp.path() / "escape.txt"));

    // "out/planted.txt" passes as a relative name, so only resolving the link shows that the write
    // would land outside.
    fs::create_directory_symlink(tmp.path() / "outside", tmp.path() / "writable/out");
    EXPECT_FALSE(files().writeStringToWritableFile("out/planted.txt", "x"));
    EXPECT_FALSE(fs::exists(tmp.path() / "outside/planted.txt"));
}

// The write used to make the folders first and check where they were afterwards, so a
// link inside the writable directory had already carried new folders outside it.
TEST_F(FileUtilsTest, AWriteThroughALinkOutOfTheWritableDirectoryCreatesNothing) {
    // Nothing has been written yet in this test, so the folder is made by hand to hold the link.
    fs::create_directories(tmp.path() / "writable");
    fs::create_directory_symlink(tmp.path() / "outside", tmp.path() / "writable/link");
    EXPECT_FALSE(files().writeStringToWritableFile("link/a/b/x.xml", "x"));
    EXPECT_FALSE(fs::exists(tmp.path() / "outside/a"));
    // The backslash form must be split into the same folders, or the link would go unnoticed as
    // part of one long name.
    EXPECT_FALSE(files().writeStringToWritableFile("link\\c\\x.xml", "x"));
    EXPECT_FALSE(fs::exists(tmp.path() / "outside/c"));
    // Folders that stay inside are still made.
    EXPECT_TRUE(files().writeStringToWritableFile("inside/a/b/x.xml", "x"));
    EXPECT_EQ(readFile(tmp.path() / "writable/inside/a/b/x.xml"), "x");
}

// Reads used to take any file whole: a FIFO blocked the game, /dev/zero or a huge file
// filled its memory.
TEST_F(FileUtilsTest, OnlyRegularFilesUnderTheLimitAreRead) {
    tmp.write("plain.txt", "plain");
    // Opening a FIFO for reading normally waits until something opens it for writing, so a read
    // that missed the file's type could hang the test here.
    ASSERT_EQ(::mkfifo((tmp.path() / "fifo").c_str(), 0600), 0);
    {
        // Sparse: the size is there without the bytes.
        std::ofstream(tmp.path() / "huge.bin");
        // One byte over the text limit, which is the smallest size that must be refused. The
        // stream above is a temporary that creates the file and closes it at once, because
        // resize_file needs an existing file.
        fs::resize_file(tmp.path() / "huge.bin", FileUtils::kMaxTextBytes + 1);
    }
    struct Case {
        fs::path path;
        FileRead::Status status;
        // The wording leaves out the file's name, so that a caller can put the name it knows in
        // front, as the log line in the next test does.
        const char* problem;
    };
    const Case cases[] = {
        {tmp.path() / "plain.txt", FileRead::Status::Ok, ""},
        {tmp.path() / "none.txt", FileRead::Status::Missing, "does not exist"},
        {tmp.path() / "res", FileRead::Status::NotRegular, "is a directory, not a file"},
        {tmp.path() / "fifo", FileRead::Status::NotRegular, "is a FIFO, not a regular file"},
        {"/dev/zero", FileRead::Status::NotRegular, "is a device, not a regular file"},
        {tmp.path() / "huge.bin", FileRead::Status::TooLarge,
         "is 16777217 bytes, more than the 16 MiB such a file may have; not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const FileRead read = FileUtils::readRegularFile(c.path.string(), FileUtils::kMaxTextBytes);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.problem, c.problem);
        // Contents are filled in only on success; a refused file gives no partial data.
        EXPECT_EQ(read.contents, c.status == FileRead::Status::Ok ? "plain" : "");
    }
    EXPECT_TRUE(FileUtils::readRegularFile((tmp.path() / "huge.bin").string(), FileUtils::kMaxDataBytes).ok())
        << "binary data has a larger limit";
}

TEST_F(FileUtilsTest, AResourceTooLargeToReadIsLoggedOnceByName) {
    {
        std::ofstream(root / "settings.xml");
        fs::resize_file(root / "settings.xml", FileUtils::kMaxTextBytes + 1);
    }
    LogCapture log;
    // The two calls are different kinds of read, yet they share one warning. The file is reported
    // once, not once per call.
    EXPECT_TRUE(files().getValueVectorFromFile("settings.xml").empty());
    EXPECT_EQ(contentsOf("settings.xml"), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, LogPriority::Warn);
    // rfind() with position 0 can match only at the start of the text, so this asks whether the
    // message begins with the file's name and size.
    EXPECT_EQ(log.lines()[0].message.rfind("settings.xml: is 16777217 bytes, more than", 0), 0u) << log.lines()[0].message;
    // This read returns the problem instead of logging it, which leaves the reporting to the
    // caller.
    EXPECT_FALSE(files().readPropertyList("settings.xml").problem.empty());
    EXPECT_EQ(log.lines().size(), 1u) << "reading without logging logs nothing";
}

TEST_F(FileUtilsTest, APropertyListReadSaysWhatIsWrong) {
    tmp.write("res/good.plist", "<plist><array><integer>1</integer></array></plist>");
    tmp.write("res/cut.plist", "<plist><array><integer>1</integer>");
    tmp.write("res/html.xml", "<html/>");
    EXPECT_EQ(files().readPropertyList("good.plist").root.asValueVector().size(), 1u);
    EXPECT_TRUE(files().readPropertyList("good.plist").problem.empty());
    // The message goes on with a byte offset, so only the part before it is compared.
    EXPECT_EQ(files().readPropertyList("cut.plist").problem.rfind("not a property list (not well-formed XML at byte", 0),
              0u);
    EXPECT_EQ(files().readPropertyList("html.xml").problem, "not a property list (XML without a <plist> element)");
    // A missing file is not treated as a malformed one: found is false and problem stays empty.
    // Callers have to look at both fields.
    const PropertyListRead missing = files().readPropertyList("none.plist");
    EXPECT_FALSE(missing.found);
    EXPECT_TRUE(missing.problem.empty());
}

TEST_F(FileUtilsTest, FilesInTheWritableDirectoryCanBeFoundThroughASearchPath) {
    ASSERT_TRUE(files().writeStringToWritableFile("fonts/f.txt", "font"));
    // Written files are not found by name on their own account. The folder has to be added, and as
    // an absolute path, because relative ones are taken from the resource root.
    files().addSearchPath(files().getWritablePath() + "fonts");
    EXPECT_EQ(contentsOf("f.txt"), "font");
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The old value is copied before the change,
    // because setenv() and unsetenv() may invalidate the pointer that getenv() returned.
    ScopedEnv(const char* name, const char* value) : key(name) {
        if (const char* old = std::getenv(name)) saved = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that was not set before is removed again, not set to an empty value, since
    // programs can tell the two apart.
    ~ScopedEnv() {
        if (saved) {
            setenv(key, saved->c_str(), 1);
        } else {
            unsetenv(key);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object. The string literals used
    // below do.
    const char* key;
    // Has no value when the variable was not set at the start.
    std::optional<std::string> saved;
};

TEST_F(FileUtilsTest, DefaultWritablePathFollowsXdgThenHome) {
    {
        // Each block ends the overrides before the next begins, so one case's environment does not
        // reach another.
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        files().setWritablePath("");
        EXPECT_EQ(files().getWritablePath(), "/data/xdg/pebbleHoppers/");
    }
    {
        // The variable is removed, not merely left alone, because the machine running the test may
        // have it set.
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        // The trailing slash must not be doubled when .local/share is appended.
        ScopedEnv home("HOME", "/home/player/");
        files().setWritablePath("");
        EXPECT_EQ(files().getWritablePath(), "/home/player/.local/share/pebbleHoppers/");
    }
    {
        // A relative value is passed over and the path comes from HOME, so the writable folder
        // does not depend on the current directory.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/h");
        files().setWritablePath("");
        EXPECT_EQ(files().getWritablePath(), "/h/.local/share/pebbleHoppers/");
    }
    files().setWritablePath("/some/dir");
    EXPECT_EQ(files().getWritablePath(), "/some/dir/");
}

}  // namespace
}  // namespace engine
