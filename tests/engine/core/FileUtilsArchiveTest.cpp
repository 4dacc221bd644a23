// FileUtils with a zip archive as the resource root: the same search paths, the same
// refusals and the same fallbacks as with a folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/FileUtils.h"
#include "engine/core/FileUtilsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/ZipArchive.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/TempDir.h"
#include "support/TestZip.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Holds one string and one integer, so that a read through the archive also shows that value types
// survive.
const char* const kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>name</key><string>pebble</string><key>speed</key><integer>7</integer></dict></plist>
)";

// Uses a zip file as the resource root, with entries named like the files of a folder root. The
// archive lies beside the "outside" folder, so a name that escaped would find a real file there.
class FileUtilsArchiveTest : public FileUtilsFixture {
protected:
    // The base SetUp comes first: it saves the singleton's settings and fills the scratch folder.
    // The archive is written before it is made the root, because a root that cannot be opened
    // finds nothing.
    void SetUp() override {
        FileUtilsFixture::SetUp();
        archive = tmp.path() / "res.zip";
        test::writeZip(archive, {{"a.txt", "root"},
                                 {"sub/a.txt", "sub"},
                                 {"sub/only.txt", "only in sub"},
                                 {"other/a.txt", "other"},
                                 {"settings/game.plist", kPlist},
                                 {"sheets/ui.plist", "sheet"},
                                 {"sheets/ui.png", "texture"},
                                 {"dir/", ""}});
        useResourceRoot(archive.string());
    }
    // The full path of an entry is the archive's own path, a slash and the entry's name, as if the
    // archive were a folder.
    std::string inArchive(const std::string& entry) const { return archive.string() + "/" + entry; }

    fs::path archive;
};

TEST_F(FileUtilsArchiveTest, SearchPathsAreTriedInOrderThenTheRoot) {
    EXPECT_EQ(contentsOf("a.txt"), "root");
    EXPECT_EQ(files().fullPathForFilename("a.txt"), inArchive("a.txt"));
    files().setSearchPaths({"sub", "other"});
    EXPECT_EQ(contentsOf("a.txt"), "sub");
    EXPECT_EQ(files().fullPathForFilename("a.txt"), inArchive("sub/a.txt"));
    // A search path that matches nothing is passed over, and "./other/" works like "other". The
    // earlier answer for a.txt must not be reused after the change.
    files().setSearchPaths({"missing", "./other/", "sub"});
    EXPECT_EQ(contentsOf("a.txt"), "other");
    EXPECT_EQ(contentsOf("only.txt"), "only in sub");
    // Neither other/sub/only.txt nor sub/sub/only.txt exists, so the search paths fail and the
    // name is found from the root.
    EXPECT_EQ(contentsOf("sub/only.txt"), "only in sub") << "the root is searched last";
    EXPECT_EQ(contentsOf("sub\\only.txt"), "only in sub");
    EXPECT_EQ(contentsOf("other/../sub/only.txt"), "only in sub");

    // An absolute search path set by code is still a folder on disk, tried in its turn.
    files().setSearchPaths({(tmp.path() / "outside").string(), "sub"});
    EXPECT_EQ(contentsOf("a.txt"), "outside");
    EXPECT_EQ(contentsOf("secret.txt"), "secret");
    EXPECT_EQ(contentsOf("only.txt"), "only in sub");

    // Neither search path has a settings folder, so this read also goes through to the archive's
    // root.
    const ValueMap settings = files().getValueMapFromFile("settings/game.plist");
    EXPECT_EQ(settings.at("name").asString(), "pebble");
    EXPECT_EQ(settings.at("speed").asInt(), 7);
    EXPECT_EQ(files().getDataFromFile("sub/a.txt"), (std::vector<uint8_t>{'s', 'u', 'b'}));
}

TEST_F(FileUtilsArchiveTest, NamesThatClimbOutAreRefused) {
    // Backslashes count as separators, so both spellings of a climb are refused. In
    // "sub/../../a.txt" the first .. returns to the root and the second would leave it.
    for (const char* name : {"../outside/a.txt", "/etc/passwd", "sub/../../a.txt", "sub\\..\\..\\a.txt",
                             "..\\res.zip", "C:/a.txt"}) {
        EXPECT_EQ(files().fullPathForFilename(name), "") << name;
        EXPECT_EQ(contentsOf(name), "") << name;
    }
    // This file does exist on disk. An absolute file name is refused all the same, unlike an
    // absolute search path.
    EXPECT_EQ(files().fullPathForFilename((tmp.path() / "outside/a.txt").string()), "");
    EXPECT_EQ(files().fullPathForFilename("dir"), "") << "a folder entry is not a file";
    // The folder named here is real and has its own a.txt reading "outside", so getting "root"
    // shows that the search path was not followed.
    files().setSearchPaths({"../outside"});
    EXPECT_EQ(contentsOf("a.txt"), "root") << "a relative search path cannot leave the archive";
}

TEST_F(FileUtilsArchiveTest, FilesBesideAFileStayInTheArchive) {
    const std::string sheet = files().fullPathForFilename("sheets/ui.plist");
    ASSERT_EQ(sheet, inArchive("sheets/ui.plist"));
    // The name is resolved against the folder of the given file, not the search paths, so a sheet
    // finds the texture next to it.
    EXPECT_EQ(files().fullPathBesideFile("ui.png", sheet), inArchive("sheets/ui.png"));
    const FileRead texture = files().readFullPath(files().fullPathBesideFile("ui.png", sheet), FileUtils::kMaxDataBytes);
    EXPECT_TRUE(texture.ok());
    EXPECT_EQ(texture.contents, "texture");
    // The archive has an a.txt at its root, so this climb would stay inside it. It is refused
    // because the name may not leave the sheet's folder.
    EXPECT_EQ(files().fullPathBesideFile("../a.txt", sheet), "");
    EXPECT_EQ(files().fullPathBesideFile("missing.png", sheet), "");
    EXPECT_EQ(files().fullPathBesideFile("/etc/passwd", sheet), "");
    EXPECT_EQ(files().readFullPath(inArchive("../outside/a.txt"), FileUtils::kMaxDataBytes).status,
              FileRead::Status::Missing);
}

TEST_F(FileUtilsArchiveTest, ATextureComesOutOfTheArchiveAndReloadsFromIt) {
    // A texture whose pixels were dropped (after upload, or when the GL context went)
    // reads them again from where it came from.
    test::writeZip(archive, {{"images/rgb.png", test::readBytes(PEBBLE_TEST_DATA_DIR "/textures/rgb.png")}});
    // The archive was rewritten after SetUp made it the root, so the root is set again before the
    // lookup.
    files().setResourceRoot(archive.string());
    TextureCache& cache = TextureCache::getInstance();
    Texture2D* texture = cache.addImage("images/rgb.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPath(), inArchive("images/rgb.png"));
    // Dropping the pixels first makes the reload fetch them again by the full path the texture
    // keeps, which points into the archive.
    texture->dropImage();
    EXPECT_TRUE(texture->reloadImage());
    // The cache is a singleton, so it is emptied here to keep this texture out of later tests.
    cache.removeAllTextures();
}

TEST_F(FileUtilsArchiveTest, AnEntryOverItsLimitReadsAsEmptyAndIsReportedOnce) {
    // Text has a smaller limit than data, in the archive as on disk.
    test::writeZip(archive, {{"big.txt", std::string(FileUtils::kMaxTextBytes + 1, ' ')}});
    files().setResourceRoot(archive.string());
    LogCapture log;
    // This read and the property list read below both hit the text limit, yet the log gains one
    // line. The data read succeeds because its limit is larger.
    EXPECT_EQ(contentsOf("big.txt"), "");
    EXPECT_TRUE(files().getValueMapFromFile("big.txt").empty());
    EXPECT_EQ(files().getDataFromFile("big.txt").size(), FileUtils::kMaxTextBytes + 1);
    EXPECT_EQ(log.count("big.txt: unpacks to 16777217 bytes"), 1) << "one line, naming the file";
    // The problem is handed back to the caller here, even though the log line for this file has
    // already been written.
    EXPECT_EQ(files().readPropertyList("big.txt").problem, "unpacks to 16777217 bytes, more than 16777216 bytes; not read");
}

TEST_F(FileUtilsArchiveTest, MissingOrCorruptArchiveIsAnEmptyRoot) {
    LogCapture log;
    // Begins with the signature of a zip entry, so a check of the first bytes alone would accept
    // it.
    tmp.write("broken.zip", "PK\x03\x04 not really");
    for (const char* root : {"missing.zip", "broken.zip"}) {
        files().setResourceRoot((tmp.path() / root).string());
        EXPECT_EQ(contentsOf("a.txt"), "") << root;
        EXPECT_FALSE(files().isFileExist("a.txt")) << root;
        EXPECT_TRUE(files().getValueMapFromFile("settings/game.plist").empty()) << root;
        // Files on disk still work: absolute search paths and the writable directory.
        files().setSearchPaths({(tmp.path() / "outside").string()});
        EXPECT_EQ(contentsOf("secret.txt"), "secret") << root;
        EXPECT_TRUE(files().writeStringToWritableFile("w.txt", "w")) << root;
        // Without this the next root would start with "outside" on the search paths, and a.txt
        // would be found there instead of being missing.
        files().setSearchPaths({});
    }
    EXPECT_EQ(log.count("broken.zip"), 1) << "the broken archive is named once";
}

}  // namespace
}  // namespace engine
