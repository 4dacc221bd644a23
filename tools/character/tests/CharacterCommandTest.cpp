// The program as the asset build runs it: the same recipe gives the same bytes, and a
// broken recipe stops the build with a line naming it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TestRecipe.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Strings are built by appending, clear of a GCC 12 false -Wrestrict on operator+.
std::string quoted(const std::string& s) {
    // Between single quotes the shell takes everything literally except the quote itself, which
    // has to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

// Runs the program with `args`, its error output into `errors`; returns its exit status.
int run(const std::vector<std::string>& args, const fs::path& errors) {
    // The emulator goes in unquoted so that the shell can split it into a program and its
    // arguments; the program path and every argument are quoted, so spaces in them survive.
    std::string command = PEBBLE_CHARACTER_EMULATOR;
    command += ' ';
    command += quoted(PEBBLE_CHARACTER_EXE);
    for (const std::string& a : args) {
        command += ' ';
        command += quoted(a);
    }
    // The redirection truncates the file, so after each call it holds the messages of that run
    // only.
    command += " 2>";
    command += quoted(errors.string());
    const int status = std::system(command.c_str());
    // A run that did not exit normally, for instance one ended by a signal, gives -1, which no
    // test expects as a status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the file byte for byte; one that cannot be opened gives an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CharacterCommand, SameRecipeGivesTheSameBytes) {
    engine::test::TempDir dir;
    const fs::path log = dir.path() / "errors.txt";
    // The two builds write to different folders, so output that depended on its own path would
    // show up as a difference.
    for (const char* out : {"first", "second"}) {
        ASSERT_EQ(run({"build", "--recipe", PEBBLE_CHARACTER_RECIPE, "--output", (dir.path() / out).string()}, log), 0) << contents(log);
    }
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "first")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // The path below "first" is carried over to "second", which pairs the files by their place
        // in the tree.
        const fs::path other = dir.path() / "second" / fs::relative(entry.path(), dir.path() / "first");
        EXPECT_EQ(contents(entry.path()), contents(other)) << entry.path();
    }
    // 1 + 1 + 2 + 7 = 11. Adding a skin or an animation to the recipe means changing this number.
    EXPECT_EQ(files, 11) << "body, head, two skins and seven animations";
}

TEST(CharacterCommand, BrokenRecipeStopsWithALineNamingIt) {
    engine::test::TempDir dir;
    nlohmann::json j = charactertest::smallRecipe();
    // The JSON stays well formed and only a material name is unknown, so the failure has to come
    // from checking the recipe's content.
    j["body"][0]["material"] = "velvet";
    dir.write("broken.json", j.dump());
    const fs::path log = dir.path() / "errors.txt";
    EXPECT_EQ(run({"build", "--recipe", (dir.path() / "broken.json").string(), "--output", (dir.path() / "out").string()}, log), 1);
    const std::string errors = contents(log);
    EXPECT_NE(errors.find("broken.json"), std::string::npos) << errors;
    EXPECT_NE(errors.find("velvet"), std::string::npos) << errors;
    // Not even the output folder may appear, so the recipe must be refused before anything is
    // written.
    EXPECT_FALSE(fs::exists(dir.path() / "out"));

    // Status 2 marks a bad command line. The last call names the broken recipe and still gets 2
    // rather than 1, because main checks its options before it reads the recipe.
    EXPECT_EQ(run({"bake"}, log), 2);
    EXPECT_EQ(run({"build", "--recipe"}, log), 2);
    EXPECT_EQ(run({"preview", "--recipe", (dir.path() / "broken.json").string(), "--output", "x.png"}, log), 2) << "needs --input";
}

TEST(CharacterCommand, PreviewDrawsTheBuiltCharacter) {
    engine::test::TempDir dir;
    const fs::path log = dir.path() / "errors.txt";
    const fs::path out = dir.path() / "human";
    ASSERT_EQ(run({"build", "--recipe", PEBBLE_CHARACTER_RECIPE, "--output", out.string()}, log), 0) << contents(log);
    const fs::path sheet = dir.path() / "run.png";
    ASSERT_EQ(run({"preview", "--recipe", PEBBLE_CHARACTER_RECIPE, "--input", out.string(), "--animation", "run", "--frames", "2",
                   "--output", sheet.string()}, log), 0) << contents(log);
    EXPECT_GT(fs::file_size(sheet), 1000u);
    // An unknown animation is a well-formed command line, so it fails with 1 while drawing and not
    // with 2.
    EXPECT_EQ(run({"preview", "--recipe", PEBBLE_CHARACTER_RECIPE, "--input", out.string(), "--animation", "dance",
                   "--output", sheet.string()}, log), 1);
    EXPECT_NE(contents(log).find("dance"), std::string::npos);
}

}  // namespace
