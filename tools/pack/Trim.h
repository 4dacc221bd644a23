// Trim: finds the smallest rectangle of a picture that holds every pixel that is not
// fully transparent, and where that rectangle sits in the original as sheets describe it
// (offset of its centre from the original's centre, y up). It does not copy pixels.
#pragma once

#include "tools/pack/PixelImage.h"

namespace pack {

struct PixelRect {
    int x = 0;       // pixels from the left
    int y = 0;       // pixels from the top
    int width = 0;   // pixels
    int height = 0;  // pixels

    bool operator==(const PixelRect&) const = default;
};

struct TrimResult {
    PixelRect kept;          // the rectangle kept, in the original's pixels
    double offsetX = 0.0;    // kept centre minus original centre, pixels, right positive
    double offsetY = 0.0;    // kept centre minus original centre, pixels, up positive
};

// A picture with no visible pixel keeps its top-left pixel: a sheet frame cannot be
// empty, and one transparent pixel draws as nothing.
TrimResult trimTransparent(const PixelImage& image);

// The whole picture, untrimmed.
TrimResult keepWhole(const PixelImage& image);

}  // namespace pack
