// Decompressing gzip or zlib streams (deflate, through zlib) with a cap on the output, so
// that a small file cannot expand into gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// The decompressed bytes of a gzip or zlib stream (told apart by its header), or nothing
// when the stream is broken, truncated, or would exceed `maxOutput` bytes.
std::optional<std::vector<uint8_t>> inflateBytes(const uint8_t* data, std::size_t size, std::size_t maxOutput);

}  // namespace engine
