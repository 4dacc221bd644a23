/*
 * Turns KTX bytes into a CompressedImage and back, and keeps the process-wide list of formats the
 * GL can sample. readKtx goes through the file once from front to back with a bounds-checked
 * cursor: header, key/value pairs, then levels, each checked before its bytes are copied. writeKtx
 * lays out the same sequence but checks nothing, so an image without levels gives a file that
 * readKtx refuses. Both copy integers in the machine's own byte order.
 */
#include "engine/render/KtxImage.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kEndianness = 0x04030201;
constexpr uint32_t kGlRgba = 0x1908;
constexpr int kMaxSide = 16384;
constexpr std::string_view kAlphaBlocksKey = "pebble.alphaBlocks";

// Built on first use, so it can be set or read during static initialisation too. The setter
// replaces the contents of this one vector, so a reference obtained earlier through the getter
// sees the new list.
std::vector<CompressedFormat>& supported() {
    static std::vector<CompressedFormat> formats;
    return formats;
}

// A cursor over the file bytes. The subtraction in u32 is unsigned, so at must never pass size
// when u32 is called, or the remaining length would wrap to a huge number. The memcpy allows reads
// at unaligned addresses.
struct Reader {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool u32(uint32_t& value) {
        if (size - at < 4) return false;
        std::memcpy(&value, data + at, 4);
        at += 4;
        return true;
    }
};

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Length of the full mipmap chain, from the longer side down to 1: 1024 x 512 gives 11, and 5 x 3
// gives 3 (5, 2, 1).
int levelsFor(int width, int height) {
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) ++levels;
    return levels;
}

}  // namespace

// Sides round up to whole blocks, so 5 x 3 takes 2 x 1 blocks, 32 bytes, and a 1 x 1 level still
// takes 16.
std::size_t compressedLevelBytes(int width, int height) {
    return std::size_t((width + 3) / 4) * std::size_t((height + 3) / 4) * 16;
}

std::size_t CompressedImage::byteSize() const {
    std::size_t bytes = 0;
    for (const std::vector<uint8_t>& level : levels) bytes += level.size();
    return bytes;
}

bool readKtx(const uint8_t* data, std::size_t size, CompressedImage& out, std::string* error) {
    const auto fail = [error](const char* what) {
        if (error) *error = what;
        return false;
    };
    // 64 is the 12 identifier bytes plus 13 header words of 4 bytes, so the reads into h below
    // cannot fail and their results go unchecked.
    if (data == nullptr || size < 64 || std::memcmp(data, kIdentifier, 12) != 0) return fail("not a KTX 1.1 file");
    Reader in{data, size, 12};
    uint32_t h[13];
    for (uint32_t& v : h) in.u32(v);
    const uint32_t endianness = h[0], glType = h[1], glFormat = h[3], internalFormat = h[4];
    const uint32_t width = h[6], height = h[7], depth = h[8], arrayElements = h[9], faces = h[10], levels = h[11];
    const uint32_t keyValueBytes = h[12];
    if (endianness != kEndianness) return fail("the file's byte order is not this machine's");
    if (glType != 0 || glFormat != 0) return fail("not a compressed texture");
    if (internalFormat != uint32_t(CompressedFormat::Astc4x4) && internalFormat != uint32_t(CompressedFormat::Etc2Rgba8)) {
        return fail("a compressed format other than ASTC 4x4 or ETC2 RGBA8");
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return fail("a side of 0 or above 16384");
    if (depth != 0 || arrayElements != 0 || faces != 1) return fail("not a plain 2D texture");
    if (levels == 0 || int(levels) > levelsFor(int(width), int(height))) return fail("more mipmap levels than the sides allow");
    // Keeps keyValueEnd within the file, which the pair loop relies on for all its reads.
    if (keyValueBytes > size - in.at) return fail("the key/value data runs past the end");

    CompressedImage image;
    image.format = CompressedFormat(internalFormat);
    image.width = int(width);
    image.height = int(height);
    // Key/value pairs: the alpha block map, if there; others are skipped.
    const std::size_t keyValueEnd = in.at + keyValueBytes;
    while (in.at < keyValueEnd) {
        uint32_t pairBytes = 0;
        // The order matters: the first test keeps the length word inside the key/value data, and
        // the last compares against what is left after that word has been read.
        if (keyValueEnd - in.at < 4 || !in.u32(pairBytes) || pairBytes > keyValueEnd - in.at) {
            return fail("a key/value pair runs past its data");
        }
        const auto* pair = reinterpret_cast<const char*>(data + in.at);
        // A key without a terminating zero gives keyLength equal to pairBytes, and the pair is
        // then skipped like an unknown one.
        const std::size_t keyLength = strnlen(pair, pairBytes);
        if (keyLength < pairBytes && std::string_view(pair, keyLength) == kAlphaBlocksKey) {
            const std::size_t blocks = std::size_t((width + 3) / 4) * std::size_t((height + 3) / 4);
            if (pairBytes - keyLength - 1 != blocks) return fail("the alpha block map has the wrong size");
            image.alphaBlocks.assign(data + in.at + keyLength + 1, data + in.at + pairBytes);
        }
        // Pairs are padded to a multiple of 4, so 23 bytes advance the cursor by 24. The padding
        // may carry it past keyValueEnd; the loop then ends and the check after it refuses the
        // file.
        in.at += (std::size_t(pairBytes) + 3) & ~std::size_t(3);
    }
    if (in.at != keyValueEnd) return fail("a key/value pair runs past its data");

    int w = int(width), hgt = int(height);
    for (uint32_t level = 0; level < levels; ++level) {
        uint32_t bytes = 0;
        if (!in.u32(bytes)) return fail("a mipmap level is missing");
        // The stored size must equal the computed one, so a level's length is known to fit its
        // sides before anything is copied.
        if (bytes != compressedLevelBytes(w, hgt)) return fail("a mipmap level has the wrong size");
        if (bytes > size - in.at) return fail("a mipmap level is cut short");
        image.levels.emplace_back(data + in.at, data + in.at + bytes);
        in.at += bytes;  // a multiple of 16: no padding
        w = std::max(w / 2, 1);
        hgt = std::max(hgt / 2, 1);
    }
    if (in.at != size) return fail("bytes left over after the last level");
    // Assigned only here, so out keeps its old contents on every failure.
    out = std::move(image);
    return true;
}

std::vector<uint8_t> writeKtx(const CompressedImage& image) {
    std::vector<uint8_t> out(kIdentifier, kIdentifier + 12);
    std::vector<uint8_t> keyValue;
    if (!image.alphaBlocks.empty()) {
        // The key with its terminating zero, the map, then zeros to a multiple of 4.
        const std::size_t pairBytes = kAlphaBlocksKey.size() + 1 + image.alphaBlocks.size();
        // The stored length leaves out the padding. An 8 x 8 image has 4 map bytes: 18 for the
        // key, 1 zero and 4 make 23, stored as 23 and padded to 24.
        putU32(keyValue, uint32_t(pairBytes));
        const std::size_t start = keyValue.size();
        keyValue.resize(start + ((pairBytes + 3) & ~std::size_t(3)), 0);
        std::memcpy(keyValue.data() + start, kAlphaBlocksKey.data(), kAlphaBlocksKey.size());
        std::memcpy(keyValue.data() + start + kAlphaBlocksKey.size() + 1, image.alphaBlocks.data(),
                    image.alphaBlocks.size());
    }
    // The thirteen header words, in the order readKtx indexes them as h[0] to h[12].
    for (uint32_t v : {kEndianness, 0u, 1u, 0u, uint32_t(image.format), kGlRgba, uint32_t(image.width),
                       uint32_t(image.height), 0u, 0u, 1u, uint32_t(image.levels.size()), uint32_t(keyValue.size())}) {
        putU32(out, v);
    }
    out.insert(out.end(), keyValue.begin(), keyValue.end());
    for (const std::vector<uint8_t>& level : image.levels) {
        putU32(out, uint32_t(level.size()));
        out.insert(out.end(), level.begin(), level.end());
    }
    return out;
}

void setSupportedCompressedFormats(std::vector<CompressedFormat> formats) { supported() = std::move(formats); }

const std::vector<CompressedFormat>& supportedCompressedFormats() { return supported(); }

// Every format but Astc4x4 gets the ETC2 suffix, so a format added to the enum needs its own case
// here as well as in readKtx's format check.
std::string_view compressedFileSuffix(CompressedFormat format) {
    return format == CompressedFormat::Astc4x4 ? ".astc.ktx" : ".etc2.ktx";
}

}  // namespace engine
