// Inflating gzip and zlib streams with a cap: broken, truncated or oversized streams give
// nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/core/Inflate.h"

using engine::inflateBytes;

namespace {

// `text` deflated with a gzip (windowBits 31) or zlib (15) header.
std::vector<uint8_t> packed(const std::string& text, int windowBits) {
    // Zeroed allocator fields make zlib use its default allocation functions, so this has to come
    // before `deflateInit2`.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // `deflateBound` gives the worst-case size for this stream's settings, so a single `deflate`
    // call with `Z_FINISH` can write the whole stream. The vector is cut to `total_out`
    // afterwards.
    std::vector<uint8_t> out(deflateBound(&stream, text.size()) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The cap equals the unpacked size, so a stream that fills it exactly must still be accepted. The
// same call has to recognise both header kinds.
TEST(Inflate, UnpacksGzipAndZlibStreams) {
    const std::string text(100000, 'x');
    for (int windowBits : {31, 15}) {
        const std::vector<uint8_t> bytes = packed(text, windowBits);
        const auto unpacked = inflateBytes(bytes.data(), bytes.size(), text.size());
        ASSERT_TRUE(unpacked.has_value());
        EXPECT_EQ(std::string(unpacked->begin(), unpacked->end()), text);
    }
}

// Each refusal returns an empty optional instead of the part that was unpacked so far.
TEST(Inflate, RefusesTruncatedBrokenAndOversizedStreams) {
    const std::string text(100000, 'x');
    const std::vector<uint8_t> bytes = packed(text, 31);
    EXPECT_FALSE(inflateBytes(bytes.data(), bytes.size() / 2, 1u << 20).has_value());
    std::vector<uint8_t> broken = bytes;
    // A gzip header without optional fields is ten bytes long, so byte 12 lies in the compressed
    // data and not in the header.
    broken[12] ^= 0xff;
    EXPECT_FALSE(inflateBytes(broken.data(), broken.size(), 1u << 20).has_value());
    // One byte less than the text needs is already over the cap.
    EXPECT_FALSE(inflateBytes(bytes.data(), bytes.size(), text.size() - 1).has_value());
    const uint8_t notPacked[] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(inflateBytes(notPacked, sizeof notPacked, 1u << 20).has_value());
    EXPECT_FALSE(inflateBytes(nullptr, 0, 1u << 20).has_value());
}

}  // namespace
