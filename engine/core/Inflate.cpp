/*
 * Unpacks a zlib or gzip stream held in memory, growing the result by up to 16 KiB a step, and
 * gives nullopt unless the stream reaches its end within `maxOutput` bytes.
 */
#include "engine/core/Inflate.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

namespace engine {

std::optional<std::vector<uint8_t>> inflateBytes(const uint8_t* data, std::size_t size, std::size_t maxOutput) {
    // avail_in is a uInt, so the cast below would cut a larger size short.
    if (data == nullptr || size == 0 || size > std::numeric_limits<uInt>::max()) return std::nullopt;
    z_stream stream{};
    // 15 window bits, +32: detect a gzip or a zlib header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);

    std::vector<uint8_t> out;
    constexpr std::size_t kChunk = 16384;
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t used = out.size();
        if (used >= maxOutput) break;
        const std::size_t room = std::min(kChunk, maxOutput - used);
        out.resize(used + room);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // Trims the chunk to the bytes inflate wrote, so that out.size() is the next write
        // position.
        out.resize(used + (room - stream.avail_out));
        // No progress with input left over means the stream is stuck (truncated).
        if (status == Z_BUF_ERROR) break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace engine
