// OpaqueRect: the largest rectangle of a sheet frame whose pixels are all fully opaque,
// so that the game can leave out what a sprite hides behind it. Only 4x4 blocks of the
// texture that are wholly opaque count, so that the rectangle stays opaque once the
// texture is block-compressed. It does not look at colour.
#pragma once

#include "tools/pack/PixelImage.h"
#include "tools/pack/Trim.h"

namespace pack {

// Texture pixels are grouped in blocks of this side, aligned to the texture's top-left.
inline constexpr int kOpaqueBlockSide = 4;
// Smaller rectangles hide too little to be worth a line in the sheet.
inline constexpr int kMinOpaqueSide = 8;

// The largest rectangle inside `region` (texture pixels) of pixels with alpha 255 lying
// in wholly opaque blocks; width 0 when there is none of kMinOpaqueSide on both sides.
PixelRect largestOpaqueRect(const PixelImage& texture, const PixelRect& region);

}  // namespace pack
