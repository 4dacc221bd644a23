#include "engine/render/FrameCoverage.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// `shows(x, y)`: whether the texel at (x, y) of the texture shows.
template <typename Shows>
std::vector<CoverageBand> coverageOf(int textureWidth, int textureHeight, const Rect& region, Shows shows) {
    const int x0 = static_cast<int>(std::lround(region.origin.x));
    const int y0 = static_cast<int>(std::lround(region.origin.y));
    const int w = static_cast<int>(std::lround(region.size.width));
    const int h = static_cast<int>(std::lround(region.size.height));
    if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || x0 + w > textureWidth || y0 + h > textureHeight) return {};
    if (float(x0) != region.origin.x || float(y0) != region.origin.y || float(w) != region.size.width ||
        float(h) != region.size.height) {
        return {};  // not on whole texels: the bands could miss a filtered edge
    }
    // Per row, the first and last texel that shows (-1 when none).
    std::vector<int> first(std::size_t(h), -1);
    std::vector<int> last(std::size_t(h), -1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!shows(x0 + x, y0 + y)) continue;
            if (first[std::size_t(y)] < 0) first[std::size_t(y)] = x;
            last[std::size_t(y)] = x;
        }
    }
    const int bands = std::min(kCoverageBands, std::max(h / 4, 1));
    std::vector<CoverageBand> result;
    double kept = 0.0;
    for (int b = 0; b < bands; ++b) {
        const int top = h * b / bands;
        const int bottom = h * (b + 1) / bands;
        // The rows of the band and one beyond each edge: a texel that shows there is
        // reached by filtering inside the band.
        int lo = w;
        int hi = -1;
        for (int y = std::max(top - 1, 0); y < std::min(bottom + 1, h); ++y) {
            if (first[std::size_t(y)] < 0) continue;
            lo = std::min(lo, first[std::size_t(y)]);
            hi = std::max(hi, last[std::size_t(y)]);
        }
        if (hi < 0) continue;
        // A texel to spare on both sides.
        const int left = std::max(lo - 1, 0);
        const int right = std::min(hi + 2, w);
        result.push_back({float(left) / float(w), float(right) / float(w), float(top) / float(h), float(bottom) / float(h)});
        kept += double(right - left) * double(bottom - top);
    }
    // Under a tenth saved is not worth the extra quads.
    if (kept > 0.9 * double(w) * double(h)) return {};
    if (result.empty()) result.push_back({0.0f, 0.0f, 0.0f, 0.0f});  // wholly clear: nothing to draw
    return result;
}

}  // namespace

std::vector<CoverageBand> frameCoverage(const Image& image, const Rect& region) {
    if (image.format != PixelFormat::RGBA8 || image.pixels.size() < image.byteSize()) return {};
    return coverageOf(image.width, image.height, region, [&image](int x, int y) {
        return image.pixels[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4 + 3] != 0;
    });
}

std::vector<CoverageBand> frameCoverage(const CompressedImage& image, const Rect& region) {
    const std::size_t blocksWide = std::size_t((image.width + 3) / 4);
    if (image.alphaBlocks.empty() || image.alphaBlocks.size() != blocksWide * std::size_t((image.height + 3) / 4)) {
        return {};
    }
    return coverageOf(image.width, image.height, region, [&image, blocksWide](int x, int y) {
        return image.alphaBlocks[std::size_t(y / 4) * blocksWide + std::size_t(x / 4)] != 0;
    });
}

}  // namespace engine
