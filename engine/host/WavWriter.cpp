/*
 * A header with zero sizes goes out first, samples stream in behind it, and finish rewrites the
 * header once the frame count is known. A failed write does not stop the run: it sets a flag that
 * stays set, and finish turns it into the message. The destructor also calls finish, but drops
 * that message.
 */
#include "engine/host/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace engine::host {

namespace {
// A WAV file's sizes are 32-bit; a longer run's file says the largest size it can.
constexpr uint64_t kMaxDataBytes = 0xffffffffu - 36u;

// Stores the low byte first on any machine and moves the caller's pointer on, so successive header
// fields follow one another.
void put16(unsigned char*& at, uint32_t value) {
    *at++ = static_cast<unsigned char>(value & 0xff);
    *at++ = static_cast<unsigned char>((value >> 8) & 0xff);
}
void put32(unsigned char*& at, uint32_t value) {
    put16(at, value & 0xffff);
    put16(at, value >> 16);
}
}  // namespace

std::unique_ptr<WavWriter> WavWriter::open(const std::string& path, int sampleRate, int channels, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<WavWriter> writer(new WavWriter());
    writer->file = file;
    writer->sampleRate = sampleRate;
    writer->channels = channels;
    writer->writeHeader(0);
    return writer;
}

WavWriter::~WavWriter() { finish(); }

void WavWriter::writeHeader(uint64_t dataBytes) {
    // Clamping before the cast keeps 36 + data from wrapping past 32 bits.
    const auto data = static_cast<uint32_t>(std::min(dataBytes, kMaxDataBytes));
    unsigned char header[44];
    unsigned char* at = header;
    std::memcpy(at, "RIFF", 4);
    at += 4;
    put32(at, 36 + data);
    std::memcpy(at, "WAVEfmt ", 8);
    at += 8;
    put32(at, 16);
    put16(at, 1);  // PCM
    put16(at, static_cast<uint32_t>(channels));
    put32(at, static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    put32(at, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(at, static_cast<uint32_t>(channels * 2));
    put16(at, 16);
    std::memcpy(at, "data", 4);
    at += 4;
    put32(at, data);
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file) != sizeof header) failed = true;
    // Back to the end, so that samples appended next land after the header instead of over it.
    if (std::fseek(file, 0, SEEK_END) != 0) failed = true;
}

void WavWriter::append(const int16_t* samples, std::size_t frames) {
    if (file == nullptr || frames == 0) return;
    // Little-endian on every machine we build for; WAV wants the same.
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    if (std::fwrite(samples, sizeof(int16_t), count, file) != count) failed = true;
    framesWritten += frames;
}

void WavWriter::appendSilence(std::size_t frames) {
    static const std::vector<int16_t> silence(4096, 0);
    // Stereo fits 2048 frames in a pass, so 5000 frames go out as 2048, 2048 and 904.
    const std::size_t perWrite = silence.size() / static_cast<std::size_t>(channels);
    while (frames > 0) {
        const std::size_t now = std::min(frames, perWrite);
        append(silence.data(), now);
        frames -= now;
    }
}

std::string WavWriter::finish() {
    if (file == nullptr) return failed ? "the file could not be written" : "";
    writeHeader(framesWritten * static_cast<uint64_t>(channels) * 2);
    // Buffered samples may reach the disk only here, so flush and close errors count as write
    // failures too.
    const bool flushed = std::fflush(file) == 0;
    const int closeError = std::fclose(file) == 0 ? 0 : errno;
    file = nullptr;
    if (!flushed || closeError != 0) failed = true;
    return failed ? std::string("the file could not be written") : std::string();
}

}  // namespace engine::host
