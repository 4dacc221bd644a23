// pebble-texcompress: prepares images for ASTC compression and assembles the result.
//
//   pebble-texcompress levels IMAGE.png WORKDIR
//       writes WORKDIR/level-0.png ... level-N.png: the image premultiplied as the game
//       loads it, then halved (2x2 box filter on premultiplied texels) down to 1x1, and
//       prints the number of levels
//   pebble-texcompress atlas ROOT SEARCHPATH NAME OUT.png OUT.plist IMAGE:WRAPS:WRAPT...
//       packs the images (names through SEARCHPATH under the resource root ROOT; wraps
//       clamp, repeat or mirror) as the game's texture atlas NAME does at run time, and
//       writes the atlas picture (straight alpha, as image files are) and its cells, so
//       that the game can take it instead of packing (and its compressed copy)
//   pebble-texcompress ktx OUT.ktx LEVEL0.png LEVEL-0.astc [LEVEL-1.astc ...]
//       writes the .astc files (astcenc's output, 4x4 blocks) as one KTX file, with the
//       map of the 4x4 blocks of LEVEL0.png that show (alpha above 0)
//
// Exit 0 on success, 1 on a failure (said on stderr), 2 on a bad command line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/render/Image.h"
#include "engine/render/KtxImage.h"
#include "engine/render/TextureAtlas.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "pebble-texcompress: %s\n", message.c_str());
    return 1;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

// The image as RGBA8 premultiplied (coverage images widened to white).
engine::Image loadPremultiplied(const std::string& path) {
    engine::Image image = engine::Image::decodePngFile(path);
    if (image.format == engine::PixelFormat::R8 && !image.empty()) {
        std::vector<uint8_t> rgba(image.pixels.size() * 4);
        for (std::size_t i = 0; i < image.pixels.size(); ++i) std::memset(rgba.data() + i * 4, image.pixels[i], 4);
        image.pixels = std::move(rgba);
        image.format = engine::PixelFormat::RGBA8;
    }
    return image;
}

engine::Image halve(const engine::Image& in) {
    engine::Image out;
    out.width = std::max(in.width / 2, 1);
    out.height = std::max(in.height / 2, 1);
    out.format = engine::PixelFormat::RGBA8;
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The 2x2 texels below (fewer at an odd edge of a side of 1).
            const int x0 = std::min(x * 2, in.width - 1), x1 = std::min(x * 2 + 1, in.width - 1);
            const int y0 = std::min(y * 2, in.height - 1), y1 = std::min(y * 2 + 1, in.height - 1);
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int px, int py) {
                    return unsigned(in.pixels[(std::size_t(py) * std::size_t(in.width) + std::size_t(px)) * 4 + std::size_t(c)]);
                };
                const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                out.pixels[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4 + std::size_t(c)] =
                    uint8_t((sum + 2) / 4);
            }
        }
    }
    return out;
}

int levels(const std::string& imagePath, const std::string& workDir) {
    engine::Image level = loadPremultiplied(imagePath);
    if (level.empty()) return fail("cannot read " + imagePath);
    int count = 0;
    for (;;) {
        // Written as they are: the compressor keeps the premultiplied texels.
        const std::string path = workDir + "/level-" + std::to_string(count) + ".png";
        if (!writeFile(path, engine::Image::encodePng(level.width, level.height, level.pixels.data()))) {
            return fail("cannot write " + path);
        }
        ++count;
        if (level.width == 1 && level.height == 1) break;
        level = halve(level);
    }
    std::printf("%d\n", count);
    return 0;
}

int ktx(const std::string& outPath, const std::string& level0Png, const std::vector<std::string>& astcFiles) {
    const engine::Image first = loadPremultiplied(level0Png);
    if (first.empty()) return fail("cannot read " + level0Png);
    engine::CompressedImage image;
    image.format = engine::CompressedFormat::Astc4x4;
    image.width = first.width;
    image.height = first.height;
    int width = first.width, height = first.height;
    for (const std::string& path : astcFiles) {
        std::vector<uint8_t> bytes;
        if (!readFile(path, bytes)) return fail("cannot read " + path);
        // astcenc's file: magic 13 AB A1 5C, block size x y z, then each side in 3 bytes.
        if (bytes.size() < 16 || bytes[0] != 0x13 || bytes[1] != 0xAB || bytes[2] != 0xA1 || bytes[3] != 0x5C) {
            return fail(path + " is not an .astc file");
        }
        const auto side = [&bytes](int at) { return int(bytes[at]) | int(bytes[at + 1]) << 8 | int(bytes[at + 2]) << 16; };
        if (bytes[4] != 4 || bytes[5] != 4 || bytes[6] != 1 || side(7) != width || side(10) != height || side(13) != 1) {
            return fail(path + " is not " + std::to_string(width) + "x" + std::to_string(height) + " in 4x4 blocks");
        }
        if (bytes.size() - 16 != engine::compressedLevelBytes(width, height)) return fail(path + " has the wrong size");
        image.levels.emplace_back(bytes.begin() + 16, bytes.end());
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    const int blocksWide = (first.width + 3) / 4, blocksHigh = (first.height + 3) / 4;
    image.alphaBlocks.assign(std::size_t(blocksWide) * std::size_t(blocksHigh), 0);
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            if (first.pixels[(std::size_t(y) * std::size_t(first.width) + std::size_t(x)) * 4 + 3] != 0) {
                image.alphaBlocks[std::size_t(y / 4) * std::size_t(blocksWide) + std::size_t(x / 4)] = 255;
            }
        }
    }
    const std::vector<uint8_t> file = engine::writeKtx(image);
    engine::CompressedImage check;
    std::string problem;
    if (!engine::readKtx(file.data(), file.size(), check, &problem)) return fail(outPath + ": " + problem);
    if (!writeFile(outPath, file)) return fail("cannot write " + outPath);
    return 0;
}

int atlas(const std::vector<std::string>& args) {
    const std::string& root = args[1];
    const std::string& searchPath = args[2];
    const std::string& name = args[3];
    const std::string& outPng = args[4];
    const std::string& outPlist = args[5];
    std::vector<engine::TextureAtlas::Entry> entries;
    for (std::size_t i = 6; i < args.size(); ++i) {
        const std::string& imageArg = args[i];
        const std::size_t first = imageArg.find(':');
        const std::size_t second = first == std::string::npos ? first : imageArg.find(':', first + 1);
        if (second == std::string::npos) return fail("an image is IMAGE:WRAPS:WRAPT, not " + imageArg);
        const auto wrap = [](const std::string& word, engine::TextureWrap& out) {
            if (word == "clamp") out = engine::TextureWrap::Clamp;
            else if (word == "repeat") out = engine::TextureWrap::Repeat;
            else if (word == "mirror") out = engine::TextureWrap::MirroredRepeat;
            else return false;
            return true;
        };
        engine::TextureAtlas::Entry entry;
        entry.image = imageArg.substr(0, first);
        if (!wrap(imageArg.substr(first + 1, second - first - 1), entry.wrapS) || !wrap(imageArg.substr(second + 1), entry.wrapT)) {
            return fail("a wrap is clamp, repeat or mirror: " + imageArg);
        }
        entries.push_back(entry);
    }
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(root);
    files.setSearchPaths({searchPath});
    engine::TextureAtlas* packed = engine::TextureAtlas::create(name, entries);
    if (packed == nullptr || packed->getCells().size() != entries.size()) return fail("cannot pack every image of " + name);
    engine::Image image = packed->getTexture()->getImage();
    // Image files hold straight alpha; the game premultiplies what it reads, which gives
    // these texels back exactly.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const unsigned a = image.pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            const unsigned v = a == 0 ? 0 : (image.pixels[i + std::size_t(c)] * 255u + a / 2) / a;
            image.pixels[i + std::size_t(c)] = uint8_t(std::min(v, 255u));
        }
    }
    if (!writeFile(outPng, engine::Image::encodePng(image.width, image.height, image.pixels.data()))) {
        return fail("cannot write " + outPng);
    }
    const std::string slash = outPng.substr(outPng.find_last_of('/') + 1);
    const std::string plist = engine::plist::write(engine::Value(packed->describe(slash)));
    if (!writeFile(outPlist, std::vector<uint8_t>(plist.begin(), plist.end()))) return fail("cannot write " + outPlist);
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "levels") return levels(args[1], args[2]);
    if (args.size() >= 7 && args[0] == "atlas") return atlas(args);
    if (args.size() >= 4 && args[0] == "ktx") return ktx(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
    std::fputs("usage: pebble-texcompress levels IMAGE.png WORKDIR\n"
               "       pebble-texcompress atlas ROOT SEARCHPATH NAME OUT.png OUT.plist IMAGE:WRAPS:WRAPT...\n"
               "       pebble-texcompress ktx OUT.ktx LEVEL0.png LEVEL-0.astc [LEVEL-1.astc ...]\n",
               stderr);
    return 2;
}
