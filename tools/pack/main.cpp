// pebble-pack: packs named PNG pictures into one sprite-sheet texture and its plist.
// It reads only the pictures named on the command line and writes only the sheet it is
// asked for (the plist and the texture beside it); rasterising art is done before it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/pack/PngFile.h"
#include "tools/pack/SheetLayout.h"
#include "tools/pack/SheetPlist.h"

namespace {

constexpr int exitBadInput = 1;
constexpr int exitUsage = 2;

constexpr const char* usageText =
    "usage: pebble-pack --output SHEET.plist [options] NAME=PICTURE.png...\n"
    "Packs the pictures into SHEET.png and writes SHEET.plist beside it; NAME is the\n"
    "frame name the game asks for (for example swipe/up.png); it ends at the first '='.\n"
    "options:\n"
    "  --padding N    transparent pixels between frames (default 2)\n"
    "  --extrude N    edge pixels repeated around each frame (default 1)\n"
    "  --max-size N   largest texture side in pixels (default 4096)\n"
    "  --no-rotate    never store a frame turned\n"
    "  --no-trim      keep transparent borders\n";

struct Arguments {
    std::filesystem::path output;
    pack::SheetOptions options;
    std::vector<std::pair<std::string, std::filesystem::path>> inputs;
};

bool parseCount(std::string_view text, int& value) {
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

bool parseArguments(int argc, char** argv, Arguments& args, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--output" && hasValue) {
            args.output = argv[++i];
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
            const auto eq = arg.find('=');
            if (eq == std::string_view::npos || eq == 0 || eq + 1 == arg.size()) {
                error = "'" + std::string(arg) + "' is not NAME=PICTURE.png";
                return false;
            }
            args.inputs.emplace_back(std::string(arg.substr(0, eq)), std::filesystem::path(arg.substr(eq + 1)));
        }
    }
    if (args.output.empty() || args.output.extension() != ".plist" || args.output.stem().empty()) {
        error = "--output SHEET.plist is required";
        return false;
    }
    if (args.inputs.empty()) {
        error = "no pictures given";
        return false;
    }
    return true;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// Writes both files under temporary names first, so that a failed run never leaves a
// plist that names a texture of another run.
bool writeSheet(const Arguments& args, const pack::Sheet& sheet, std::string& error) {
    const std::filesystem::path plistPath = args.output;
    std::filesystem::path texturePath = plistPath;
    texturePath.replace_extension(".png");
    std::filesystem::path plistTemp = plistPath;
    plistTemp += ".part";
    std::filesystem::path textureTemp = texturePath;
    textureTemp += ".part";

    std::error_code ec;
    if (plistPath.has_parent_path()) {
        std::filesystem::create_directories(plistPath.parent_path(), ec);
    }
    bool ok = pack::writePng(textureTemp, sheet.texture, error);
    if (ok && !writeText(plistTemp, pack::sheetPlistText(sheet, texturePath.filename().string()))) {
        error = "'" + plistTemp.string() + "' could not be written";
        ok = false;
    }
    if (ok) {
        std::filesystem::rename(textureTemp, texturePath, ec);
        if (!ec) {
            std::filesystem::rename(plistTemp, plistPath, ec);
        }
        if (ec) {
            error = "could not move the sheet into place: " + ec.message();
            ok = false;
        }
    }
    std::filesystem::remove(textureTemp, ec);
    std::filesystem::remove(plistTemp, ec);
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
    frames.reserve(args.inputs.size());
    for (const auto& [name, path] : args.inputs) {
        pack::SourceFrame frame;
        frame.name = name;
        if (!pack::readPng(path, frame.image, error)) {
            std::fprintf(stderr, "pebble-pack: cannot read frame '%s' from %s\n", name.c_str(), error.c_str());
            return exitBadInput;
        }
        frames.push_back(std::move(frame));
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
