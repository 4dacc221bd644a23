/*
 * Builds a whole WAV file in memory, a 44-byte header and then the samples, and writes it out in
 * one go. put32 and put16 append each number low byte first, as the format demands, whatever the
 * machine's own byte order.
 */
#include "tools/sounds/WavFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace sounds {

namespace {
void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}
}  // namespace

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, std::string* error) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF";
    // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36 of header, plus the samples.
    put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(bytes, 16);
    put16(bytes, 1);  // PCM
    put16(bytes, 1);  // mono
    put32(bytes, static_cast<uint32_t>(sampleRate));
    // Bytes a second: 44100 samples take 88200.
    put32(bytes, static_cast<uint32_t>(sampleRate) * 2);
    put16(bytes, 2);
    put16(bytes, 16);
    bytes += "data";
    put32(bytes, dataBytes);
    for (const int16_t sample : samples) put16(bytes, static_cast<uint16_t>(sample));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed open skips the write; the test below catches both failures.
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace sounds
