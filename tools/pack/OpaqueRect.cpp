#include "tools/pack/OpaqueRect.h"

#include <algorithm>
#include <vector>

namespace pack {

namespace {

// Whether every pixel of the block holding (x, y) is opaque (pixels past the texture's
// edge are not).
bool blockOpaque(const PixelImage& texture, int x, int y) {
    const int bx = x / kOpaqueBlockSide * kOpaqueBlockSide;
    const int by = y / kOpaqueBlockSide * kOpaqueBlockSide;
    if (bx + kOpaqueBlockSide > texture.width || by + kOpaqueBlockSide > texture.height) return false;
    for (int row = by; row < by + kOpaqueBlockSide; ++row) {
        for (int column = bx; column < bx + kOpaqueBlockSide; ++column) {
            if (texture.at(column, row)[3] != 255) return false;
        }
    }
    return true;
}

}  // namespace

PixelRect largestOpaqueRect(const PixelImage& texture, const PixelRect& region) {
    const int w = region.width;
    const int h = region.height;
    if (w < kMinOpaqueSide || h < kMinOpaqueSide) return {};
    // Per column, how many opaque pixels end at the current row; the largest rectangle
    // standing on each row is found from that histogram with a stack.
    std::vector<int> run(std::size_t(w) + 1, 0);
    std::vector<int> stack;
    PixelRect best;
    long long bestArea = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int tx = region.x + x;
            const int ty = region.y + y;
            const bool opaque = texture.at(tx, ty)[3] == 255 && blockOpaque(texture, tx, ty);
            run[std::size_t(x)] = opaque ? run[std::size_t(x)] + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            const int height = run[std::size_t(x)];  // run[w] stays 0 and empties the stack
            while (!stack.empty() && run[std::size_t(stack.back())] >= height) {
                const int top = run[std::size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = static_cast<long long>(top) * (x - left);
                if (top >= kMinOpaqueSide && x - left >= kMinOpaqueSide && area > bestArea) {
                    bestArea = area;
                    best = {region.x + left, region.y + y - top + 1, x - left, top};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

}  // namespace pack
