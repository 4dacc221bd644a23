// Fuzz target: arbitrary bytes as a PNG file. Decoding never crashes, never gives a
// half-filled image, and what it gives encodes and decodes again to the same size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // every broken file logs a line
    // Small limits keep each input quick; the header check is what they exercise.
    engine::Image::setPixelBudget(1024 * 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::Image image = engine::Image::decodePng(data, size, "fuzz.png");
    if (image.empty()) return 0;
    if (image.pixels.size() != image.byteSize()) __builtin_trap();
    const std::vector<uint8_t> again = engine::Image::encodePng(image.width, image.height, image.pixels.data());
    const engine::Image decoded = engine::Image::decodePng(again.data(), again.size(), "again.png");
    if (decoded.width != image.width || decoded.height != image.height) __builtin_trap();
    return 0;
}
