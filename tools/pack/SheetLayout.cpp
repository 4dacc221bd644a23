/*
 * Packs a set of frames into one texture with power-of-two sides. The input is checked, each frame
 * is trimmed and given a cell with room for its extruded edge and padding, and the cells are
 * sorted. Candidate textures are then tried from the smallest area until one holds every cell.
 * Only after that are pixels copied, edges repeated and the frame records written. The cells point
 * into the caller's frame list copy, and placements match the sorted cells by index, so neither
 * list may be reordered in between.
 */
#include "tools/pack/SheetLayout.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

#include "tools/pack/MaxRectsBin.h"
#include "tools/pack/OpaqueRect.h"

namespace pack {

namespace {

struct Item {
    // Points into the frame vector held by layOutSheet; that vector must not grow or be reordered
    // while items exist.
    const SourceFrame* source = nullptr;
    TrimResult trim;
    int cellWidth = 0;   // kept width plus extrusion on both sides plus padding
    int cellHeight = 0;
};

struct AtlasSize {
    int width = 0;
    int height = 0;
};

// Power-of-two sizes up to maxSize, smallest area first; among equal areas the squarer
// one, then the wider one.
std::vector<AtlasSize> candidateSizes(int maxSize) {
    std::vector<int> sides;
    // A limit that is no power of two is in effect rounded down: 100 gives sides 1 to 64.
    for (int s = 1; s <= maxSize && s > 0; s *= 2) {
        sides.push_back(s);
    }
    std::vector<AtlasSize> sizes;
    for (int w : sides) {
        for (int h : sides) {
            sizes.push_back({w, h});
        }
    }
    // For area 4096 the order starts 64x64 (skew 0), then 128x32 and 32x128 (skew 96 each, the
    // wider first).
    std::sort(sizes.begin(), sizes.end(), [](const AtlasSize& a, const AtlasSize& b) {
        const long long areaA = static_cast<long long>(a.width) * a.height;
        const long long areaB = static_cast<long long>(b.width) * b.height;
        if (areaA != areaB) {
            return areaA < areaB;
        }
        const int skewA = std::abs(a.width - a.height);
        const int skewB = std::abs(b.width - b.height);
        if (skewA != skewB) {
            return skewA < skewB;
        }
        return a.width > b.width;
    });
    return sizes;
}

// Placement i belongs to items[i]. One cell that does not fit gives up the whole size, and each
// call starts with a fresh bin, so a failed attempt leaves nothing behind.
std::optional<std::vector<Placement>> tryPack(const std::vector<Item>& items, AtlasSize size, int padding,
                                              bool allowTurn) {
    // The padding after the last cell in a row or column may hang over the texture edge.
    MaxRectsBin bin(size.width + padding, size.height + padding);
    std::vector<Placement> placements;
    placements.reserve(items.size());
    for (const Item& item : items) {
        auto placed = bin.insert(item.cellWidth, item.cellHeight, allowTurn);
        if (!placed) {
            return std::nullopt;
        }
        placements.push_back(*placed);
    }
    return placements;
}

// Copies the kept part of the source into the texture at (x0, y0), turned a quarter
// clockwise when asked: source pixel (ox, oy) of a kept area w x h goes to
// (x0 + h - 1 - oy, y0 + ox).
void blit(const Item& item, bool turned, int x0, int y0, PixelImage& texture) {
    const PixelImage& src = item.source->image;
    const PixelRect& kept = item.trim.kept;
    for (int oy = 0; oy < kept.height; ++oy) {
        for (int ox = 0; ox < kept.width; ++ox) {
            const uint8_t* from = src.at(kept.x + ox, kept.y + oy);
            // For a kept area 3 wide and 2 high, turned, pixel (0, 0) lands at (x0 + 1, y0) and
            // pixel (2, 1) at (x0, y0 + 2).
            uint8_t* to = turned ? texture.at(x0 + kept.height - 1 - oy, y0 + ox)
                                 : texture.at(x0 + ox, y0 + oy);
            std::memcpy(to, from, 4);
        }
    }
}

// Repeats the outermost pixels of the region (x0, y0, w, h) `extrude` pixels outwards,
// corners included.
void extrudeEdges(int x0, int y0, int w, int h, int extrude, PixelImage& texture) {
    for (int e = 1; e <= extrude; ++e) {
        for (int y = y0; y < y0 + h; ++y) {
            std::memcpy(texture.at(x0 - e, y), texture.at(x0, y), 4);
            std::memcpy(texture.at(x0 + w - 1 + e, y), texture.at(x0 + w - 1, y), 4);
        }
    }
    // Must follow the sideways pass: these rows are copied over the widened range, so the corners
    // take the side pixels filled just above. The other way round, the corners would copy pixels
    // not yet written.
    for (int e = 1; e <= extrude; ++e) {
        for (int x = x0 - extrude; x < x0 + w + extrude; ++x) {
            std::memcpy(texture.at(x, y0 - e), texture.at(x, y0), 4);
            std::memcpy(texture.at(x, y0 + h - 1 + e), texture.at(x, y0 + h - 1), 4);
        }
    }
}

bool checkInput(const std::vector<SourceFrame>& frames, const SheetOptions& options, std::string& error) {
    if (options.padding < 0 || options.extrude < 0 || options.maxSize < 1 || options.padding > 64 ||
        options.extrude > 64) {
        error = "padding and extrusion must lie in 0..64 and the largest size be at least 1";
        return false;
    }
    if (frames.empty()) {
        error = "no frames to pack";
        return false;
    }
    // Keyed by plist and name together, so two plists may each hold a frame of the same name.
    std::set<std::pair<int, std::string>> names;
    for (const SourceFrame& f : frames) {
        if (f.name.empty()) {
            error = "a frame has an empty name";
            return false;
        }
        if (f.plist < 0) {
            error = "frame '" + f.name + "' names no plist";
            return false;
        }
        if (!names.emplace(f.plist, f.name).second) {
            error = "frame name '" + f.name + "' is given twice";
            return false;
        }
        // Pixel access does no bounds check, so the buffer has to match the stated size exactly
        // before anything reads it.
        if (f.image.empty() || f.image.pixels.size() != static_cast<std::size_t>(f.image.width) * f.image.height * 4) {
            error = "frame '" + f.name + "' has no pixels";
            return false;
        }
    }
    return true;
}

}  // namespace

bool layOutSheet(std::vector<SourceFrame> frames, const SheetOptions& options, Sheet& sheet,
                 std::string& error) {
    if (!checkInput(frames, options, error)) {
        return false;
    }
    std::vector<Item> items;
    items.reserve(frames.size());
    long long cellArea = 0;
    for (const SourceFrame& f : frames) {
        Item item;
        // Keeps the address of the element itself, which is why the loop variable has to be a
        // reference.
        item.source = &f;
        item.trim = options.trim ? trimTransparent(f.image) : keepWhole(f.image);
        item.cellWidth = item.trim.kept.width + 2 * options.extrude + options.padding;
        item.cellHeight = item.trim.kept.height + 2 * options.extrude + options.padding;
        cellArea += static_cast<long long>(item.cellWidth) * item.cellHeight;
        items.push_back(item);
    }
    // Big frames first place best; names (then plists) break ties so that input order
    // never matters.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // The longer side counts before area: a 10x100 cell goes ahead of a 60x60 one.
        const int sideA = std::max(a.cellWidth, a.cellHeight);
        const int sideB = std::max(b.cellWidth, b.cellHeight);
        if (sideA != sideB) {
            return sideA > sideB;
        }
        const long long areaA = static_cast<long long>(a.cellWidth) * a.cellHeight;
        const long long areaB = static_cast<long long>(b.cellWidth) * b.cellHeight;
        if (areaA != areaB) {
            return areaA > areaB;
        }
        if (a.source->name != b.source->name) {
            return a.source->name < b.source->name;
        }
        return a.source->plist < b.source->plist;
    });

    std::optional<std::vector<Placement>> placements;
    AtlasSize size;
    for (const AtlasSize& candidate : candidateSizes(options.maxSize)) {
        // A cheap test that skips sizes which cannot work; passing it does not promise a fit. A
        // 62x62 frame with extrusion 1 and padding 2 has a 66x66 cell, area 4356: 64x32 offers 66
        // * 34 = 2244 and is skipped, 64x64 offers exactly 4356 and is tried.
        const long long room = static_cast<long long>(candidate.width + options.padding) *
                               (candidate.height + options.padding);
        if (room < cellArea) {
            continue;
        }
        // Frames are turned only where that lets them fit a smaller texture.
        placements = tryPack(items, candidate, options.padding, false);
        // Comes before the next candidate, so turning frames is preferred to a larger texture.
        if (!placements && options.allowRotation) {
            placements = tryPack(items, candidate, options.padding, true);
        }
        if (placements) {
            size = candidate;
            break;
        }
    }
    if (!placements) {
        error = "the frames do not fit into " + std::to_string(options.maxSize) + " x " +
                std::to_string(options.maxSize) + " pixels";
        return false;
    }

    Sheet result;
    // Starts fully transparent, so padding and unused space stay that way.
    result.texture = PixelImage(size.width, size.height);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const Placement& placed = (*placements)[i];
        // The cell's corner is the extruded edge's corner, and padding falls on the right and
        // bottom. With extrusion 1, padding 2 and a 62 wide frame at cell x 0, pixels fill 1 to
        // 62, the edges 0 and 63, and the padding hangs past a 64 wide texture.
        const int x0 = placed.rect.x + options.extrude;
        const int y0 = placed.rect.y + options.extrude;
        const int storedW = placed.turned ? item.trim.kept.height : item.trim.kept.width;
        const int storedH = placed.turned ? item.trim.kept.width : item.trim.kept.height;
        blit(item, placed.turned, x0, y0, result.texture);
        extrudeEdges(x0, y0, storedW, storedH, options.extrude, result.texture);

        PackedFrame frame;
        frame.name = item.source->name;
        frame.plist = item.source->plist;
        // Size as before turning, unlike storedW and storedH: a turned 10x20 frame is recorded as
        // 10x20 but covers 20x10 texture pixels.
        frame.frame = {x0, y0, item.trim.kept.width, item.trim.kept.height};
        frame.rotated = placed.turned;
        frame.offsetX = item.trim.offsetX;
        frame.offsetY = item.trim.offsetY;
        frame.sourceColorRect = item.trim.kept;
        frame.sourceWidth = item.source->image.width;
        frame.sourceHeight = item.source->image.height;
        result.frames.push_back(std::move(frame));
    }
    // Once every frame and its extruded edge is in place, so that blocks reaching into a
    // neighbour's pixels see them.
    for (PackedFrame& frame : result.frames) {
        // The recorded size of a turned frame does not describe the area it covers, so a search
        // there would read the wrong pixels.
        if (frame.rotated) continue;
        PixelRect opaque = largestOpaqueRect(result.texture, frame.frame);
        // Changes texture coordinates to ones relative to the frame's corner: an opaque area at x
        // 68 in a frame at x 67 becomes x 1. An empty result is kept unshifted.
        if (opaque.width > 0) opaque = {opaque.x - frame.frame.x, opaque.y - frame.frame.y, opaque.width, opaque.height};
        frame.opaqueRect = opaque;
    }
    // Replaces the packing order by name order, possible only now that placements are no longer
    // looked up by index.
    std::sort(result.frames.begin(), result.frames.end(), [](const PackedFrame& a, const PackedFrame& b) {
        return a.name != b.name ? a.name < b.name : a.plist < b.plist;
    });
    // The caller's sheet is first touched here, so a failed call leaves it as it was.
    sheet = std::move(result);
    return true;
}

}  // namespace pack
