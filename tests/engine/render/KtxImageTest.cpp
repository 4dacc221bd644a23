// Compressed texture files: what the build writes reads back the same, broken or foreign
// files are refused with what is wrong, and the texture cache takes a compressed file
// beside a PNG only in a format the GL samples.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/KtxImage.h"

using namespace engine;

namespace {

// Builds the valid image both tests start from. Each level halves the sides of the last, rounding
// down but not below 1, while blocks of 4 × 4 pixels and 16 bytes round up: 10 × 6 takes 3 × 2
// blocks, 96 bytes.
CompressedImage sample() {
    CompressedImage image;
    image.format = CompressedFormat::Astc4x4;
    image.width = 10;  // 3 × 2 blocks, then 2 × 1, then 1 × 1, 1 × 1
    image.height = 6;
    for (auto [w, h] : {std::pair{10, 6}, std::pair{5, 3}, std::pair{2, 1}, std::pair{1, 1}}) {
        std::vector<uint8_t> level(compressedLevelBytes(w, h));
        // Starting at w gives each level its own bytes. The last two levels, both one block long,
        // start at 2 and 1, so swapping them would show.
        for (std::size_t i = 0; i < level.size(); ++i) level[i] = uint8_t(i * 7 + w);
        image.levels.push_back(level);
    }
    // One entry for each block of the largest level, 3 × 2.
    image.alphaBlocks = {0, 255, 255, 0, 0, 255};
    return image;
}

TEST(KtxImage, WhatIsWrittenReadsBackTheSame) {
    const CompressedImage image = sample();
    const std::vector<uint8_t> file = writeKtx(image);
    CompressedImage read;
    std::string error;
    ASSERT_TRUE(readKtx(file.data(), file.size(), read, &error)) << error;
    EXPECT_EQ(read.format, image.format);
    EXPECT_EQ(read.width, 10);
    EXPECT_EQ(read.height, 6);
    EXPECT_EQ(read.levels, image.levels);
    EXPECT_EQ(read.alphaBlocks, image.alphaBlocks);
    // Ten blocks make 160 bytes; the six entries of the alpha map are not counted.
    EXPECT_EQ(read.byteSize(), std::size_t(6 + 2 + 1 + 1) * 16);
}

TEST(KtxImage, BrokenFilesAreRefusedWithWhatIsWrong) {
    const std::vector<uint8_t> good = writeKtx(sample());
    CompressedImage unmapped = sample();
    unmapped.alphaBlocks.clear();
    const std::vector<uint8_t> plain = writeKtx(unmapped);
    const auto u32At = [](std::vector<uint8_t> file, std::size_t field, uint32_t value) {
        // A KTX 1.1 header is a 12-byte identifier followed by 32-bit fields, so field 6, the
        // width, is at byte 36. Only the copy is changed, so `good` can serve many cases.
        std::memcpy(file.data() + 12 + field * 4, &value, 4);
        return file;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* error;
    };
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> notKtx = good;
    notKtx[1] = 'X';
    // At 13 wide the image needs 4 × 2 blocks, but the file holds 3 × 2. With an alpha map that is
    // reported as a wrong map, so the case for the level size uses `plain`, which has none. Five
    // levels are one too many because 10 × 6 reaches 1 × 1 at the fourth.
    const std::vector<Case> cases = {
        {"not KTX", notKtx, "not a KTX 1.1 file"},
        {"too short", std::vector<uint8_t>(good.begin(), good.begin() + 40), "not a KTX 1.1 file"},
        {"other byte order", u32At(good, 0, 0x01020304), "the file's byte order is not this machine's"},
        {"uncompressed", u32At(good, 1, 0x1401), "not a compressed texture"},
        {"another format", u32At(good, 4, 0x83F0), "a compressed format other than ASTC 4x4 or ETC2 RGBA8"},
        {"no width", u32At(good, 6, 0), "a side of 0 or above 16384"},
        {"huge", u32At(good, 7, 1u << 20), "a side of 0 or above 16384"},
        {"a cube", u32At(good, 10, 6), "not a plain 2D texture"},
        {"too many levels", u32At(good, 11, 5), "more mipmap levels than the sides allow"},
        {"key/value past the end", u32At(good, 12, 1u << 30), "the key/value data runs past the end"},
        {"wider than its levels", u32At(plain, 6, 13), "a mipmap level has the wrong size"},
        {"a map for other sides", u32At(good, 6, 13), "the alpha block map has the wrong size"},
        {"cut short", cut, "a mipmap level is cut short"},
        {"bytes after", longer, "bytes left over after the last level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompressedImage read;
        std::string error;
        EXPECT_FALSE(readKtx(c.file.data(), c.file.size(), read, &error));
        EXPECT_EQ(error, c.error);
        // A file that breaks late, such as the one cut in its last level, must not leave the
        // levels before it in the result.
        EXPECT_TRUE(read.empty());
    }
}

}  // namespace
