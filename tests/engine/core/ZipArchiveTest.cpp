/*
 * Checks that a zip archive is read by entry name, and that names, archives and entries which
 * break the rules are refused with a reason. The tests write small archives into a scratch folder
 * and open them from disk, or patch their bytes in memory and open those. Problems of a whole
 * archive are looked for in the log, those of a single entry in the text that read hands back. The
 * patches rely on the fixed field offsets of the zip format.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ZipArchive.h"
#include "support/TempDir.h"
#include "support/TestZip.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The offset of the first zip record with signature "PK" c d.
std::size_t recordOffset(const std::string& bytes, char c, char d) {
    // The braces build a string of exactly four characters, the last two being raw byte values
    // such as 3 and 4, not digits.
    const std::string signature{'P', 'K', c, d};
    const std::size_t at = bytes.find(signature);
    EXPECT_NE(at, std::string::npos);
    return at;
}

// Overwrites four bytes in place, lowest first, as zip stores its numbers: 5 becomes 05 00 00 00.
// The string must already reach past at + 3.
void putLittleEndian32(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// States `size` as the unpacked size of the only entry, in its local and its central header.
std::string withStatedSize(std::string bytes, uint32_t size) {
    // The unpacked size sits 22 bytes into a local header and 24 into a central one. Only the
    // first record of each kind is found, so in an archive of several entries it is the first
    // entry that is changed.
    putLittleEndian32(bytes, recordOffset(bytes, 3, 4) + 22, size);
    putLittleEndian32(bytes, recordOffset(bytes, 1, 2) + 24, size);
    return bytes;
}

class ZipArchiveTest : public testing::Test {
protected:
    // Each call writes the same test.zip, so a test that looks for the archive's name in the log
    // can rely on it.
    std::unique_ptr<ZipArchive> openEntries(const test::ZipEntries& entries) {
        const fs::path file = tmp.path() / "test.zip";
        test::writeZip(file, entries);
        return ZipArchive::open(file.string());
    }

    test::TempDir tmp;
};

TEST_F(ZipArchiveTest, ReadsFilesByNameAndTellsThemFromFolders) {
    const std::string big(200000, 'x');
    const auto archive = openEntries({{"a.txt", "root"},
                                      {"sub/", ""},
                                      {"sub/b.txt", "in sub"},
                                      {"win\\c.txt", "windows made"},
                                      {"empty.txt", ""},
                                      {"big.bin", big}});
    ASSERT_NE(archive, nullptr);
    // The names come back sorted, not in stored order, and with the backslash of "win\c.txt"
    // turned into a slash.
    EXPECT_EQ(archive->fileNames(), (std::vector<std::string>{"a.txt", "big.bin", "empty.txt", "sub/b.txt", "win/c.txt"}))
        << "the folder entry is not a file";
    EXPECT_EQ(archive->read("a.txt"), "root");
    EXPECT_EQ(archive->read("sub/b.txt"), "in sub");
    EXPECT_EQ(archive->read("sub/./b.txt"), "in sub");
    // A ".." is resolved within the archive, so this is fine as long as it does not climb above
    // the root.
    EXPECT_EQ(archive->read("sub/../a.txt"), "root");
    EXPECT_EQ(archive->read("sub\\b.txt"), "in sub") << "backslashes are separators";
    EXPECT_EQ(archive->read("win/c.txt"), "windows made");
    EXPECT_EQ(archive->read("empty.txt"), "");
    EXPECT_EQ(archive->read("big.bin"), big);
    EXPECT_FALSE(archive->hasFile("sub"));
    EXPECT_FALSE(archive->hasFile("sub/"));
    EXPECT_FALSE(archive->hasFile("A.txt")) << "names are case sensitive, as on the phone";
    EXPECT_EQ(archive->read("missing.txt"), std::nullopt);

    const std::string full = archive->fullPathOf("sub/b.txt");
    EXPECT_EQ(full, (tmp.path() / "test.zip").string() + "/sub/b.txt");
    EXPECT_EQ(archive->entryOf(full), "sub/b.txt");
    // Shares the archive's path as a prefix, but "test.zip" is followed by "x" and not by a slash,
    // so it lies in another file.
    EXPECT_EQ(archive->entryOf((tmp.path() / "test.zipx/a.txt").string()), std::nullopt);
    EXPECT_EQ(archive->entryOf((tmp.path() / "test.zip").string()), std::nullopt);
}

TEST_F(ZipArchiveTest, NamesThatClimbOutAreNeverFound) {
    // Stored names that are absolute or climb out are unreachable, whatever is asked.
    const auto archive = openEntries({{"a.txt", "root"},
                                      {"../evil.txt", "evil"},
                                      {"/abs.txt", "abs"},
                                      {"sub/../../up.txt", "up"},
                                      {"C:\\drive.txt", "drive"}});
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->fileNames(), std::vector<std::string>{"a.txt"});
    // Asks for the bad entries both as stored and with the climbing or absolute part taken off, so
    // that an archive which merely trimmed such names would fail too. The forms of a.txt show that
    // a good entry cannot be reached by a bad name either, and the last three names stand for no
    // file.
    for (const char* name : {"../evil.txt", "evil.txt", "/abs.txt", "abs.txt", "up.txt", "../up.txt",
                             "C:\\drive.txt", "drive.txt", "/a.txt", "\\a.txt", "../a.txt",
                             "sub/../../a.txt", "", ".", "./"}) {
        EXPECT_FALSE(archive->hasFile(name)) << name;
        EXPECT_EQ(archive->read(name), std::nullopt) << name;
    }
    EXPECT_EQ(archive->read("./a.txt"), "root");
}

TEST_F(ZipArchiveTest, MissingCorruptAndTruncatedArchivesDoNotOpenAndSaySo) {
    test::writeZip(tmp.path() / "good.zip", {{"a.txt", std::string(5000, 'a')}, {"b.txt", "b"}});
    const std::string good = test::readBytes(tmp.path() / "good.zip");
    std::string garbage = "this is not a zip archive at all, just text that goes on for a while";
    // A zip is found from its end: half a file has lost its end record, and cutting 10 bytes
    // leaves that 22-byte record incomplete.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty.zip", ""},
        {"text.zip", garbage},
        {"truncated.zip", good.substr(0, good.size() / 2)},
        {"no-end-record.zip", good.substr(0, good.size() - 10)},
    };
    for (const auto& [name, bytes] : cases) {
        test::writeBytes(tmp.path() / name, bytes);
        LogCapture log;
        EXPECT_EQ(ZipArchive::open((tmp.path() / name).string()), nullptr) << name;
        EXPECT_EQ(ZipArchive::openBytes(bytes, name), nullptr) << name;
        // One line from each way of opening; openBytes has no path and reports under the name it
        // is given.
        EXPECT_EQ(log.count(name), 2) << name;
    }
    LogCapture log;
    EXPECT_EQ(ZipArchive::open((tmp.path() / "missing.zip").string()), nullptr);
    EXPECT_EQ(log.count("missing.zip"), 1);
    // The same bytes uncut do open, so the refusals above come from the damage.
    EXPECT_NE(ZipArchive::openBytes(good, "good.zip"), nullptr);
}

TEST_F(ZipArchiveTest, AnArchiveListingMoreEntriesThanItMayIsNotOpened) {
    test::writeZip(tmp.path() / "good.zip", {{"a.txt", "a"}, {"b.txt", "b"}});
    std::string many = test::readBytes(tmp.path() / "good.zip");
    // The end record's two entry counts (this disk's, all disks'), 16 bits each.
    const std::size_t end = recordOffset(many, 5, 6);
    const auto stated = uint32_t(ZipArchive::kMaxEntries + 1);
    // The count must fit its 16-bit field and stay below 0xffff, which in a zip means that the
    // real count is in a zip64 record.
    ASSERT_LT(stated, 0xffffu);
    // One 32-bit write fills both counts: the low half lands at offset 8, the high half at 10. The
    // archive still holds two entries, so it is the stated number that gets it refused.
    putLittleEndian32(many, end + 8, stated | stated << 16);
    test::writeBytes(tmp.path() / "many.zip", many);
    LogCapture log;
    EXPECT_EQ(ZipArchive::open((tmp.path() / "many.zip").string()), nullptr);
    EXPECT_EQ(ZipArchive::openBytes(many, "many.zip"), nullptr);
    EXPECT_EQ(log.count("many.zip"), 2);
    EXPECT_EQ(log.count("lists " + std::to_string(stated) + " entries, more than the"), 2);
}

TEST_F(ZipArchiveTest, StoredNamesThatStandForOneFileKeepTheFirstAndSaySoOnce) {
    // Opened inside a lambda so that the capture covers the opening alone.
    const auto archive = [&] {
        LogCapture log;
        auto opened = openEntries({{"settings/x.xml", "first"},
                                   {"settings/./x.xml", "second"},
                                   {"settings\\x.xml", "third"},
                                   {"settings/y.xml", "y"}});
        // Two entries repeat the first one's name, yet they share a single line, which quotes the
        // first of them.
        EXPECT_EQ(log.count("test.zip"), 1);
        EXPECT_EQ(log.count("2 entries name a file an earlier entry names, first 'settings/./x.xml' (as "
                            "'settings/x.xml')"),
                  1);
        return opened;
    }();
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->read("settings/x.xml"), "first");
    EXPECT_EQ(archive->fileNames(), (std::vector<std::string>{"settings/x.xml", "settings/y.xml"}));
}

// Reads `name`, expecting a refusal; returns the problem given for it.
std::string refusal(const ZipArchive& archive, const std::string& name, uint64_t maxBytes = ZipArchive::kMaxEntryBytes) {
    // Stays empty when read gives no reason, which is how a missing file is told from a damaged
    // one.
    std::string problem;
    EXPECT_EQ(archive.read(name, maxBytes, &problem), std::nullopt) << name;
    return problem;
}

TEST_F(ZipArchiveTest, DamagedEntryIsRefusedAndSaysWhy) {
    test::writeZip(tmp.path() / "good.zip", {{"a.txt", std::string(5000, 'a') + std::string(5000, 'b')}});
    std::string bytes = test::readBytes(tmp.path() / "good.zip");
    // Flip bits in the middle of the deflated data (after the 30-byte header and "a.txt").
    const std::size_t data = recordOffset(bytes, 3, 4) + 30 + 5;
    // XOR with a value other than zero is sure to change the byte, whatever the compressor wrote
    // there.
    bytes[data + 10] = static_cast<char>(bytes[data + 10] ^ 0x5a);
    bytes[data + 11] = static_cast<char>(bytes[data + 11] ^ 0xa5);
    const auto archive = ZipArchive::openBytes(bytes, "damaged.zip");
    // Opening succeeds because the list of entries is intact; the damage shows only when the entry
    // is unpacked.
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(refusal(*archive, "a.txt").starts_with("is damaged")) << refusal(*archive, "a.txt");
    EXPECT_EQ(refusal(*archive, "missing.txt"), "") << "a missing file is no damage";

    // An unpacked size that differs from the stated one is damage as well.
    test::writeZip(tmp.path() / "sized.zip", {{"a.txt", "twelve bytes"}});
    const auto misstated = ZipArchive::openBytes(withStatedSize(test::readBytes(tmp.path() / "sized.zip"), 5), "sized.zip");
    ASSERT_NE(misstated, nullptr);
    EXPECT_EQ(refusal(*misstated, "a.txt"), "is damaged: it unpacks to 12 bytes, not the 5 it states");
}

TEST_F(ZipArchiveTest, EntryOverTheLimitIsRefusedWhateverSizeItStates) {
    // Zeros deflate to almost nothing: a small archive that would unpack past the limit.
    const std::string zeros(ZipArchive::kMaxEntryBytes + 1, '\0');
    test::writeZip(tmp.path() / "bomb.zip", {{"bomb.bin", zeros}, {"fine.txt", "fine"}});
    const std::string bytes = test::readBytes(tmp.path() / "bomb.zip");
    // The archive is under 1 MiB though its first entry unpacks to one byte over 64 MiB, so the
    // file's own size gives no warning.
    ASSERT_LT(bytes.size(), 1u << 20);

    const auto stated = ZipArchive::openBytes(bytes, "bomb.zip");
    ASSERT_NE(stated, nullptr);
    // The headers state the true size here, so the message can give it exactly.
    EXPECT_EQ(refusal(*stated, "bomb.bin"), "unpacks to 67108865 bytes, more than 67108864 bytes; not read");
    EXPECT_EQ(stated->read("fine.txt"), "fine") << "the other entries stay readable";
    EXPECT_EQ(refusal(*stated, "fine.txt", 3), "unpacks to 4 bytes, more than 3 bytes; not read")
        << "a caller may ask for a smaller limit";
    // The limit is inclusive: four bytes pass a limit of four.
    EXPECT_EQ(stated->read("fine.txt", 4), "fine");

    // The same entry claiming 100 bytes: the reading stops at the limit all the same.
    const auto lying = ZipArchive::openBytes(withStatedSize(bytes, 100), "lying.zip");
    ASSERT_NE(lying, nullptr);
    // The stated 100 bytes are within the limit, so only counting while unpacking can catch this.
    // The message names no total, as the reading stops before the end.
    EXPECT_EQ(refusal(*lying, "bomb.bin"), "unpacks to more than 67108864 bytes; not read");
}

}  // namespace
}  // namespace engine
