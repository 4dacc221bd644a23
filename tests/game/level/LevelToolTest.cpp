// The level inspector as a program: the records table of the worked example, every kind
// of finding of the checker and its exit status. (The shipped levels are checked by a
// CTest test of the tool itself.)
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// What one run of the tool left behind: its exit status and whatever it wrote to stdout. The tests
// compare both, since a status of 2 may still come with output.
struct ToolRun {
    // Stays -1 when the pipe cannot be opened, a value no exit status can equal, so a run that
    // never started fails every status check here.
    int status = -1;
    std::string out;
};

// Runs the built tool from `dir` with `arguments`; stderr is dropped.
ToolRun runTool(const std::string& dir, const std::string& arguments) {
    // The shell splits `arguments` into words, so callers put their own single quotes around
    // paths. The cd makes relative file names in `arguments`, and the names printed in findings,
    // relative to `dir`. The macros have to be string literals, because they are joined to their
    // neighbours at compile time.
    const std::string command = "cd '" + dir + "' && " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR "/pebble-levels' " +
                                arguments + " 2>/dev/null";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    size_t n;
    // The pipe is drained to its end before pclose. Closing it early could stop a tool that is
    // still writing, and its status would then no longer be its own. The buffer has no terminating
    // zero, so append takes the byte count.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int raw = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be unpacked from it. An
    // abnormal end has no exit code and becomes -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

const std::string kLevels = PEBBLE_TEST_DATA_DIR "/levels";

// The expected rows chain together: x plus width gives the next x, and a slope raises the track's
// end. Row 3 starts at x 9, y 1 with width 3 and slope 1, so row 4 starts at x 12, y 2. Row 7 has
// width 0, so row 8 shares its x of 25. A level of -1 marks a record that does not start a level.
TEST(LevelTool, RecordsPrintTheWorkedExampleAndTheNextLevelStart) {
    const ToolRun run = runTool(kLevels, "records --resources worked --world 1 --level 1 --count 2");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "index\tlevel\tx\ty\twidth\tslope\tmessage\tobjects\n"
              "0\t1\t-5\t0\t5\t0\t\t0\n"
              "1\t1\t0\t0\t5\t0\t\t0\n"
              "2\t-1\t5\t0\t4\t0\t\t0\n"
              "3\t-1\t9\t1\t3\t1\tSWIPE UP\t0\n"
              "4\t-1\t12\t2\t6\t0\t\t2\n"
              "5\t2\t18\t2\t5\t0\t\t0\n"
              "6\t-1\t23\t-1\t2\t0\t\t0\n"
              "7\t-1\t25\t-1\t0\t0\tNOW RUN\t0\n"
              "8\t-1\t25\t-1\t3\t0\t\t0\n");
}

// Covers a missing option, a world that is not a number, a count of 0, a folder that is not there,
// an unknown command and no command. Stdout must stay empty, so that a caller reading the table
// never takes an error for data.
TEST(LevelTool, RecordsRejectBadArguments) {
    for (const char* arguments :
         {"records --world 1 --level 1", "records --resources worked --world x --level 1",
          "records --resources worked --world 1 --level 1 --count 0",
          "records --resources missing-folder --world 1 --level 1", "frobnicate", ""}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = runTool(kLevels, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
    }
}

// runTool drops stderr, so finding the usage in `out` proves that it went to stdout. Help asked
// for after a command name counts as a success too.
TEST(LevelTool, HelpPrintsTheUsageOnStdout) {
    for (const char* arguments : {"--help", "-h", "check --help"}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = runTool(kLevels, arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("usage: pebble-levels records"), std::string::npos) << run.out;
    }
}

// A world folder that is not there, or a level file the builder cannot use, used to give
// a table of level-start blocks and status 0.
TEST(LevelTool, RecordsOfAMissingWorldOrABrokenFileExitWithTwo) {
    EXPECT_EQ(runTool(kLevels, "records --resources worked --world 9 --level 1").status, 2);
    // A count of 3 from level 1 runs up to level 3, whose start block is the row looked for below:
    // index 4, x 14, width 5. The status must be 2 although the table is printed.
    const ToolRun broken = runTool(kLevels, "records --resources worked --world 4 --level 1 --count 3");
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.out.find("4\t3\t14\t0\t5\t0"), std::string::npos) << "the table still shows the run";
    // Running out of files is how a world repeats, not a fault.
    EXPECT_EQ(runTool(kLevels, "records --resources worked --world 1 --level 1 --count 4").status, 0);
}

// The values here have a usable type but a bad size. The whole output is compared, so the wording,
// the line numbers and the order of the findings are all fixed by this test, as is the value the
// game uses instead.
TEST(LevelTool, CheckReportsValuesTheGameCannotUseAsTheyStand) {
    const ToolRun run = runTool(kLevels + "/check", "check limits.xml");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "limits.xml:6: settings.speed: 0 is not a speed above 0; the game runs at 1000 instead\n"
              "limits.xml:9: world[0].width: 0: a block needs a width above 0 to take any length of track\n"
              "limits.xml:10: world[1].width: -2: a block needs a width above 0 to take any length of track\n"
              "limits.xml:11: world[2].width: missing: the block has width 0 and takes no length of track\n"
              "limits.xml:12: world[3].y: 20000000 is beyond the track's 10000000 tiles; the game uses 10000000\n"
              "limits.xml:15: world[4].gameEnviroment.speed: -0.5: a speed factor of 0 or below stops the track\n"
              "limits.xml:17: world[5].scale: inf is not a finite number\n");
}

TEST(LevelTool, CheckReportsEveryKindOfFinding) {
    const ToolRun run = runTool(kLevels + "/check", "check bad.xml");
    EXPECT_EQ(run.status, 1);
    // Two settings share this text. It begins at the colon because the file, line and key differ.
    const std::string colour =
        ": a colour is a list of three numbers (red, green, blue); the default colour is used "
        "instead\n";
    // Ends the line right after the explanation, so it fits only a key with no near match, such as
    // tint. Keys close to a known one get a suggestion, and their lines are written out in full.
    const std::string unknown = ": unknown key: the game does not read it\n";
    EXPECT_EQ(run.out,
              "bad.xml:13: World: unknown key: the game does not read it; did you mean \"world\"?\n"
              "bad.xml:9: settings.defaultBlockColor" + colour +
              "bad.xml:8: settings.selectedBlockColor" + colour +
              "bad.xml:7: settings.speed: expected a number, found a string\n"
              "bad.xml:11: settings.tint" + unknown +
              "bad.xml:18: world[0].speedfaktor: unknown key: the game does not read it; did you mean "
              "\"speedFaktor\"?\n"
              "bad.xml:17: world[0].width: expected an integer, found a real\n"
              "bad.xml:19: world[0].message: \"SWIPE Up\" is not a hint the game shows "
              "(\"SWIPE UP\", \"SWIPE DOWN\", \"NOW RUN\")\n"
              "bad.xml:21: world[1]: expected a dictionary, found a string\n"
              "bad.xml:25: world[2].gameEnviroment.angel: unknown key: the game does not read it; did you "
              "mean \"angle\"?\n"
              "bad.xml:28: world[2].objects[0].id: \"rok\" is not defined in "
              "settings/obstacles.xml\n"
              "bad.xml:29: world[2].objects[1].type: \"decoration\" is not placed by the game "
              "(only \"obstacle\" and \"pickup\" are)\n"
              "bad.xml:30: world[2].objects[2].type: missing: the game does not place this object\n"
              "bad.xml:31: world[2].objects[3].id: missing: the pickup has no definition, so it is "
              "invisible and never collides\n"
              "bad.xml:34: world[2].objects[4].x: expected a number, found a string\n"
              "bad.xml:36: world[2].objects[5]: expected a dictionary, found a string\n"
              "bad.xml:43: world[3].decoration: expected a list, found a dictionary\n");
}

TEST(LevelTool, CheckReportsAnObstacleThatNoRowGetsPast) {
    const ToolRun run = runTool(kLevels + "/check", "check walled.xml");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "walled.xml:18: world[1].objects[0]: no row of its block lets the runner past this wall (tried 3 "
              "rows above and below)\n");
}

TEST(LevelTool, CheckExitStatusSaysCleanFindingsOrUnreadable) {
    struct Case {
        const char* arguments;
        int status;
        // Whether anything is expected on stdout. Files that cannot be read leave it empty, so
        // only findings set this to true.
        bool output;
    };
    // With several files the worst result decides the status: bad.xml alone gives 1, but together
    // with missing.xml it gives 2. The cases with --resources show that the option overrides the
    // search for a settings folder, for better and for worse.
    const Case cases[] = {
        {"check clean.xml", 0, false},
        {"check clean.xml bad.xml", 1, true},
        {"check missing.xml", 2, false},
        {"check not-a-plist.xml", 2, false},
        {"check bad.xml missing.xml", 2, true},  // findings still printed
        {"check ../nosettings/clean.xml", 2, false},  // no settings folder above it
        {"check --resources . ../nosettings/clean.xml", 0, false},
        {"check --resources ../nosettings clean.xml", 2, false},  // a folder without settings
        {"check /dev/zero", 2, false},  // a device is not read, however long it runs
        {"check .", 2, false},
        {"check", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = runTool(kLevels + "/check", c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(!run.out.empty(), c.output) << run.out;
    }
}

// Every one of these is refused before any drawing starts, so no GL is needed.
TEST(LevelTool, RenderRefusesBadArgumentsAndLevelsThatAreNotThere) {
    // The first two cases leave out --output and --level. The last four name a folder, world or
    // level that cannot be rendered.
    for (const char* arguments :
         {"render --resources worked --world 1 --level 1",
          "render --resources worked --world 1 --output x.png",
          "render --resources worked --world 1 --level 1 --output x.png --scale 0",
          "render --resources worked --world 1 --level 1 --output x.png --scale 2",
          "render --resources worked --world 1 --level 1 --output x.png --scale wide",
          "render --resources worked --world 1 --level 1 --output x.png --frobnicate 1",
          "render --resources missing-folder --world 1 --level 1 --output x.png",
          "render --resources worked --world 9 --level 1 --output x.png",
          "render --resources worked --world 1 --level 7 --output x.png",
          "render --resources worked --world 4 --level 2 --output x.png"}) {
        SCOPED_TRACE(arguments);
        const ToolRun run = runTool(kLevels, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace

namespace {

const std::string kResources = PEBBLE_RESOURCE_DIR;

// Builds its own command instead of calling runTool, because the parser's message is looked for in
// stderr as well, which runTool throws away.
TEST(LevelTool, CheckGivesTheParsersMessageAndLineForBrokenXml) {
    const std::string dir = ::testing::TempDir();
    FILE* file = std::fopen((dir + "/broken.xml").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<plist>\n<dict>\n<key>world</key>\n<array>\n</dict>\n</plist>\n", file);
    // Closing writes out the buffered text, which has to be on disk before the tool opens the
    // file.
    std::fclose(file);
    const std::string command = "cd '" + dir + "' && " PEBBLE_TEST_EMULATOR " '" PEBBLE_BIN_DIR
                                "/pebble-levels' check --resources '" + kResources + "' broken.xml 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    // Reading one byte less than the buffer holds keeps a zero at the end, so the failure message
    // can print it as a C string.
    const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 2);
    EXPECT_NE(std::string(buffer, n).find("broken.xml:6: not well-formed XML: "), std::string::npos) << buffer;
}

TEST(LevelTool, ProveRefusesAClimbOnlyAMachineMakesAndPassesOneAPersonCan) {
    // Three rows at 0.25 s each need 0.75 s, and the block gives only 0.70 s. The message counts
    // blocks as track records, where the offset and start blocks come first, so block 3 is
    // world[1].
    const ToolRun refused = runTool(kLevels + "/prove", "prove --resources '" + kResources + "' machine-only.xml");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("machine-only.xml:9: level 1 cannot be played: block 3 cannot meet block 4: 3 rows "
                               "to move in 0.70 s, a person needs 0.75 s (block 3 is world[1], line 9)"),
              std::string::npos)
        << refused.out;

    const ToolRun passed = runTool(kLevels + "/prove", "prove --resources '" + kResources + "' playable.xml");
    EXPECT_EQ(passed.status, 0);
    EXPECT_NE(passed.out.find("playable.xml: level 1: playable, tightest "), std::string::npos) << passed.out;

    // A person as quick as the machine makes it; a model outside a person's reach is refused.
    EXPECT_EQ(runTool(kLevels + "/prove", "prove --resources '" + kResources +
                                              "' --reaction 0 --swipe 0.02 --pause 0 machine-only.xml")
                  .status,
              0);
    EXPECT_EQ(runTool(kLevels + "/prove", "prove --swipe 0.3 machine-only.xml").status, 2);
    // Naming a world together with a file gives 2, which sets a refused command line apart from
    // the 1 of a level that cannot be played.
    EXPECT_EQ(runTool(kLevels + "/prove", "prove --world 1 machine-only.xml").status, 2);
}

// Folders a and b come from seed 5 and must match file by file, while c comes from seed 6 and must
// differ. The files in a are then passed to check and prove in one call each.
TEST(LevelTool, GenerateIsTheSameForASeedAndItsLevelsPassCheckAndProve) {
    const std::string dir = ::testing::TempDir() + "/generated";
    const auto generate = [&](const std::string& name, int seed) {
        return runTool(kLevels, "generate --resources '" + kResources + "' --seed " + std::to_string(seed) +
                                    " --count 12 --first-level 20 --difficulty 0.2..1 --output '" + dir + "/" +
                                    name + "'");
    };
    // These stop the test on failure, because everything below reads the files they write.
    ASSERT_EQ(generate("a", 5).status, 0);
    ASSERT_EQ(generate("b", 5).status, 0);
    ASSERT_EQ(generate("c", 6).status, 0);
    const auto read = [&](const std::string& name, int level) {
        // Level files have three-digit names, so a single leading 0 is right only for two-digit
        // levels, here 20 to 31.
        std::string path = dir + "/" + name + "/0" + std::to_string(level) + ".xml";
        FILE* file = std::fopen(path.c_str(), "rb");
        std::string text;
        // A file that cannot be opened reads as empty text, which the check on `a` below turns
        // into a stop.
        if (file == nullptr) return text;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
        return text;
    };
    int differing = 0;
    std::string files;
    for (int level = 20; level < 32; ++level) {
        SCOPED_TRACE(level);
        const std::string a = read("a", level);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, read("b", level));
        EXPECT_NE(a.find("seed 5, difficulty "), std::string::npos);
        differing += a != read("c", level) ? 1 : 0;
        // Each path brings its own leading space and quotes, so the list can follow the quoted
        // resource folder directly.
        files += " '" + dir + "/a/0" + std::to_string(level) + ".xml'";
    }
    // Every one of the 12 levels has to change with the seed; a single matching pair would leave
    // 11.
    EXPECT_EQ(differing, 12);
    // A status of 0 means no finding in any of the 12 files, since one finding would make it 1.
    EXPECT_EQ(runTool(kLevels, "check --resources '" + kResources + "'" + files).status, 0);
    const ToolRun proof = runTool(kLevels, "prove --resources '" + kResources + "'" + files);
    EXPECT_EQ(proof.status, 0) << proof.out;
    // A file that was not generated is never written over.
    EXPECT_EQ(runTool(kLevels, "generate --resources '" + kResources +
                                   "' --seed 1 --count 1 --first-level 1 --output worked/world/worlds/001")
                  .status,
              2);
}

}  // namespace
