// PNG decoding into premultiplied RGBA, encoding, and the handling of broken files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "TextureTestSupport.h"

namespace engine {
namespace {

using texturetests::readBytes;

// Known fixtures and images encoded on the spot go through the decoder, and either premultiplied
// RGBA bytes or an empty Image with one log line comes out. Most broken inputs are made by cutting
// or patching what noisyPng encodes, so those tests rest on a working encoder. The size limits are
// static settings of Image that outlive a test, so the test that changes them saves them first and
// puts them back at its end.
const std::string kFixtures = std::string(PEBBLE_TEST_DATA_DIR) + "/textures/";

// Rows are packed with no padding, four bytes to a pixel: in the 9 wide interlaced fixture, pixel
// (3, 5) starts at byte (5 * 9 + 3) * 4 = 192. Nothing is bounds-checked here, so callers assert
// the image's size first.
Color4B pixelAt(const Image& image, int x, int y) {
    const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

struct PixelCheck {
    int x;
    int y;
    Color4B expected;  // premultiplied
};

// The pixel list may be a sample: the interlaced case checks 4 of its 81 pixels.
struct LayoutCase {
    const char* file;
    int width;
    int height;
    std::vector<PixelCheck> pixels;
};

// The fixtures come from tests/data/textures/make_fixtures.py, which lists their pixels.
TEST(ImageDecode, ExpandsEveryColourLayoutToPremultipliedRgba) {
    // In the interlaced case the expected red is 20 * x and green 20 * y, so (3, 5) gives 60 and
    // 100, and a pixel put in the wrong place by an interlace pass shows up as a wrong colour.
    const std::vector<LayoutCase> cases = {
        {"palette-trns.png", 3, 1,
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 128, 0, 128}}, {2, 0, {0, 0, 255, 255}}}},
        {"palette-2bit.png", 4, 1,
         {{0, 0, {0, 0, 255, 255}}, {1, 0, {255, 0, 0, 255}}, {2, 0, {0, 255, 0, 255}},
          {3, 0, {0, 0, 255, 255}}}},
        {"grey-1bit.png", 3, 1,
         {{0, 0, {255, 255, 255, 255}}, {1, 0, {0, 0, 0, 255}}, {2, 0, {255, 255, 255, 255}}}},
        {"grey-trns.png", 2, 1, {{0, 0, {200, 200, 200, 255}}, {1, 0, {0, 0, 0, 0}}}},
        {"grey-alpha.png", 2, 1, {{0, 0, {100, 100, 100, 128}}, {1, 0, {50, 50, 50, 255}}}},
        {"rgb.png", 2, 1, {{0, 0, {10, 20, 30, 255}}, {1, 0, {250, 240, 230, 255}}}},
        {"rgba16.png", 1, 1, {{0, 0, {128, 64, 0, 128}}}},
        {"interlaced.png", 9, 9,
         {{0, 0, {0, 0, 7, 255}}, {8, 8, {160, 160, 7, 255}}, {3, 5, {60, 100, 7, 255}},
          {7, 2, {140, 40, 7, 255}}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = readBytes(kFixtures + c.file);
        // Without this an unreadable fixture would look like a decoding failure.
        ASSERT_FALSE(bytes.empty());
        const Image image = Image::decodePng(bytes.data(), bytes.size(), c.file);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        // Checked before pixelAt indexes the vector; a failed ASSERT leaves the whole test, so
        // later cases do not run.
        ASSERT_EQ(image.pixels.size(), std::size_t(c.width * c.height * 4));
        for (const PixelCheck& p : c.pixels) {
            EXPECT_EQ(pixelAt(image, p.x, p.y), p.expected) << "pixel " << p.x << "," << p.y;
        }
    }
}

TEST(ImageDecode, PremultipliesWhatEncodeWroteStraight) {
    // Row by row: the first two pixels are (0, 0) and (1, 0), the last two (0, 1) and (1, 1).
    const std::vector<uint8_t> straight = {
        200, 100, 50, 128,  // half transparent
        255, 255, 255, 0,   // fully transparent: colour vanishes
        12, 34, 56, 255,    // opaque: unchanged
        255, 128, 1, 1,     // nearly transparent: rounds to nearest
    };
    const std::vector<uint8_t> png = Image::encodePng(2, 2, straight.data());
    ASSERT_FALSE(png.empty());
    const Image image = Image::decodePng(png.data(), png.size(), "round-trip");
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2 and 50 * 128 / 255 = 25.1, each rounded to
    // nearest.
    EXPECT_EQ(pixelAt(image, 0, 0), Color4B(100, 50, 25, 128));
    EXPECT_EQ(pixelAt(image, 1, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(pixelAt(image, 0, 1), Color4B(12, 34, 56, 255));
    // At alpha 1 the green 128 becomes 128 / 255 = 0.502 and rounds up to 1, where truncation
    // would give 0; the blue 1 becomes 0.004 and rounds to 0.
    EXPECT_EQ(pixelAt(image, 1, 1), Color4B(1, 1, 0, 1));
}

TEST(ImageEncode, RefusesMissingOrEmptyPixels) {
    // One pixel is enough for a 1 x 1 image, so each call below has just one bad argument.
    const std::vector<uint8_t> pixel = {1, 2, 3, 4};
    EXPECT_TRUE(Image::encodePng(0, 1, pixel.data()).empty());
    EXPECT_TRUE(Image::encodePng(1, -1, pixel.data()).empty());
    EXPECT_TRUE(Image::encodePng(1, 1, nullptr).empty());
}

// A PNG large enough that its IDAT spans many bytes: pixels of a simple hash, which
// deflate cannot shrink much.
std::vector<uint8_t> noisyPng(int side) {
    std::vector<uint8_t> pixels(std::size_t(side) * std::size_t(side) * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : pixels) {
        // The fixed seed gives the same bytes on every run. The top byte is taken because the low
        // bits of such a generator repeat after short periods, which deflate would exploit.
        state = state * 1664525u + 1013904223u;
        byte = uint8_t(state >> 24);
    }
    return Image::encodePng(side, side, pixels.data());
}

TEST(ImageDecode, BrokenInputGivesEmptyImageAndOneLogLineNamingTheFile) {
    const std::vector<uint8_t> valid = noisyPng(32);
    // Leaves room for the cut 500 bytes past the IDAT tag below.
    ASSERT_GT(valid.size(), 1000u);
    const std::string text(valid.begin(), valid.end());
    const std::size_t idat = text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);

    struct BrokenCase {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    // The 12 bytes of garbage are longer than the 8 byte PNG signature, so they fail by content
    // and not by length. The last case drops exactly the IEND chunk: 4 bytes of length, 4 of type,
    // 4 of checksum and no data.
    std::vector<BrokenCase> cases = {
        {"empty.png", {}},
        {"garbage.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '!', '!', '!'}},
        {"signature-only.png", std::vector<uint8_t>(valid.begin(), valid.begin() + 8)},
        {"cut-mid-idat.png",
         std::vector<uint8_t>(valid.begin(), valid.begin() + std::ptrdiff_t(idat + 500))},
        {"no-iend.png", std::vector<uint8_t>(valid.begin(), valid.end() - 12)},
    };
    // An unreadable fixture would yield no bytes and pass for the same reason as empty.png, so
    // each is checked to hold something.
    for (const char* fixture : {"huge-side.png", "short-for-size.png", "bad-crc.png"}) {
        cases.push_back({fixture, readBytes(kFixtures + fixture)});
        ASSERT_FALSE(cases.back().bytes.empty()) << fixture;
    }

    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the counts below concern this file alone.
        LogCapture log;
        const Image image = Image::decodePng(c.bytes.data(), c.bytes.size(), c.name);
        EXPECT_TRUE(image.empty());
        EXPECT_TRUE(image.pixels.empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].priority, LogPriority::Warn);
        EXPECT_EQ(log.count(c.name), 1);
    }
}

// The header of `png` claiming `width` x `height`, its checksum fixed, padded with
// `padding` bytes after the end: a small file that says it holds a huge image.
std::vector<uint8_t> withClaimedSize(std::vector<uint8_t> png, uint32_t width, uint32_t height, std::size_t padding) {
    auto put32 = [&png](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) png[at + std::size_t(i)] = uint8_t(value >> (24 - 8 * i));
    };
    // The signature takes bytes 0 to 7, the IHDR length 8 to 11 and its type 12 to 15, so width
    // starts at 16 and height at 20. PNG numbers are big-endian: 4097 is written as 0, 0, 16, 1.
    put32(16, width);
    put32(20, height);
    uint32_t crc = 0xffffffffu;  // over the chunk type and data: bytes 12..28
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // Has to follow both size writes, since the checksum covers them; with a stale one the file
    // could be refused as corrupt before its size mattered.
    put32(29, ~crc);
    png.resize(png.size() + padding, 0);
    return png;
}

TEST(ImageDecode, RefusesImagesOverTheSizeLimitsFromTheHeaderNamingTheFile) {
    const int savedSide = Image::getMaxSide();
    const uint64_t savedBudget = Image::getPixelBudget();
    // Zero stands for the default, which the budget check below confirms.
    Image::setMaxSide(0);
    Image::setPixelBudget(0);
    EXPECT_EQ(Image::getPixelBudget(), uint64_t{4096} * 4096) << "the default budget";

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int maxSide;
        uint64_t budget;
    };
    // Each case breaks a limit narrowly or hugely: 4097 x 4096 is one column of 4096 pixels over
    // the default budget, 32 x 32 = 1024 pixels is one over a budget of 1023, and a side of 32 is
    // one over 31.
    const Case cases[] = {
        // 16384 x 16384 in 1 MB: 1 GiB of pixels were it decoded.
        {"huge.png", withClaimedSize(noisyPng(4), 16384, 16384, 1u << 20), 0, 0},
        {"one-over.png", withClaimedSize(noisyPng(4), 4097, 4096, 70000), 0, 0},
        {"over-budget.png", noisyPng(32), 0, 32 * 32 - 1},
        {"over-gpu-side.png", noisyPng(32), 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image::setMaxSide(c.maxSide);
        Image::setPixelBudget(c.budget);
        LogCapture log;
        const Image image = Image::decodePng(c.bytes.data(), c.bytes.size(), c.name);
        EXPECT_TRUE(image.empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(c.name), 1);
        // The wording matters: the patched files also lack the pixels they claim, so an empty
        // image alone would not show that the limit refused them.
        EXPECT_EQ(log.count("over the limit"), 1);
    }
    // At the limits it decodes.
    Image::setMaxSide(32);
    // Both limits are inclusive: a side of 32 and 1024 pixels are just allowed.
    Image::setPixelBudget(32 * 32);
    const std::vector<uint8_t> fits = noisyPng(32);
    EXPECT_EQ(Image::decodePng(fits.data(), fits.size(), "fits.png").width, 32);
    Image::setMaxSide(savedSide);
    Image::setPixelBudget(savedBudget);
}

// A file of about 100 bytes that claims 4096 x 4096, inside the pixel budget: deflate
// cannot unpack it into 64 MiB of rows, so it is refused from its header, before the
// rows are allocated, and the line says why. (Without that check it still fails later,
// short of data, but only after allocating the whole image.)
TEST(ImageDecode, AFileTooShortForTheSizeItClaimsIsRefusedFromItsHeader) {
    const std::vector<uint8_t> tiny = withClaimedSize(noisyPng(2), 4096, 4096, 0);
    ASSERT_LT(tiny.size(), 200u);
    ASSERT_LE(uint64_t{4096} * 4096, Image::getPixelBudget());
    LogCapture log;
    const Image image = Image::decodePng(tiny.data(), tiny.size(), "tiny.png");
    EXPECT_TRUE(image.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count("tiny.png"), 1);
    EXPECT_EQ(log.count("file is too short for its image size"), 1) << log.lines()[0].message;
}

// Every prefix of a file is what a download or copy cut short leaves behind; none of them
// may decode to a half-filled image or upset the decoder's error handling.
TEST(ImageDecode, RejectsEveryTruncationOfAValidFile) {
    const std::vector<uint8_t> valid = noisyPng(4);
    // The control: a decoder that refused everything would otherwise pass the loop below.
    ASSERT_FALSE(Image::decodePng(valid.data(), valid.size(), "whole").empty());
    // Stops one byte short of the whole file, so even a missing final checksum byte must be
    // noticed.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        LogCapture log;
        EXPECT_TRUE(Image::decodePng(valid.data(), length, "prefix").empty()) << length;
        EXPECT_EQ(log.lines().size(), 1u) << length;
    }
}

}  // namespace
}  // namespace engine
