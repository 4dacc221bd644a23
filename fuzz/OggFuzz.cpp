// Fuzz target: arbitrary bytes as an Ogg Vorbis sound file. Decoding never crashes, and
// what it gives is whole frames of one or two channels within the decoder's limit.
#include <cstddef>
#include <cstdint>

#include "engine/audio/OggVorbisDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::DecodedSound sound = engine::decodeOggVorbis(data, size);
    if (!sound.ok()) {
        if (!sound.samples.empty()) __builtin_trap();
        return 0;
    }
    if (sound.channels < 1 || sound.channels > 2 || sound.samples.empty()) __builtin_trap();
    if (sound.samples.size() % static_cast<std::size_t>(sound.channels) != 0) __builtin_trap();
    if (sound.samples.size() > engine::kMaxDecodedSamples) __builtin_trap();
    return 0;
}
