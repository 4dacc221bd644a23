// pebble-character: builds the game's 3D character from its recipe (the asset build runs
// `build`), and draws contact sheets of what it built (`preview`) for people to look at.
// It reads the recipe and, for a preview, the files a build wrote; it writes only below
// the folder or to the picture it is given.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/character/CharacterBuild.h"
#include "tools/character/Preview.h"
#include "tools/character/Recipe.h"
#include "tools/pack/PngFile.h"

namespace {

// For work that failed after the command line was accepted. A command line that makes no sense
// gives 2, so a caller can tell the two apart.
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

constexpr const char* usageText =
    "usage: pebble-character build --recipe RECIPE.json --output DIR\n"
    "       pebble-character preview --recipe RECIPE.json --input DIR --output SHEET.png\n"
    "                                [--animation NAME] [--skin NAME] [--frames N] [--zoom N]\n"
    "build    writes the body, head, skin textures and animations the recipe names below DIR\n"
    "preview  draws the built character from DIR: one column per moment of the animation\n"
    "         (the bind pose without one), as the runner and as the start page turn it\n";

// Returns the exit status rather than exiting, so main can print and leave in one statement.
int usage(const char* problem) {
    std::fprintf(stderr, "pebble-character: %s\n%s", problem, usageText);
    return exitUsage;
}

}  // namespace

// Checks the whole command line first, then reads the recipe, then runs the one command. Bad
// options are therefore reported before any file is opened.
int main(int argc, char** argv) {
    if (argc < 2) return usage("no command given");
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (command != "build" && command != "preview") return usage("unknown command");

    std::filesystem::path recipePath, output, input;
    character::PreviewRequest preview;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Every option takes a value, so this holds before the name is looked at: a lone unknown
        // option at the end is reported as lacking its value. When an option is repeated, the last
        // value wins.
        if (i + 1 >= argc) return usage("an option lacks its value");
        const char* value = argv[++i];
        if (arg == "--recipe") recipePath = value;
        else if (arg == "--output") output = value;
        else if (arg == "--input" && command == "preview") preview.input = value;
        else if (arg == "--animation" && command == "preview") preview.animation = value;
        else if (arg == "--skin" && command == "preview") preview.skin = value;
        else if (arg == "--frames" && command == "preview") {
            char* end = nullptr;
            const long n = std::strtol(value, &end, 10);
            // An empty value would parse as 0 with nothing left over, so it is tested by itself; a
            // rest such as the x in "12x" is caught through end. A number too large for long comes
            // back as LONG_MAX and fails the range, so the cast to int cannot lose digits.
            if (*value == '\0' || *end != '\0' || n < 1 || n > 64) return usage("--frames takes a number from 1 to 64");
            preview.frames = static_cast<int>(n);
        } else if (arg == "--zoom" && command == "preview") {
            char* end = nullptr;
            const long n = std::strtol(value, &end, 10);
            if (*value == '\0' || *end != '\0' || n < 1 || n > 8) return usage("--zoom takes a number from 1 to 8");
            preview.zoom = static_cast<int>(n);
        } else {
            return usage("unknown option");
        }
    }
    // An option given an empty value ends up here too, since an empty path counts as missing.
    if (recipePath.empty() || output.empty()) return usage("--recipe and --output are needed");
    if (command == "preview" && preview.input.empty()) return usage("preview needs --input");

    // One message string serves every step below; it is printed only after a step has reported
    // failure.
    std::string error;
    const auto recipe = character::readRecipe(recipePath, error);
    if (!recipe) {
        std::fprintf(stderr, "pebble-character: %s\n", error.c_str());
        return exitFailed;
    }
    if (command == "build") {
        if (!character::buildCharacter(*recipe, output, error)) {
            std::fprintf(stderr, "pebble-character: %s\n", error.c_str());
            return exitFailed;
        }
        return 0;
    }
    const auto sheet = character::renderPreview(*recipe, preview, error);
    // The order matters: the sheet is dereferenced only once it is known to exist, and both kinds
    // of failure share the one message.
    if (!sheet || !pack::writePng(output, *sheet, error)) {
        std::fprintf(stderr, "pebble-character: %s\n", error.c_str());
        return exitFailed;
    }
    return 0;
}
