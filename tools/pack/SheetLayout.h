// SheetLayout: turns a set of named pictures into one sprite-sheet texture and the frame
// records that describe it; the frames may be listed by several plists that share the
// texture. Each picture is trimmed of its fully transparent border and
// placed without overlap, turned a quarter clockwise only where that lets the sheet use a
// smaller texture; its edge pixels are repeated outwards so that filtering never picks up
// a neighbour, and the texture is the smallest power-of-two size that holds them all. It
// does not read or write files.
#pragma once

#include <string>
#include <vector>

#include "tools/pack/PixelImage.h"
#include "tools/pack/Trim.h"

namespace pack {

struct SheetOptions {
    int padding = 2;             // transparent pixels between two frames' extruded borders
    int extrude = 1;             // pixels of each frame's edge repeated outwards
    int maxSize = 4096;          // largest texture side, pixels
    bool allowRotation = true;   // frames may be stored turned 90° clockwise to save room
    bool trim = true;            // cut fully transparent borders off
};

struct SourceFrame {
    std::string name;  // frame name as the game asks for it, e.g. "swipe/up.png"
    PixelImage image;
    int plist = 0;     // which of the plists sharing the texture lists the frame
};

struct PackedFrame {
    std::string name;
    int plist = 0;
    // Where the frame lies in the texture: x, y of the stored region's top-left corner and
    // the frame's own (unturned) width and height. A turned frame covers height x width
    // texture pixels, its top row running down the right edge of that region.
    PixelRect frame;
    bool rotated = false;
    double offsetX = 0.0;      // kept centre minus original centre, pixels, right positive
    double offsetY = 0.0;      // kept centre minus original centre, pixels, up positive
    PixelRect sourceColorRect; // the kept rectangle inside the original picture
    int sourceWidth = 0;       // original picture size, pixels
    int sourceHeight = 0;
    // The largest wholly opaque rectangle of the frame (OpaqueRect), from the frame's
    // top-left in its own pixels; width 0 when there is none or the frame is turned.
    PixelRect opaqueRect;
};

struct Sheet {
    PixelImage texture;
    std::vector<PackedFrame> frames;  // sorted by name, then plist
};

// Packs `frames`. The result depends only on the names, plists and pixels, not on their
// order. On bad input (no frames, an empty name, a name given twice for one plist, a
// negative plist, an empty picture, options out of range, or frames that do not fit in
// maxSize x maxSize) returns false and sets `error`.
bool layOutSheet(std::vector<SourceFrame> frames, const SheetOptions& options, Sheet& sheet,
                 std::string& error);

}  // namespace pack
