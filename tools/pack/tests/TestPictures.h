// TestPictures: small pictures for the packer tests, every pixel different so that a
// misplaced, turned or mirrored copy shows.
#pragma once

#include "tools/pack/PixelImage.h"
#include "tools/pack/Trim.h"

namespace packtest {

// A w x h picture, transparent except `opaque`, whose pixels carry their own coordinates
// and a per-picture `tag` in the colour channels.
inline pack::PixelImage patterned(int w, int h, pack::PixelRect opaque, uint8_t tag = 0) {
    pack::PixelImage image(w, h);
    for (int y = opaque.y; y < opaque.y + opaque.height; ++y) {
        for (int x = opaque.x; x < opaque.x + opaque.width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = static_cast<uint8_t>(x * 7 + 1);
            p[1] = static_cast<uint8_t>(y * 5 + 2);
            p[2] = tag;
            p[3] = 255;
        }
    }
    return image;
}

inline pack::PixelImage opaquePatterned(int w, int h, uint8_t tag = 0) {
    return patterned(w, h, {0, 0, w, h}, tag);
}

}  // namespace packtest
