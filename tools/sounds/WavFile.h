// Writes 16-bit PCM mono samples as a WAV file, the input of the Ogg encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

// False (and `error` set) when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, std::string* error);

}  // namespace sounds
