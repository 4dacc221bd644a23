// PixelImage: an RGBA8 picture in memory with straight (not premultiplied) alpha, rows
// from the top, as the packer reads, trims and writes it. It holds pixels only; reading
// and writing PNG files lives in PngFile.
#pragma once

#include <cstdint>
#include <vector>

namespace pack {

struct PixelImage {
    int width = 0;                // pixels
    int height = 0;               // pixels
    std::vector<uint8_t> pixels;  // width * height * 4 bytes: r, g, b, a

    PixelImage() = default;
    // A fully transparent picture of the given size.
    PixelImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

}  // namespace pack
