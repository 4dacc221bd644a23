// KtxImage: block-compressed texture files (KTX 1.1) as the build makes them, ASTC 4x4
// or ETC2 RGBA8 with their mipmap levels, premultiplied like decoded PNGs, and which of
// those formats the device's GL can sample. A file may carry a map of which 4x4 blocks
// show anything (alpha above 0), so that sprites can skip the clear parts of their
// frames without the pixels. It reads and writes; it does not compress or decode blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class CompressedFormat : uint32_t {
    Astc4x4 = 0x93B0,    // GL_COMPRESSED_RGBA_ASTC_4x4_KHR
    Etc2Rgba8 = 0x9278,  // GL_COMPRESSED_RGBA8_ETC2_EAC
};

struct CompressedImage {
    CompressedFormat format = CompressedFormat::Astc4x4;
    int width = 0;  // of level 0, in pixels
    int height = 0;
    std::vector<std::vector<uint8_t>> levels;  // level 0 first, each halving to 1x1 at most
    // 4x4 blocks of level 0 that show: (width + 3) / 4 × (height + 3) / 4 bytes, rows from
    // the top, 255 where a texel's alpha is above 0 and 0 where all are clear; empty when
    // not known.
    std::vector<uint8_t> alphaBlocks;

    bool empty() const { return levels.empty(); }
    std::size_t byteSize() const;
};

// Bytes of one level of `width` × `height` pixels: 16 per 4x4 block.
std::size_t compressedLevelBytes(int width, int height);

// The file's image, or false with what is wrong in `error`: not KTX 1.1, another
// endianness, a format other than the two above, sides of 0 or above 16384, more levels
// than the sides allow, a level of the wrong size, or bytes missing or left over.
bool readKtx(const uint8_t* data, std::size_t size, CompressedImage& out, std::string* error);
std::vector<uint8_t> writeKtx(const CompressedImage& image);

// The formats the GL in use can sample, best first (set by the render backend when it
// starts; none until then). The names end the files the build writes beside an image:
// "scenery.png" → "scenery.astc.ktx".
void setSupportedCompressedFormats(std::vector<CompressedFormat> formats);
const std::vector<CompressedFormat>& supportedCompressedFormats();
std::string_view compressedFileSuffix(CompressedFormat format);  // ".astc.ktx", ".etc2.ktx"

}  // namespace engine
