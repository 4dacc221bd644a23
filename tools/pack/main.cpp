// pebble-pack: packs named PNG pictures into one sprite-sheet texture and its plist, or
// into one texture shared by several plists. It reads only the pictures named on the
// command line and writes only the sheet it is asked for (the plists and the texture
// beside them); rasterising art is done before it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/pack/PngFile.h"
#include "tools/pack/SheetLayout.h"
#include "tools/pack/SheetPlist.h"

namespace {

// Also the exit status when the sheet cannot be laid out or written; exitUsage is kept for a
// command line that parseArguments refuses.
constexpr int exitBadInput = 1;
constexpr int exitUsage = 2;

// The defaults quoted here are typed by hand and must be changed together with those in
// SheetOptions.
constexpr const char* usageText =
    "usage: pebble-pack --output SHEET.plist [options] NAME=PICTURE.png...\n"
    "       pebble-pack --texture TEXTURE.png [options] --output A.plist NAME=PICTURE.png...\n"
    "                   --output B.plist NAME=PICTURE.png...\n"
    "Packs the pictures into SHEET.png and writes SHEET.plist beside it; NAME is the\n"
    "frame name the game asks for (for example swipe/up.png); it ends at the first '='.\n"
    "With --texture, every --output starts a plist that lists the pictures after it, and\n"
    "all of them share the one texture TEXTURE.png, written beside them.\n"
    "options:\n"
    "  --texture NAME.png  file name of the texture (default: the plist's name)\n"
    "  --padding N    transparent pixels between frames (default 2)\n"
    "  --extrude N    edge pixels repeated around each frame (default 1)\n"
    "  --max-size N   largest texture side in pixels (default 4096)\n"
    "  --no-rotate    never store a frame turned\n"
    "  --no-trim      keep transparent borders\n";

// One --output and the pictures listed under it. Its position in Arguments::plists is the plist
// number that its frames carry through packing and that sheetPlistText later filters by.
struct PlistArguments {
    std::filesystem::path output;
    std::vector<std::pair<std::string, std::filesystem::path>> inputs;
};

struct Arguments {
    std::vector<PlistArguments> plists;
    std::string textureName;  // "" : the plist's name with ".png"
    pack::SheetOptions options;
};

// Accepts digits only, so signs and spaces are refused, and leaves `value` alone on failure. "12"
// is read as 1, then 1 * 10 + 2 = 12.
bool parseCount(std::string_view text, int& value) {
    // Six digits give at most 999999, so the sum below cannot overflow an int.
    if (text.empty() || text.size() > 6) {
        return false;
    }
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

// Checks what can only be judged once the whole command line has been read. On success there is at
// least one plist, which writeSheet relies on when it takes the front one.
bool checkPlists(const Arguments& args, std::string& error) {
    if (args.plists.empty()) {
        error = "--output SHEET.plist is required";
        return false;
    }
    std::set<std::filesystem::path> seen;
    for (const PlistArguments& plist : args.plists) {
        const std::filesystem::path& out = plist.output;
        // A file called just ".plist" is refused as well, since std::filesystem counts that as a
        // stem without an extension.
        if (out.extension() != ".plist" || out.stem().empty()) {
            error = "--output needs a SHEET.plist, not '" + out.string() + "'";
            return false;
        }
        // Compared in normal form, so that "a/../x.plist" and "x.plist" count as the same file.
        // This is a comparison of text only; the disk is not consulted.
        if (!seen.insert(out.lexically_normal()).second) {
            error = "'" + out.string() + "' is given twice";
            return false;
        }
        if (plist.inputs.empty()) {
            error = "no pictures given for " + out.string();
            return false;
        }
        // Each plist stores only the bare name of the texture, so it can find the texture only in
        // its own folder.
        if (out.lexically_normal().parent_path() != args.plists.front().output.lexically_normal().parent_path()) {
            error = "the plists of one texture must lie in one folder";
            return false;
        }
    }
    if (args.plists.size() > 1 && args.textureName.empty()) {
        error = "several plists share a texture only with --texture NAME.png";
        return false;
    }
    return true;
}

bool parseArguments(int argc, char** argv, Arguments& args, std::string& error) {
    // Pictures given before the first --output belong to it.
    std::vector<std::pair<std::string, std::filesystem::path>> early;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that needs a value but stands last matches none of the branches that take one
        // and ends up in the "unknown or incomplete" branch.
        const bool hasValue = i + 1 < argc;
        if (arg == "--output" && hasValue) {
            args.plists.push_back({argv[++i], {}});
            // Only the first --output takes over the early pictures. From then on `early` is not
            // used again, because later pictures go to the newest plist.
            if (args.plists.size() == 1) {
                args.plists.front().inputs = std::move(early);
            }
        } else if (arg == "--texture" && hasValue) {
            const std::filesystem::path name = argv[++i];
            if (name.has_parent_path() || name.extension() != ".png" || name.stem().empty()) {
                error = "--texture needs a bare file name NAME.png";
                return false;
            }
            args.textureName = name.string();
        } else if (arg == "--padding" && hasValue) {
            if (!parseCount(argv[++i], args.options.padding)) {
                error = "--padding needs a whole number";
                return false;
            }
        } else if (arg == "--extrude" && hasValue) {
            if (!parseCount(argv[++i], args.options.extrude)) {
                error = "--extrude needs a whole number";
                return false;
            }
        } else if (arg == "--max-size" && hasValue) {
            // parseCount lets 0 through, so the lower bound is tested separately.
            if (!parseCount(argv[++i], args.options.maxSize) || args.options.maxSize < 1) {
                error = "--max-size needs a whole number from 1";
                return false;
            }
        } else if (arg == "--no-rotate") {
            args.options.allowRotation = false;
        } else if (arg == "--no-trim") {
            args.options.trim = false;
        } else if (arg.starts_with("--")) {
            error = "unknown or incomplete option '" + std::string(arg) + "'";
            return false;
        } else {
            // Splits at the first '=', so a path may contain more of them: "a.png=b=c.png" names
            // frame "a.png" with the picture "b=c.png". An empty name or an empty path is refused.
            const auto eq = arg.find('=');
            if (eq == std::string_view::npos || eq == 0 || eq + 1 == arg.size()) {
                error = "'" + std::string(arg) + "' is not NAME=PICTURE.png";
                return false;
            }
            auto& inputs = args.plists.empty() ? early : args.plists.back().inputs;
            inputs.emplace_back(std::string(arg.substr(0, eq)), std::filesystem::path(arg.substr(eq + 1)));
        }
    }
    return checkPlists(args, error);
}

// Binary mode keeps the line ends as they are in `text`, so the bytes are the same on every
// platform.
bool writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer; testing the stream only afterwards also catches an error, such
    // as a full disk, that shows up in that last write.
    out.close();
    return static_cast<bool>(out);
}

// Writes every file under a temporary name first, so that a failed run never leaves a
// plist that names a texture of another run.
bool writeSheet(const Arguments& args, const pack::Sheet& sheet, std::string& error) {
    const std::filesystem::path& first = args.plists.front().output;
    std::filesystem::path texturePath = first;
    if (args.textureName.empty()) {
        // Without --texture, "out/sheet.plist" leads to "out/sheet.png"; with it, only the file
        // name is swapped and the folder stays.
        texturePath.replace_extension(".png");
    } else {
        texturePath.replace_filename(args.textureName);
    }
    // Final and temporary name of every file, the texture first.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> files;
    // The suffix is added to the full name, so "sheet.plist" becomes "sheet.plist.part" in the
    // same folder, and the later rename stays within one file system.
    auto temporaryFor = [](std::filesystem::path path) { return path += ".part"; };
    files.emplace_back(texturePath, temporaryFor(texturePath));
    for (const PlistArguments& plist : args.plists) {
        files.emplace_back(plist.output, temporaryFor(plist.output));
    }

    std::error_code ec;
    if (first.has_parent_path()) {
        // `ec` is not looked at here: without the folder the writes below cannot succeed, and they
        // set the error.
        std::filesystem::create_directories(first.parent_path(), ec);
    }
    bool ok = pack::writePng(files.front().second, sheet.texture, error);
    const std::string textureFileName = texturePath.filename().string();
    for (std::size_t i = 0; ok && i < args.plists.size(); ++i) {
        // Entry 0 is the texture, so plist i sits at i + 1.
        const std::filesystem::path& temporary = files[i + 1].second;
        if (!writeText(temporary, pack::sheetPlistText(sheet, textureFileName, static_cast<int>(i)))) {
            error = temporary.string() + " could not be written";
            ok = false;
        }
    }
    // Starts only when every temporary file has been written. The texture is moved first, so no
    // new plist is put in place before the texture it names.
    for (std::size_t i = 0; ok && i < files.size(); ++i) {
        std::filesystem::rename(files[i].second, files[i].first, ec);
        if (ec) {
            error = "could not move the sheet into place: " + ec.message();
            ok = false;
        }
    }
    // Runs on success and on failure. After a successful rename the temporary name no longer
    // exists, and removing a missing file is not an error; `ec` only keeps remove from throwing.
    for (const auto& file : files) {
        std::filesystem::remove(file.second, ec);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) {
        std::fprintf(stderr, "pebble-pack: %s\n%s", error.c_str(), usageText);
        return exitUsage;
    }
    std::vector<pack::SourceFrame> frames;
    for (std::size_t plist = 0; plist < args.plists.size(); ++plist) {
        for (const auto& [name, path] : args.plists[plist].inputs) {
            pack::SourceFrame frame;
            frame.name = name;
            frame.plist = static_cast<int>(plist);
            // All pictures are read before anything is written, so one unreadable picture leaves
            // the output folder untouched. The message adds only the frame name; the path has to
            // come from the text in `error`.
            if (!pack::readPng(path, frame.image, error)) {
                std::fprintf(stderr, "pebble-pack: cannot read frame '%s' from %s\n", name.c_str(), error.c_str());
                return exitBadInput;
            }
            frames.push_back(std::move(frame));
        }
    }
    pack::Sheet sheet;
    if (!pack::layOutSheet(std::move(frames), args.options, sheet, error)) {
        std::fprintf(stderr, "pebble-pack: %s\n", error.c_str());
        return exitBadInput;
    }
    if (!writeSheet(args, sheet, error)) {
        std::fprintf(stderr, "pebble-pack: %s\n", error.c_str());
        return exitBadInput;
    }
    return EXIT_SUCCESS;
}
