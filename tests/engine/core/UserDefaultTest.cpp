/*
 * Checks a persistent key-value store that keeps its values in memory and writes them to a
 * property list in the writable directory. Setters change memory, `flush` writes the file, and
 * `reload` drops what is in memory in favour of the file. The store is a process-wide single
 * instance, so the fixture redirects its directory before each test and puts it back afterwards.
 * Most tests flush and reload to see what really reached the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "support/TempDir.h"
#include "engine/core/UserDefault.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Points the store at a fresh writable directory and restores the old one afterwards.
class UserDefaultTest : public testing::Test {
protected:
    void SetUp() override {
        savedWritable = FileUtils::getInstance().getWritablePath();
        // The path has to change before the reload, or the store would take up the values of the
        // old directory.
        FileUtils::getInstance().setWritablePath(tmp.str());
        store().reload();
    }
    void TearDown() override {
        // The old path comes back before the reload, so that no values from this test stay in the
        // shared store. The temporary directory is a member and still exists at this point.
        FileUtils::getInstance().setWritablePath(savedWritable);
        store().reload();
    }
    static UserDefault& store() { return UserDefault::getInstance(); }
    fs::path storeFile() const { return tmp.path() / "UserDefault.xml"; }

    test::TempDir tmp;
    std::string savedWritable;
};

// The fresh directory has no file yet, so this also shows that an absent file counts as an empty
// store. Without a default, a missing string is empty.
TEST_F(UserDefaultTest, MissingKeysGiveTheDefaults) {
    EXPECT_EQ(store().getStringForKey("appLanguage", "deviceLanguage"), "deviceLanguage");
    EXPECT_EQ(store().getIntegerForKey("n", 7), 7);
    EXPECT_TRUE(store().getBoolForKey("b", true));
    EXPECT_EQ(store().getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_EQ(store().getStringForKey("s"), "");
}

TEST_F(UserDefaultTest, ValuesPersistAcrossReload) {
    store().setStringForKey("appLanguage", "german <&>");
    store().setIntegerForKey("best", -12);
    store().setBoolForKey("sound", true);
    store().setFloatForKey("volume", 0.1f);
    ASSERT_TRUE(store().flush());
    EXPECT_TRUE(fs::exists(storeFile()));
    // Writing goes through a temporary file beside the real one, which must be gone after a
    // successful flush.
    EXPECT_FALSE(fs::exists(tmp.path() / "UserDefault.xml.tmp"));

    store().reload();
    EXPECT_EQ(store().getStringForKey("appLanguage"), "german <&>");
    EXPECT_EQ(store().getIntegerForKey("best"), -12);
    EXPECT_TRUE(store().getBoolForKey("sound"));
    EXPECT_EQ(store().getFloatForKey("volume"), 0.1f);
}

// The flushed 1 comes back in place of the later 2, and the key that was never flushed falls back
// to its default of -1.
TEST_F(UserDefaultTest, UnflushedChangesAreLostOnReload) {
    store().setIntegerForKey("kept", 1);
    ASSERT_TRUE(store().flush());
    store().setIntegerForKey("kept", 2);
    store().setIntegerForKey("dropped", 3);
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("kept"), 1);
    EXPECT_EQ(store().getIntegerForKey("dropped", -1), -1);
}

// Setting a value must build on the keys in the file even if nothing was read before. Otherwise
// the second flush would write `second` alone and lose `first`.
TEST_F(UserDefaultTest, SettingBeforeAnyReadKeepsKeysOnDisk) {
    store().setStringForKey("first", "a");
    ASSERT_TRUE(store().flush());
    store().reload();
    store().setStringForKey("second", "b");  // no read since the reload
    ASSERT_TRUE(store().flush());
    store().reload();
    EXPECT_EQ(store().getStringForKey("first"), "a");
    EXPECT_EQ(store().getStringForKey("second"), "b");
}

TEST_F(UserDefaultTest, DeleteRemovesTheKey) {
    store().setIntegerForKey("gone", 5);
    store().deleteValueForKey("gone");
    // Deleting a key that does not exist changes nothing and does not disturb the flush that
    // follows.
    store().deleteValueForKey("never-there");
    ASSERT_TRUE(store().flush());
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("gone", -1), -1);
}

// The getters convert what is stored instead of demanding the matching kind: the string "42" reads
// as an integer and the integer 3 as a string. The file is written directly because that is a way
// to store a kind the getter does not expect.
TEST_F(UserDefaultTest, StoredKindsConvertOnRead) {
    tmp.write("UserDefault.xml", plist::write(Value(ValueMap{{"n", Value("42")}, {"s", Value(3)}})));
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("n"), 42);
    EXPECT_EQ(store().getStringForKey("s"), "3");
}

// The document breaks off inside a key, so nothing of it is used, and the store remains usable:
// the next flush replaces the broken file with a good one.
TEST_F(UserDefaultTest, CorruptStoreStartsEmpty) {
    tmp.write("UserDefault.xml", "<plist><dict><key>half");
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("half", 9), 9);
    store().setIntegerForKey("fresh", 1);
    ASSERT_TRUE(store().flush());
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("fresh"), 1);
}

TEST_F(UserDefaultTest, FlushReportsFailureAndKeepsTheOldFile) {
    store().setIntegerForKey("v", 1);
    ASSERT_TRUE(store().flush());
    // A directory where the temporary file would go makes the write fail part way.
    fs::create_directory(tmp.path() / "UserDefault.xml.tmp");
    store().setIntegerForKey("v", 2);
    EXPECT_FALSE(store().flush());
    // Memory still holds 2, so the reload is needed to see the file, where the 1 from the first
    // flush must have survived.
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("v"), 1);
}

}  // namespace
}  // namespace engine
