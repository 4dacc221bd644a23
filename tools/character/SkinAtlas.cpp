/*
 * Packs one square cell for each pair of material and face into the skin texture, then paints
 * those cells for a given skin. layout has to come first: it fills the cell map that uvRect and
 * paint both read, and it depends on the recipe alone, so painting another skin changes colours
 * but not positions. The lookups by material and palette key use at() and count on a recipe that
 * has passed parseRecipe's checks.
 */
#include "tools/character/SkinAtlas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace character {

namespace {

// Pixels around each face's rectangle painted like its edge, so that filtering and
// mipmaps never pull in a neighbouring cell.
constexpr int cellMargin = 2;
// Anti-aliasing of shapes: samples per pixel along each axis.
constexpr int supersample = 4;

// An empty key means the fixed colour applies. at() throws on an unknown key, which parseRecipe
// prevents by requiring each skin to hold all keys the materials use.
Rgba resolve(const ColourSource& source, const Skin& skin) {
    if (source.paletteKey.empty()) return source.fixed;
    return skin.palette.at(source.paletteKey);
}

// Darkens below 1, lightens above 1 (towards white), alpha kept.
Rgba toned(Rgba c, float tone) {
    for (int i = 0; i < 3; ++i) {
        const float v = c[i];
        // For a channel of 100, tone 0.68 gives 68, and tone 1.12 gives 100 + 155 * 0.12 = 118.6,
        // rounded to 119. Lightening moves a channel part of the way to 255, so it does not
        // overshoot for tones up to 2.
        const float out = tone <= 1.0f ? v * tone : v + (255.0f - v) * (tone - 1.0f);
        c[i] = static_cast<uint8_t>(std::clamp(std::lround(out), 0L, 255L));
    }
    return c;
}

// Mixes `c` over the pixel by coverage times its alpha: 200 over 100 at half coverage and full
// alpha gives 150. The result is written as opaque, so a shape's alpha shows in the mix and not in
// the texture.
void blend(uint8_t* px, Rgba c, float coverage) {
    const float a = coverage * (c[3] / 255.0f);
    for (int i = 0; i < 3; ++i) px[i] = static_cast<uint8_t>(std::lround(px[i] + (c[i] - px[i]) * a));
    px[3] = 255;
}

bool insideShape(const Shape& s, float u, float v) {
    // Left and top edges count as inside, right and bottom do not, so a sample on the line between
    // two adjoining rectangles belongs to one of them.
    if (s.kind == Shape::Kind::Rect) return u >= s.a && u < s.a + s.c && v >= s.b && v < s.b + s.d;
    const float du = (u - s.a) / s.c;
    const float dv = (v - s.b) / s.d;
    return du * du + dv * dv <= 1.0f;
}

}  // namespace

float faceTone(Face face) {
    switch (face) {
        case Face::Front: return 1.0f;
        case Face::Back: return 0.92f;
        case Face::Left:
        case Face::Right: return 0.88f;
        case Face::Top: return 1.12f;
        case Face::Bottom: return 0.68f;
    }
    return 1.0f;
}

const std::string& materialOf(const Box& box, Face face) {
    const auto it = box.faceMaterials.find(face);
    return it == box.faceMaterials.end() ? box.material : it->second;
}

std::optional<SkinAtlas> SkinAtlas::layout(const Recipe& recipe, std::string& error) {
    // Pairs in order of first use; larger cells are placed first, shelf by shelf.
    std::vector<std::pair<std::string, Face>> pairs;
    for (const std::vector<Box>* boxes : {&recipe.body, &recipe.head}) {
        for (const Box& box : *boxes) {
            for (Face f : allFaces) {
                std::pair<std::string, Face> key{materialOf(box, f), f};
                if (std::find(pairs.begin(), pairs.end(), key) == pairs.end()) pairs.push_back(key);
            }
        }
    }
    // The stable sort keeps cells of equal size in order of first use, so the same recipe gives
    // the same layout.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
        return recipe.materials.at(a.first).cellSize > recipe.materials.at(b.first).cellSize;
    });
    SkinAtlas atlas;
    atlas.atlasSize = recipe.atlasSize;
    int x = 0, y = 0, shelf = 0;
    for (const auto& key : pairs) {
        const int s = recipe.materials.at(key.first).cellSize;
        // In a 64 pixel atlas, cells of 32, 32 and 16 land at (0, 0), (32, 0) and, since 64 + 16
        // exceeds the width, (0, 32). Sizes descend, so the first cell of a shelf sets its height.
        if (x + s > atlas.atlasSize) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (s > atlas.atlasSize || y + s > atlas.atlasSize) {
            error = "the materials' cells do not fit a " + std::to_string(atlas.atlasSize) + " pixel atlas";
            return std::nullopt;
        }
        atlas.cells[key] = Cell{x, y, s};
        x += s;
        shelf = std::max(shelf, s);
    }
    return atlas;
}

UvRect SkinAtlas::uvRect(const std::string& material, Face face) const {
    const auto it = cells.find({material, face});
    assert(it != cells.end());
    const Cell& c = it->second;
    const float n = static_cast<float>(atlasSize);
    // The margin is left out of the rectangle: a 32 pixel cell at (32, 0) in a 512 pixel atlas
    // gives origin (34/512, 2/512) and size 28/512.
    return UvRect{{(c.x + cellMargin) / n, (c.y + cellMargin) / n},
                  {(c.size - 2 * cellMargin) / n, (c.size - 2 * cellMargin) / n}};
}

pack::PixelImage SkinAtlas::paint(const Recipe& recipe, const Skin& skin) const {
    pack::PixelImage image(atlasSize, atlasSize);
    for (const auto& [key, cell] : cells) {
        const Material& m = recipe.materials.at(key.first);
        const float tone = faceTone(key.second);
        const Rgba base = toned(resolve(m.colour, skin), tone);
        const int inner = cell.size - 2 * cellMargin;
        for (int py = 0; py < cell.size; ++py) {
            for (int px = 0; px < cell.size; ++px) {
                uint8_t* out = image.at(cell.x + px, cell.y + py);
                out[0] = base[0];
                out[1] = base[1];
                out[2] = base[2];
                out[3] = 255;
                // Coordinates relative to the face proper: in a 32 pixel cell they run from -2 to
                // 29, with 0 to 27 on the face and the rest in the margin.
                const int ix = px - cellMargin;
                const int iy = py - cellMargin;
                // Shapes are painted in list order, so a later one covers an earlier one.
                for (const Shape& s : m.shapes) {
                    int hits = 0;
                    for (int sy = 0; sy < supersample; ++sy) {
                        for (int sx = 0; sx < supersample; ++sx) {
                            // Samples sit at the centres of a 4 by 4 grid inside the pixel; 8 hits
                            // out of 16 give a coverage of 0.5.
                            const float u = (ix + (sx + 0.5f) / supersample) / inner;
                            const float v = (iy + (sy + 0.5f) / supersample) / inner;
                            hits += insideShape(s, u, v) ? 1 : 0;
                        }
                    }
                    if (hits > 0) blend(out, toned(resolve(s.colour, skin), tone), float(hits) / (supersample * supersample));
                }
                // The distance to the nearest side of the face is negative in the margin, so with
                // an outline the margin is darkened too. An edge width of 2 takes in the face's
                // two outermost pixel rows and columns.
                const int fromEdge = std::min(std::min(ix, iy), std::min(inner - 1 - ix, inner - 1 - iy));
                if (m.edgeWidth > 0 && fromEdge < m.edgeWidth) {
                    // The outline darkens whatever lies under it, shapes included.
                    const Rgba edge = toned(Rgba{out[0], out[1], out[2], 255}, 0.72f);
                    out[0] = edge[0];
                    out[1] = edge[1];
                    out[2] = edge[2];
                }
            }
        }
    }
    return image;
}

}  // namespace character
