// WavWriter: a 16-bit PCM WAV file written as a run goes: samples are appended frame by
// frame and the header's sizes are filled in when it is finished, so that a run stopped
// early still leaves a file that players read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace engine::host {

class WavWriter {
public:
    // Null (with `error`) when the file cannot be created.
    static std::unique_ptr<WavWriter> open(const std::string& path, int sampleRate, int channels, std::string* error);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // `frames` frames of interleaved samples.
    void append(const int16_t* samples, std::size_t frames);
    void appendSilence(std::size_t frames);
    // Writes the sizes and closes the file; the reason when something could not be
    // written, else empty.
    std::string finish();

    int getChannels() const { return channels; }
    uint64_t getFramesWritten() const { return framesWritten; }

private:
    WavWriter() = default;
    void writeHeader(uint64_t dataBytes);
    std::FILE* file = nullptr;
    int sampleRate = 0;
    int channels = 0;
    uint64_t framesWritten = 0;
    bool failed = false;
};

}  // namespace engine::host
