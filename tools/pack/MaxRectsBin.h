// MaxRectsBin: places rectangles into a fixed-size bin without overlap, keeping the list
// of maximal free rectangles and choosing the free spot with the best short-side fit.
// A rectangle may be turned a quarter when that fits better. It knows nothing of
// pictures, padding or sheets; the order of insertion decides the result, which is
// therefore repeatable.
#pragma once

#include <optional>
#include <vector>

#include "tools/pack/Trim.h"

namespace pack {

struct Placement {
    PixelRect rect;       // the area taken in the bin; width and height swapped when turned
    bool turned = false;  // the rectangle was placed a quarter turned
};

class MaxRectsBin {
public:
    MaxRectsBin(int width, int height);

    // Places a `width` x `height` rectangle; with `allowTurn` also tries it turned and
    // keeps the turn only when it fits strictly better. Returns nothing when it does not
    // fit anywhere (the bin is left unchanged).
    std::optional<Placement> insert(int width, int height, bool allowTurn);

private:
    void splitFreeAround(const PixelRect& used);
    void dropContainedFree();

    std::vector<PixelRect> freeRects;
};

}  // namespace pack
