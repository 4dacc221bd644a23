// FrameCoverage: where a sprite frame's image is not wholly transparent, as a few
// horizontal bands with the extent of what shows in each, so that a sprite can draw those
// bands instead of its whole rectangle and pay nothing for the clear texels around a
// tree's trunk or beside a mountain's slopes. The bands keep a texel to spare at every
// side, so linear filtering outside them reads only transparent texels and the picture
// is the one the whole rectangle gives. It does not look at colour, only at alpha.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/KtxImage.h"

namespace engine {

// A band as fractions of the frame (x to the right, y down from its top edge).
struct CoverageBand {
    float left = 0.0f;
    float right = 1.0f;
    float top = 0.0f;
    float bottom = 1.0f;
};

// Bands of equal height (kCoverageBands of them, fewer for a short frame) that together
// hold every texel of `region` (texture pixels, from the top-left; unrotated) whose alpha
// is not 0, and each texel next to one; bands with nothing to show are left out. Empty
// when the image holds no RGBA pixels for the region or the bands would save little.
inline constexpr int kCoverageBands = 8;
std::vector<CoverageBand> frameCoverage(const Image& image, const Rect& region);
// The same from a compressed image's map of the 4x4 blocks that show (coarser: a block
// that shows counts whole); empty when the image has no map.
std::vector<CoverageBand> frameCoverage(const CompressedImage& image, const Rect& region);

}  // namespace engine
