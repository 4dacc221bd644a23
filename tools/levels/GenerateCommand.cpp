// pebble-levels generate: new level files, each proven playable before it is written.
#include <charconv>
#include <cmath>
#include <limits>
#include <fstream>
#include <iostream>

#include "LevelGenerator.h"
#include "ToolSupport.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"

namespace fs = std::filesystem;

namespace levels {

namespace {

// "FROM..TO", each from 0 to 1, in thousandths rounded to hundredths (as the files name it).
std::optional<std::pair<int, int>> parseDifficulty(std::string_view text) {
    // Splits at the first "..", so the single dot inside a fraction does not count: "0.2..0.8"
    // gives "0.2" and "0.8". Text without "..", or an end that does not parse within 0 to 1,
    // yields nothing.
    const size_t dots = text.find("..");
    if (dots == std::string_view::npos) return std::nullopt;
    const std::optional<float> from = parseReal(text.substr(0, dots), 0.0f, 1.0f);
    const std::optional<float> to = parseReal(text.substr(dots + 2), 0.0f, 1.0f);
    if (!from || !to) return std::nullopt;
    // Rounding comes before the factor of ten, so both ends are multiples of 10: 0.256 becomes
    // 25.6, then 26, then 260.
    return std::pair<int, int>(static_cast<int>(std::lround(*from * 100.0f)) * 10,
                               static_cast<int>(std::lround(*to * 100.0f)) * 10);
}

// A file that exists and was not made by the generator is a designer's: never replaced.
bool isHandWritten(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return false;
    const engine::FileRead read = engine::FileUtils::readRegularFile(file.string(), engine::FileUtils::kMaxTextBytes);
    // A file that exists but cannot be read counts as hand-written too, so doubt ends in refusal
    // rather than in overwriting.
    return !read.ok() || read.contents.find(kGeneratedMark) == std::string::npos;
}

}  // namespace

// Works in stages: parse the options, check the folders, check every target name, and only then
// generate and write one level at a time. A failure in the last stage leaves the levels already
// written in place.
int generate(const std::vector<std::string_view>& args) {
    std::optional<uint64_t> seed;
    std::optional<int> count;
    std::optional<fs::path> output, resources;
    int firstLevel = 1;
    std::pair<int, int> difficulty{0, 1000};
    HumanModel model;
    for (size_t i = 0; i < args.size(); ++i) {
        // No result means the argument is not a model option and is handled below; a non-empty
        // text ends the run as a usage error, and an empty one moves on to the next argument.
        if (const std::optional<std::string> problem = applyModelOption(args, i, model)) {
            if (!problem->empty()) return usage(*problem);
            continue;
        }
        const std::string_view option = args[i];
        // Every option from here on takes a value, so this must be tested before the index steps
        // onto it.
        if (i + 1 >= args.size()) return usage(std::string(option) + " needs a value");
        const std::string_view value = args[++i];
        if (option == "--seed") {
            uint64_t parsed = 0;
            const auto result = std::from_chars(value.data(), value.data() + value.size(), parsed);
            // Parsing stops at the first character that is no digit, so the end pointer is
            // compared as well: "12x" is refused, as is a number too large for 64 bits.
            if (result.ec != std::errc() || result.ptr != value.data() + value.size()) {
                return usage("--seed takes an unsigned 64-bit number");
            }
            seed = parsed;
        } else if (option == "--count") {
            count = parseInt(value, 1, 999);
            if (!count) return usage("--count takes a number from 1 to 999");
        } else if (option == "--first-level") {
            const std::optional<int> level = parseInt(value, 1, 999);
            if (!level) return usage("--first-level takes a number from 1 to 999");
            firstLevel = *level;
        } else if (option == "--difficulty") {
            const auto range = parseDifficulty(value);
            if (!range) return usage("--difficulty takes FROM..TO, each from 0 to 1 (e.g. 0.2..0.8)");
            difficulty = *range;
        } else if (option == "--output") {
            output = fs::path(value);
        } else if (option == "--resources") {
            resources = fs::path(value);
        } else {
            return usage("unknown option " + std::string(option));
        }
    }
    // Being optional, a seed of 0 still counts as given.
    if (!seed || !count || !output) return usage("generate needs --seed, --count and --output");
    // The last level is first + count - 1: starting at 990, ten levels end at 999 and pass, eleven
    // would reach 1000. This also keeps the file names at three digits.
    if (firstLevel + *count - 1 > 999) return usage("the levels would go past 999");
    const fs::path root = resources ? *resources : defaultResourceRoot();
    if (!hasSettings(root)) return fail(root.string() + " has no settings/obstacles.xml; give --resources");
    std::error_code error;
    fs::create_directories(*output, error);
    // This test decides, not the error from creating the folder.
    if (!fs::is_directory(*output, error)) return fail(output->string() + " is not a folder and cannot be made one");
    // All names are checked before anything is written, so one hand-written file in the range
    // stops the run with no level changed.
    for (int n = 0; n < *count; ++n) {
        const fs::path file = *output / engine::formatString("%03d.xml", firstLevel + n);
        if (isHandWritten(file)) {
            return fail(file.string() + " exists and was not generated; it is left alone (move it away, or give "
                        "another --first-level)");
        }
    }

    const PlaySettings play = loadPlaySettings(root, 1);
    GeneratorSettings settings;
    settings.baseSpeed = play.baseSpeed;
    settings.runner = play.runner;
    settings.obstacles = play.obstacles;
    settings.model = model;
    for (int n = 0; n < *count; ++n) {
        const int level = firstLevel + n;
        // The difficulty rises evenly from the first file to the last, in hundredths.
        const int span = difficulty.second - difficulty.first;
        // A single level takes the lower end, which also avoids dividing by zero. Otherwise, 200
        // to 800 over four files gives 600 * 1 / 3 / 10 = 20 for the second, so 200 + 200 = 400.
        const int mille = *count == 1 ? difficulty.first
                                      : difficulty.first + static_cast<int>(std::lround(static_cast<double>(span) * n /
                                                                                        (*count - 1) / 10.0)) * 10;
        const GeneratedLevel made = generateLevel(*seed, level, mille, settings);
        const fs::path file = *output / engine::formatString("%03d.xml", level);
        if (!made.ok) {
            std::cerr << "pebble-levels: level " << level << ": no level of difficulty " << mille / 1000.0
                      << " drawn in " << made.attempts << " attempts could be proven playable; try other options\n";
            return kFindings;
        }
        // The text goes to a neighbouring file first and is renamed when complete, so the final
        // name never holds half a level.
        const fs::path partial = file.string() + ".partial";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << made.xml;
            // Flushing brings out write errors still hidden in the buffer; the block then closes
            // the stream before the rename.
            if (!out.flush()) return fail("cannot write " + partial.string());
        }
        fs::rename(partial, file, error);
        if (error) return fail("cannot write " + file.string() + ": " + error.message());
        // Stays infinite when the proof lists no slack, which the report prints as "no swipe".
        float tight = std::numeric_limits<float>::infinity();
        for (const BlockSlack& slack : made.proof.slack) tight = std::min(tight, slack.seconds);
        std::cout << engine::formatString("wrote %s: difficulty %.2f, proven, tightest %s (%d %s)\n", file.string(),
                                          mille / 1000.0,
                                          std::isfinite(tight) ? engine::formatString("%.2f s", static_cast<double>(tight))
                                                               : std::string("no swipe"),
                                          made.attempts, made.attempts == 1 ? "draw" : "draws");
    }
    return kClean;
}

}  // namespace levels
