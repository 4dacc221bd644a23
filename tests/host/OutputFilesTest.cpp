// The files of a run compared as files before it starts: any two outputs, or an output
// and the script, that name one file through whatever spelling are found; distinct files
// are not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/host/OutputFiles.h"
#include "support/TempDir.h"

namespace engine::host {
namespace {

namespace fs = std::filesystem;

// Sets up a real folder of files, symbolic links and a hard link, so that names can differ while
// the file on disk is one. The first test hands lists of RunFile to sharedFileProblem and looks
// for a part of the sentence it returns. The second builds options and script commands in memory
// and checks the labels runFiles gives them, touching none of the files.
class OutputFilesTest : public testing::Test {
protected:
    void SetUp() override {
        dir.write("input.txt", "1 tap 5 5\n");
        dir.write("old.png", "png");
        fs::create_directories(dir.path() / "sub");
        // A relative target is resolved from the link's own folder, so the link works whatever the
        // working directory is.
        fs::create_symlink("input.txt", dir.path() / "link.txt");
        fs::create_symlink("run.log", dir.path() / "dangling.log");  // leads to a file still to be made
        fs::create_symlink("sub", dir.path() / "alias");
        // A hard link has no target path to follow: only the file's identity on disk shows that
        // both names are one. old.png must exist before this call.
        fs::create_hard_link(dir.path() / "old.png", dir.path() / "hard.png");
    }
    // Joining does not normalise, so at("sub/../a.png") keeps its "sub/.." and reaches the check
    // as another spelling of a.png.
    std::string at(const std::string& name) const { return (dir.path() / name).string(); }

    test::TempDir dir;
};

TEST_F(OutputFilesTest, AnyTwoOutputsOrAnOutputAndTheScriptNamingOneFileAreFound) {
    struct Case {
        const char* what;
        std::vector<RunFile> files;
        const char* problem;  // a part of the sentence, "" for none
    };
    // A third field of false marks a file the run only reads; two reads of one file are no
    // problem, a read and a write are.
    const std::vector<Case> cases = {
        {"two spellings of a file to be made",
         {{"--screenshot a@5", at("a.png")}, {"--dump-tree a@5", at("sub/../a.png")}},
         "--screenshot a@5 and --dump-tree a@5 name the same file"},
        {"a folder reached through a link", {{"--log", at("sub/x.log")}, {"--record", at("alias/x.log")}}, "--log and --record"},
        {"a link to a file still to be made", {{"--log", at("run.log")}, {"--record", at("dangling.log")}}, "--log and --record"},
        {"a hard link", {{"--screenshot", at("old.png")}, {"--dump-tree", at("hard.png")}}, "--screenshot and --dump-tree"},
        {"an output over the script through a link",
         {{"--script", at("input.txt"), false}, {"--record", at("link.txt")}},
         "--record would overwrite --script, which the run reads"},
        {"a script line over an option's output",
         {{"--screenshot", at("a.png")}, {"--script", at("input.txt"), false}, {"the script's line 3", at("./a.png")}},
         "--screenshot and the script's line 3"},
        {"distinct files", {{"--log", at("run.log")}, {"--record", at("run.script")}, {"--screenshot", at("sub/run.log")}}, ""},
        {"the script alone, read twice", {{"--script", at("input.txt"), false}, {"again", at("link.txt"), false}}, ""},
        {"a device, written in turn", {{"--log", "/dev/null"}, {"--record", "/dev/null"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = sharedFileProblem(c.files);
        // find would succeed at 0 for an empty part, whatever the sentence, so these cases compare
        // the whole result.
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST_F(OutputFilesTest, EveryOutputOptionAndScriptLineIsListed) {
    HostOptions options;
    options.log = "run.log";
    options.record = "run.script";
    options.script = "input.txt";
    options.screenshots = {{"a.png", 5}};
    options.dumpTrees = {{"a.json", 6}};
    ScriptCommand shot;
    shot.kind = ScriptCommand::Kind::Screenshot;
    shot.line = 4;
    shot.file = "b.png";
    ScriptCommand tap;
    // A tap names no file, so it must add no label.
    tap.kind = ScriptCommand::Kind::Tap;
    const std::vector<ScriptCommand> script{tap, shot};
    std::vector<std::string> labels;
    for (const RunFile& file : runFiles(options, &script)) labels.push_back(file.label);
    // The comparison is exact in order and count: the options' outputs, the script, then its
    // lines. The last label carries the command's own line, 4, not its place in the vector.
    EXPECT_EQ(labels, (std::vector<std::string>{"--log run.log", "--record run.script", "--screenshot a.png@5",
                                                 "--dump-tree a.json@6", "--script input.txt",
                                                 "the script's line 4 (screenshot b.png)"}));
}

}  // namespace
}  // namespace engine::host
