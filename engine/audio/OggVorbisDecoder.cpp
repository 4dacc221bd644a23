#include "engine/audio/OggVorbisDecoder.h"

#include <climits>

#include "engine/audio/StbVorbis.h"

namespace engine {

namespace {
constexpr int kChunkFrames = 4096;
constexpr std::size_t kPageHeaderBytes = 27;
constexpr uint8_t kEndOfStreamFlag = 0x04;

// Walks the Ogg pages: a file whose pages stop inside one, or whose last page does not
// end the stream, was cut short. The decoder alone would play what it could read, and a
// loop cut short loops with a jump.
bool endsItsStream(const uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    uint8_t lastFlags = 0;
    while (at + kPageHeaderBytes <= size && data[at] == 'O' && data[at + 1] == 'g' && data[at + 2] == 'g' &&
           data[at + 3] == 'S') {
        const std::size_t segments = data[at + 26];
        if (at + kPageHeaderBytes + segments > size) return false;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += data[at + kPageHeaderBytes + i];
        const std::size_t end = at + kPageHeaderBytes + segments + body;
        if (end > size) return false;
        lastFlags = data[at + 5];
        at = end;
    }
    return (lastFlags & kEndOfStreamFlag) != 0;
}
}  // namespace

DecodedSound decodeOggVorbis(const uint8_t* data, std::size_t size) {
    DecodedSound sound;
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        sound.problem = size == 0 ? "is empty" : "is too large";
        return sound;
    }
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
    if (vorbis == nullptr) {
        sound.problem = "is not an Ogg Vorbis file (or is cut short in its headers)";
        return sound;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < 8000 || info.sample_rate > 192000) {
        stb_vorbis_close(vorbis);
        sound.problem = "has " + std::to_string(info.channels) + " channels at " + std::to_string(info.sample_rate) +
                        " Hz; sounds are mono or stereo at 8 to 192 kHz";
        return sound;
    }
    if (!endsItsStream(data, size)) {
        stb_vorbis_close(vorbis);
        sound.problem = "is cut short (its last Ogg page is missing)";
        return sound;
    }
    sound.channels = info.channels;
    sound.sampleRate = static_cast<int>(info.sample_rate);
    // Decoded piece by piece, so that a file claiming a false length cannot make one
    // huge allocation, and one that goes on too long is stopped at the limit.
    for (;;) {
        const std::size_t used = sound.samples.size();
        if (used + static_cast<std::size_t>(kChunkFrames * sound.channels) > kMaxDecodedSamples) {
            stb_vorbis_close(vorbis);
            sound.samples = {};
            sound.problem = "decodes to more than " + std::to_string(kMaxDecodedSamples >> 20) + " Mi samples";
            return sound;
        }
        sound.samples.resize(used + static_cast<std::size_t>(kChunkFrames * sound.channels));
        const int frames = stb_vorbis_get_samples_short_interleaved(vorbis, sound.channels, sound.samples.data() + used,
                                                                    kChunkFrames * sound.channels);
        sound.samples.resize(used + static_cast<std::size_t>(frames * sound.channels));
        if (frames <= 0) break;
    }
    stb_vorbis_close(vorbis);
    if (sound.samples.empty()) sound.problem = "holds no audio (cut short?)";
    sound.samples.shrink_to_fit();
    return sound;
}

}  // namespace engine
