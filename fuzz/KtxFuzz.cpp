// Fuzz target: arbitrary bytes as a compressed texture file (KTX 1.1). Reading never
// crashes and never gives levels of the wrong size; what it gives writes and reads back
// the same, and the map of the blocks that show gives frame bands inside the frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/FrameCoverage.h"
#include "engine/render/KtxImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CompressedImage image;
    if (!engine::readKtx(data, size, image, nullptr)) {
        if (!image.empty()) __builtin_trap();
        return 0;
    }
    int width = image.width, height = image.height;
    for (const std::vector<uint8_t>& level : image.levels) {
        if (level.size() != engine::compressedLevelBytes(width, height)) __builtin_trap();
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    const std::vector<uint8_t> again = engine::writeKtx(image);
    engine::CompressedImage reread;
    if (!engine::readKtx(again.data(), again.size(), reread, nullptr)) __builtin_trap();
    if (reread.levels != image.levels || reread.alphaBlocks != image.alphaBlocks) __builtin_trap();
    const engine::Rect frame(float(image.width / 4), float(image.height / 4), float(image.width / 2 + 1),
                             float(image.height / 2 + 1));
    for (const engine::CoverageBand& band : engine::frameCoverage(image, frame)) {
        if (band.left < 0.0f || band.right > 1.0f || band.top < 0.0f || band.bottom > 1.0f) __builtin_trap();
    }
    return 0;
}
