#include "engine/audio/OggVorbisDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/StbVorbis.h"

namespace engine {

namespace {
constexpr int kChunkFrames = 4096;
constexpr std::size_t kFirstDecoderMemory = std::size_t(256) << 10;
constexpr std::size_t kMaxDecoderMemory = std::size_t(64) << 20;
constexpr std::size_t kMaxCommentPacketBytes = std::size_t(16) << 20;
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
uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

// The comment header as the decoder reads it: from the start of the second page (the
// first holds the 30-byte identification header only), on across pages while its
// segments are full ones; at most kMaxCommentPacketBytes of it.
std::string commentPacket(const uint8_t* data, std::size_t size) {
    constexpr std::size_t kIdentificationBytes = 30;
    std::string packet;
    if (size < kPageHeaderBytes) return packet;
    std::size_t at = kPageHeaderBytes + data[26] + kIdentificationBytes;
    while (at + kPageHeaderBytes <= size && std::memcmp(data + at, "OggS", 4) == 0) {
        const std::size_t segments = data[at + 26];
        std::size_t body = at + kPageHeaderBytes + segments;
        for (std::size_t i = 0; i < segments && at + kPageHeaderBytes + i < size; ++i) {
            const std::size_t length = data[at + kPageHeaderBytes + i];
            if (body < size && packet.size() < kMaxCommentPacketBytes) {
                packet.append(reinterpret_cast<const char*>(data) + body, std::min(length, size - body));
            }
            body += length;
            if (length < 255) return packet;
        }
        at = body;
    }
    return packet;
}

// The decoder takes the comment header's lengths as they stand: a vendor or comment
// length past the packet's end, or a count of comments the packet cannot hold (each takes
// at least its 4-byte length), makes it write outside its memory or give up in a way it
// cannot recover from. Such a header marks a broken file.
bool commentHeaderFits(const std::string& packet) {
    constexpr std::size_t kVendorLengthAt = 7;  // after the packet type and "vorbis"
    if (packet.size() < kVendorLengthAt || packet[0] != 3 || packet.compare(1, 6, "vorbis") != 0) {
        return true;  // not a comment header: the decoder refuses the file itself
    }
    const auto remaining = [&](uint64_t at) { return at <= packet.size() ? packet.size() - at : 0; };
    uint64_t at = kVendorLengthAt;
    if (remaining(at) < 4) return false;
    const uint64_t vendor = littleEndian32(packet, static_cast<std::size_t>(at));
    at += 4;
    if (vendor > remaining(at)) return false;
    at += vendor;
    if (remaining(at) < 4) return false;
    const uint64_t count = littleEndian32(packet, static_cast<std::size_t>(at));
    at += 4;
    if (count > remaining(at) / 4) return false;
    for (uint64_t i = 0; i < count; ++i) {
        if (remaining(at) < 4) return false;
        const uint64_t length = littleEndian32(packet, static_cast<std::size_t>(at));
        at += 4;
        if (length > remaining(at)) return false;
        at += length;
    }
    return true;
}
}  // namespace

DecodedSound decodeOggVorbis(const uint8_t* data, std::size_t size) {
    DecodedSound sound;
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        sound.problem = size == 0 ? "is empty" : "is too large";
        return sound;
    }
    if (!commentHeaderFits(commentPacket(data, size))) {
        sound.problem = "has a broken comment header";
        return sound;
    }
    // The decoder works in memory of ours: it then allocates nothing itself, so a broken
    // file cannot leave a leak behind (the decoder leaks some tables when it gives up on
    // a bad header), and a file asking for huge tables stops at the limit.
    std::vector<char> memory;
    stb_vorbis* vorbis = nullptr;
    int error = 0;
    for (std::size_t bytes = kFirstDecoderMemory;; bytes *= 4) {
        memory.assign(bytes, 0);
        stb_vorbis_alloc alloc{memory.data(), static_cast<int>(bytes)};
        vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &error, &alloc);
        if (vorbis != nullptr || error != VORBIS_outofmem || bytes >= kMaxDecoderMemory) break;
    }
    if (vorbis == nullptr) {
        sound.problem = error == VORBIS_outofmem
                            ? "needs more than " + std::to_string(kMaxDecoderMemory >> 20) + " MiB to decode"
                            : "is not an Ogg Vorbis file (or is cut short in its headers)";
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
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames * sound.channels));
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
        // As floats, turned into samples here: the decoder's own conversion overflows on
        // the wild values a broken stream decodes to.
        const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, sound.channels, chunk.data(),
                                                                    kChunkFrames * sound.channels);
        if (frames <= 0) break;
        for (std::size_t i = 0; i < static_cast<std::size_t>(frames * sound.channels); ++i) {
            const float value = std::isfinite(chunk[i]) ? std::clamp(chunk[i], -1.0f, 1.0f) : 0.0f;
            sound.samples.push_back(static_cast<int16_t>(std::lround(value * 32767.0f)));
        }
    }
    stb_vorbis_close(vorbis);
    if (sound.samples.empty()) sound.problem = "holds no audio (cut short?)";
    sound.samples.shrink_to_fit();
    return sound;
}

}  // namespace engine
