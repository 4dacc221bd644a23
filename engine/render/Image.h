// Image: decoded pixels in memory, RGBA8 with premultiplied alpha (or one channel of
// coverage), rows from the top. Decoding uses libpng; a missing, broken, truncated or
// oversized file gives an empty image and one log line, never a crash. An image is
// refused before its pixels are decoded when a side exceeds the largest texture side
// (the GPU's, once a backend has said it) or when it has more pixels than the pixel
// budget (4096 x 4096 by default).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PixelFormat {
    RGBA8,  // premultiplied red, green, blue, alpha
    R8,     // coverage alone, sampled as premultiplied white (r = g = b = a)
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * bytesPerPixel(format) bytes
    PixelFormat format = PixelFormat::RGBA8;

    bool empty() const { return width <= 0 || height <= 0; }
    static int bytesPerPixel(PixelFormat format) { return format == PixelFormat::R8 ? 1 : 4; }
    std::size_t byteSize() const {
        return empty() ? 0 : std::size_t(width) * std::size_t(height) * std::size_t(bytesPerPixel(format));
    }

    // Decodes PNG bytes; `nameForLog` names the file in the log line on failure.
    static Image decodePng(const uint8_t* data, std::size_t size, std::string_view nameForLog);
    // Reads and decodes a PNG file; an empty image (and one log line) when it cannot.
    static Image decodePngFile(const std::string& path);

    // Limits on what decoding accepts, checked against the header before any pixel is
    // decoded. A side of 0 or a budget of 0 restores the default.
    static void setMaxSide(int pixels);
    static int getMaxSide();
    static void setPixelBudget(uint64_t pixels);
    static uint64_t getPixelBudget();
    // Encodes straight (not premultiplied) RGBA rows from the top as PNG; for screenshots
    // and the tools. Returns the file bytes, empty on failure.
    static std::vector<uint8_t> encodePng(int width, int height, const uint8_t* straightRgba);
};

}  // namespace engine
