/*
 * Finds the box around the pixels with non-zero alpha in one scan and describes it, or the whole
 * picture, relative to the picture's centre.
 */
#include "tools/pack/Trim.h"

#include <algorithm>

namespace pack {

namespace {

TrimResult describeKept(const PixelImage& image, PixelRect kept) {
    TrimResult result;
    result.kept = kept;
    // Kept x 5 and width 10 in a picture 40 wide give 10 - 20 = -10; odd sizes can give halves.
    result.offsetX = (kept.x + kept.width * 0.5) - image.width * 0.5;
    // Rows count downwards, the offset upwards.
    result.offsetY = image.height * 0.5 - (kept.y + kept.height * 0.5);
    return result;
}

}  // namespace

TrimResult trimTransparent(const PixelImage& image) {
    int minX = image.width;
    int minY = image.height;
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y)[3] != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // maxX still at -1 means the scan met no visible pixel.
    if (maxX < 0) {
        return describeKept(image, {0, 0, 1, 1});
    }
    // Both bounds are inclusive, hence the + 1: columns 5 to 14 make a width of 10.
    return describeKept(image, {minX, minY, maxX - minX + 1, maxY - minY + 1});
}

TrimResult keepWhole(const PixelImage& image) {
    return describeKept(image, {0, 0, image.width, image.height});
}

}  // namespace pack
