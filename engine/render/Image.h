// Image: decoded pixels in memory, RGBA8 with premultiplied alpha, rows from the top.
// Decoding uses libpng; a missing, broken or truncated file gives an empty image and one
// log line, never a crash.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, premultiplied RGBA

    bool empty() const { return width <= 0 || height <= 0; }

    // Decodes PNG bytes; `nameForLog` names the file in the log line on failure.
    static Image decodePng(const uint8_t* data, std::size_t size, std::string_view nameForLog);
    // Encodes straight (not premultiplied) RGBA rows from the top as PNG; for screenshots
    // and the tools. Returns the file bytes, empty on failure.
    static std::vector<uint8_t> encodePng(int width, int height, const uint8_t* straightRgba);
};

}  // namespace engine
