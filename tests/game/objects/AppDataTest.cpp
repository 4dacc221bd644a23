// The definition catalogue: loading from settings lists (order, duplicates, malformed
// elements), look-ups of unknown ids, the shipped settings files, and the singleton
// being created and loaded on first use.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "game/objects/AppData.h"
#include "game/level/ScopedResourceRoot.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

using engine::ValueMap;
using engine::ValueVector;

// Leaves out "textures" and "collisions": an element without them is still a valid definition, as
// the kept entries below show.
ValueMap obstacle(const char* id, const char* name) {
    return ValueMap{{"id", id}, {"name", name}};
}

// Three elements give two records: the second "rock" neither replaces the first nor disturbs the
// "log" read between them.
TEST(AppDataCatalogue, TheFirstOfTwoEntriesWithOneIdStays) {
    const ValueVector list{obstacle("rock", "first"), obstacle("log", "log"),
                           obstacle("rock", "second")};
    std::map<std::string, GameObstacle::Parameters> catalogue;
    AppData::readCatalogue(list, "obstacles.xml", catalogue);
    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(catalogue.at("rock").name, "first");
    EXPECT_EQ(catalogue.at("log").id, "log");
}

TEST(AppDataCatalogue, MalformedElementsAreSkippedWithOneLineEach) {
    // Elements are numbered from 0, so the good ones are 0 and 9 and the bad ones 1 to 8. The bad
    // ones cover a missing id, elements and ids of the wrong kind, and lists or list entries of
    // the wrong kind. The good element at the end shows that reading goes on after a failure.
    const ValueVector list{
        obstacle("good-1", "kept"),
        ValueMap{{"name", "no id"}},
        ValueVector{obstacle("nested", "a list where a map is due")},
        "a text",
        ValueMap{{"id", ValueVector{}}},
        ValueMap{{"id", "bad-textures"}, {"textures", ValueMap{{"texture", "x"}}}},
        ValueMap{{"id", "bad-texture-entry"}, {"textures", ValueVector{"x"}}},
        ValueMap{{"id", "bad-collisions"}, {"collisions", ValueMap{}}},
        ValueMap{{"id", "bad-shape"}, {"collisions", ValueVector{ValueMap{}, 3}}},
        obstacle("good-2", "kept"),
    };
    std::map<std::string, GameObstacle::Parameters> catalogue;
    engine::LogCapture log;
    AppData::readCatalogue(list, "settings/obstacles.xml", catalogue);
    EXPECT_EQ(catalogue.size(), 2u);
    EXPECT_TRUE(catalogue.count("good-1"));
    EXPECT_TRUE(catalogue.count("good-2"));
    // The total of 8 and the single line for each index belong together: they rule out a second
    // line for one element and a line for a good one.
    EXPECT_EQ(log.count("settings/obstacles.xml: element "), 8);
    for (int index : {1, 2, 3, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(log.count("element " + std::to_string(index) + " skipped"), 1) << index;
    }
    EXPECT_TRUE(log.contains("element 1 skipped: it has no \"id\""));
    EXPECT_TRUE(log.contains("element 5 skipped: \"textures\" is a map, not a list"));
}

// The record type of the map passed in decides which containers are checked: "textures" of the
// wrong kind loses an obstacle its place above, but not a runner here.
TEST(AppDataCatalogue, RunnerElementsCheckTheirOwnContainers) {
    const ValueVector list{
        ValueMap{{"id", "a"}, {"animation", ValueVector{}}},
        ValueMap{{"id", "b"}, {"collisions-running", "none"}},
        // Runners have no "textures"; an odd value there is an unknown key, not an error.
        ValueMap{{"id", "c"}, {"textures", 5}},
    };
    std::map<std::string, GameRunner::Parameters> catalogue;
    engine::LogCapture log;
    AppData::readCatalogue(list, "settings/runners.xml", catalogue);
    EXPECT_EQ(catalogue.size(), 1u);
    EXPECT_TRUE(catalogue.count("c"));
    EXPECT_EQ(log.count("settings/runners.xml: element "), 2);
}

TEST(AppDataCatalogue, UnreadableFilesGiveAnEmptyListAndOneLineSayingWhatTheyAre) {
    engine::test::TempDir dir;
    const std::string broken = PEBBLE_TEST_DATA_DIR "/objects/broken/settings/";
    // The two files with wrong content come from the test data; the empty file, the blank one, the
    // directory and the FIFO are made here, so that each case has its own path under one root.
    dir.write("settings/map-root.xml", engine::test::readFile(broken + "map-root.xml"));
    dir.write("settings/not-xml.xml", engine::test::readFile(broken + "not-xml.xml"));
    dir.write("settings/empty.xml", "");
    dir.write("settings/blank.xml", " \n\t\n");
    std::filesystem::create_directories(dir.path() / "settings/folder.xml");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
    // reader that did not recognise it first would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((dir.path() / "settings/fifo.xml").c_str(), 0600), 0);
    testing_support::ScopedResourceRoot root(dir.str());
    struct Case {
        const char* file;
        const char* line;
    };
    for (const Case& c : {Case{"settings/missing.xml", "settings/missing.xml: missing"},
                          Case{"settings/empty.xml", "settings/empty.xml is empty"},
                          Case{"settings/blank.xml", "settings/blank.xml is empty"},
                          Case{"settings/folder.xml", "settings/folder.xml is a directory"},
                          Case{"settings/fifo.xml", "settings/fifo.xml is a FIFO"},
                          Case{"settings/map-root.xml", "settings/map-root.xml: the root is not a list"},
                          Case{"settings/not-xml.xml", "settings/not-xml.xml: not a property list"}}) {
        SCOPED_TRACE(c.file);
        // A fresh capture for each case keeps lines of earlier files out of the counts.
        engine::LogCapture log;
        EXPECT_TRUE(AppData::readSettingsList(c.file).empty());
        // One line naming the file and one line with the expected text, taken together, mean that
        // the expected line is the only one about that file.
        EXPECT_EQ(log.count(c.file), 1);
        // The message is evaluated only when the check fails, and then there may be no line at
        // all, hence the test for an empty log before indexing.
        EXPECT_EQ(log.count(c.line), 1) << (log.lines().empty() ? "" : log.lines()[0].message);
    }
}

TEST(AppDataSingleton, CreatedOnFirstUseWithTheSettingsLoaded) {
    // In this style the child runs the test program afresh instead of continuing from a fork, so
    // it does not inherit a singleton that an earlier test has already created. Failed
    // expectations in the child would not reach the parent, so the checks are folded into one exit
    // code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so that this test sees the very first call.
    EXPECT_EXIT(
        {
            testing_support::ScopedResourceRoot root(PEBBLE_TEST_DATA_DIR "/objects/catalogue");
            AppData* data = AppData::getInstance();
            const bool ok = data == AppData::getInstance() && data->game == nullptr &&
                            data->runners.count("runner") == 1 &&
                            data->obstacles.count("rock") == 1 &&
                            data->pickups.count("coin") == 1 && data->obstacles.size() == 1;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The look-up stores a default record under the id asked for, while the record's own id stays
// empty. Running in a child process also keeps "boulder" and "indi" out of the catalogue that
// other tests share.
TEST(AppDataLookup, AnUnknownIdAddsADefaultRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing_support::ScopedResourceRoot root(PEBBLE_TEST_DATA_DIR "/objects/catalogue");
            AppData* data = AppData::getInstance();
            GameObstacle::Parameters unknown = data->getObstacleParameters("boulder");
            const bool defaults = unknown.textures.empty() && unknown.collisions.empty() &&
                                  unknown.id.empty() && data->obstacles.count("boulder") == 1;
            unknown.name = "changed";  // a copy: the catalogue keeps its own
            GameObstacle::Parameters rock = data->getObstacleParameters("rock");
            rock.name = "changed";
            const bool copies = data->getObstacleParameters("boulder").name.empty() &&
                                data->getObstacleParameters("rock").name == "rock" &&
                                data->getPickupParameters("coin").collisions.size() == 1;
            // A definition the file lacks is named once, however often it is asked for.
            engine::LogCapture log;
            const bool named = data->getRunnerParameters("indi").collisions.empty() &&
                               data->getRunnerParameters("indi").collisions.empty() &&
                               log.count("settings/runners.xml: no runner \"indi\"") == 1 &&
                               log.lines().size() == 1;
            std::exit(defaults && copies && named ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ShippedSettings, DefineTheRunnerTheObstaclesAndTheCoin) {
    testing_support::ScopedResourceRoot root(testing_support::shippedResources());
    // Capturing starts before the files are read, so a skipped element or an unreadable file in
    // the shipped settings shows up as a line.
    engine::LogCapture log;
    std::map<std::string, GameRunner::Parameters> runners;
    std::map<std::string, GameObstacle::Parameters> obstacles;
    std::map<std::string, GamePickup::Parameters> pickups;
    // The second argument only names the source in log lines, so a short word does as well as the
    // path.
    AppData::readCatalogue(AppData::readSettingsList("settings/runners.xml"), "runners", runners);
    AppData::readCatalogue(AppData::readSettingsList("settings/obstacles.xml"), "obstacles",
                           obstacles);
    AppData::readCatalogue(AppData::readSettingsList("settings/pickups.xml"), "pickups", pickups);
    // Streamed operands are evaluated only on failure, when the log has at least one line, so
    // front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;

    // Asserted rather than expected, because at() throws for a missing id and would hide which
    // definition is absent.
    ASSERT_TRUE(runners.count("indi"));
    EXPECT_FALSE(runners.at("indi").collisions.empty());
    for (const char* id : {"spikes", "rock", "log", "branch"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(obstacles.count(id));
        EXPECT_FALSE(obstacles.at(id).collisions.empty());
        ASSERT_EQ(obstacles.at(id).textures.size(), 1u);
        // The texture path follows from the id: "rock" must have exactly one part, showing
        // "obstacles/rock.png".
        EXPECT_EQ(obstacles.at(id).textures[0].texture, std::string("obstacles/") + id + ".png");
    }
    ASSERT_TRUE(pickups.count("coin"));
    // The parts are held in reverse file order: the disc is listed first in the file.
    ASSERT_FALSE(pickups.at("coin").textures.empty());
    // With the order reversed, back() is the part that the file lists first.
    EXPECT_EQ(pickups.at("coin").textures.back().texture, "pickups/coin.png");
    EXPECT_FALSE(pickups.at("coin").collisions.empty());
}

}  // namespace
