/*
 * Keeps a list of free rectangles that may overlap one another and cuts each placed rectangle out
 * of all of them. An insert scores the free list for the upright shape and, if allowed, the turned
 * one, splits every free rectangle the winner touches, then prunes the list. Splitting has to come
 * before pruning, because the cuts are what leave rectangles lying inside others. Space is never
 * given back, so a bin only fills up.
 */
#include "tools/pack/MaxRectsBin.h"

#include <algorithm>
#include <limits>

namespace pack {

namespace {

// The int maximum in shortSide means that nothing fitted, so a default Fit loses to any real one.
struct Fit {
    int shortSide = std::numeric_limits<int>::max();
    int longSide = std::numeric_limits<int>::max();
    PixelRect rect;

    bool betterThan(const Fit& o) const {
        return shortSide < o.shortSide || (shortSide == o.shortSide && longSide < o.longSide);
    }
};

Fit bestFit(const std::vector<PixelRect>& freeRects, int width, int height) {
    Fit best;
    for (const PixelRect& f : freeRects) {
        if (width > f.width || height > f.height) {
            continue;
        }
        const int leftW = f.width - width;
        const int leftH = f.height - height;
        // A 4 x 3 rectangle in a 10 x 10 free area leaves 6 and 7, so it scores short 6, long 7.
        // It goes into the corner at (f.x, f.y).
        Fit fit{std::min(leftW, leftH), std::max(leftW, leftH), {f.x, f.y, width, height}};
        // On a tie the earlier free rectangle stays, so equal input gives equal placements.
        if (fit.betterThan(best)) {
            best = fit;
        }
    }
    return best;
}

bool intersects(const PixelRect& a, const PixelRect& b) {
    // Strict comparisons: rectangles that merely share an edge do not intersect, so a free
    // neighbour is kept whole.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

MaxRectsBin::MaxRectsBin(int width, int height) {
    if (width > 0 && height > 0) {
        freeRects.push_back({0, 0, width, height});
    }
}

std::optional<Placement> MaxRectsBin::insert(int width, int height, bool allowTurn) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    Fit best = bestFit(freeRects, width, height);
    bool turned = false;
    if (allowTurn && width != height) {
        // The sizes are swapped here, so best.rect already describes the turned area.
        const Fit turnedFit = bestFit(freeRects, height, width);
        if (turnedFit.betterThan(best)) {
            best = turnedFit;
            turned = true;
        }
    }
    // This must return before the split, which is the first change to the bin.
    if (best.shortSide == std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    splitFreeAround(best.rect);
    dropContainedFree();
    return Placement{best.rect, turned};
}

void MaxRectsBin::splitFreeAround(const PixelRect& used) {
    // Taking 4 x 3 at the origin of a free 10 x 10 leaves {4, 0, 6, 10} and {0, 3, 10, 7}. They
    // overlap, so a later placement in the shared part has to be cut from both.
    std::vector<PixelRect> next;
    next.reserve(freeRects.size() + 4);
    for (const PixelRect& f : freeRects) {
        if (!intersects(f, used)) {
            next.push_back(f);
            continue;
        }
        // The parts of f left, right, above and below the used area; each stays maximal.
        if (used.x > f.x) {
            next.push_back({f.x, f.y, used.x - f.x, f.height});
        }
        if (used.x + used.width < f.x + f.width) {
            next.push_back({used.x + used.width, f.y, f.x + f.width - (used.x + used.width), f.height});
        }
        if (used.y > f.y) {
            next.push_back({f.x, f.y, f.width, used.y - f.y});
        }
        if (used.y + used.height < f.y + f.height) {
            next.push_back({f.x, used.y + used.height, f.width, f.y + f.height - (used.y + used.height)});
        }
    }
    freeRects = std::move(next);
}

void MaxRectsBin::dropContainedFree() {
    std::vector<PixelRect> kept;
    kept.reserve(freeRects.size());
    for (std::size_t i = 0; i < freeRects.size(); ++i) {
        bool redundant = false;
        for (std::size_t j = 0; j < freeRects.size() && !redundant; ++j) {
            if (i == j || !contains(freeRects[j], freeRects[i])) {
                continue;
            }
            // Of two equal rectangles keep the first one.
            redundant = !(freeRects[j] == freeRects[i]) || j < i;
        }
        if (!redundant) {
            kept.push_back(freeRects[i]);
        }
    }
    freeRects = std::move(kept);
}

}  // namespace pack
