// Decodes a whole Ogg Vorbis file into 16-bit samples when a sound is loaded, so that
// nothing is decoded while it plays. A file that is not Ogg Vorbis, is cut short (its
// pages end before the one that ends the stream) or would decode to more than
// kMaxDecodedSamples gives a problem instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedSound {
    std::vector<int16_t> samples;  // interleaved
    int channels = 0;              // 1 or 2
    int sampleRate = 0;            // Hz
    std::string problem;           // why there are no samples, as a predicate; empty when decoded
    bool ok() const { return problem.empty(); }
};

// About six minutes of stereo at 48 kHz (64 MiB decoded).
inline constexpr std::size_t kMaxDecodedSamples = std::size_t(32) << 20;

DecodedSound decodeOggVorbis(const uint8_t* data, std::size_t size);

}  // namespace engine
