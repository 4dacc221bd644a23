// GlyphAtlas: the coverage textures (pages) that hold the glyph bitmaps of one font file
// at every size and outline width, so that labels of one font draw from one texture
// whatever their size. A glyph is stored once for its size, outline and glyph index and
// keeps its place for the atlas's life, so a size that comes back finds its glyphs again.
//
// Bitmaps lie on shelves of about their own height, with a blank pixel around each
// against filtering bleed. When no page has room the newest page grows (its shorter side
// doubling, placed glyphs keeping their pixels); a page at its largest size is followed by
// a new one. Pages are R8 textures that keep their pixels, and only the rows a new glyph
// changed are sent to the GPU. It does not rasterise or shape: FontAtlas does.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/render/Texture2D.h"

namespace engine {

class GlyphAtlas : public RefCounted {
public:
    // A glyph's bitmap in the atlas; empty (width 0) for glyphs with no ink (spaces).
    struct Glyph {
        int page = 0;               // which page texture holds it
        int x = 0, y = 0;           // top-left in the page, pixels
        int width = 0, height = 0;  // pixels
        int left = 0;               // pen position to the bitmap's left edge, pixels
        int top = 0;                // baseline to the bitmap's top edge, pixels (up)
    };

    // Which glyph a record is: the glyph index at a pixel size with an outline width (0
    // for the plain glyph).
    struct Key {
        int pixelSize = 0;
        int outlinePixels = 0;
        uint32_t glyphIndex = 0;
        bool operator==(const Key&) const = default;
    };

    struct Limits {
        int initialSide = 512;   // a new page is this many pixels square
        int maxPageSide = 4096;  // pages grow up to this many pixels a side
        int maxPages = 4;        // beyond these, glyphs are dropped (logged once)
    };

    // The atlas of the font file `fontPath` (its resolved full path), shared by every size
    // and outline of it while anyone holds it.
    static Ref<GlyphAtlas> forFont(const std::string& fontPath);
    // An atlas of its own, shared with no one; `name` names its textures and log line.
    static Ref<GlyphAtlas> create(const std::string& name, const Limits& limits);
    ~GlyphAtlas() override;

    // The stored glyph, or null when it has not been stored.
    const Glyph* find(const Key& key) const;
    // Stores `metrics` for `key` with its bitmap: metrics.width x metrics.height coverage
    // bytes whose rows lie `pitch` bytes apart from `rows` on (page and position are
    // chosen here). A glyph with no ink takes no room. Null when no page has room left
    // (the first such glyph is logged); nothing changes then.
    const Glyph* insert(const Key& key, const Glyph& metrics, const uint8_t* rows, int pitch);

    int getPageCount() const { return static_cast<int>(pages.size()); }
    // A page's texture. A texture replaced by a larger one, or left by a destroyed atlas,
    // stays alive until the end of the frame, since queued draws may still point at it.
    Texture2D* getPageTexture(int page) const { return pages[std::size_t(page)].texture.get(); }
    int getPageWidth(int page) const { return pages[std::size_t(page)].width; }
    int getPageHeight(int page) const { return pages[std::size_t(page)].height; }
    // Counts the times a page grew (which changes its texture coordinates and texture); a
    // label builds its geometry again when it differs from what it last saw. Glyphs added
    // in place, and new pages, change nothing that was placed.
    uint64_t getVersion() const { return version; }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int nextX = 0;  // left edge of the free part
    };
    struct Page {
        Ref<Texture2D> texture;
        int width = 0;
        int height = 0;
        std::vector<Shelf> shelves;  // top to bottom
        int freeTop = 0;             // below the last shelf, the page is free
    };
    struct Cell {
        int page = 0;
        int x = 0;
        int y = 0;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    GlyphAtlas(std::string name, const Limits& limits);
    // Room for a cell of `width` x `height` pixels (padding included), growing or adding
    // pages as needed.
    bool findRoom(int width, int height, Cell& cell);
    bool onShelf(int width, int height, bool thrifty, Cell& cell);
    bool onNewShelf(int width, int height, Cell& cell);
    bool growLastPage();
    bool addPage();
    Texture2D* makeTexture(int width, int height, int page) const;

    std::string name;
    std::string registryKey;  // "" for an atlas of its own
    Limits limits;
    std::vector<Page> pages;
    std::unordered_map<Key, Glyph, KeyHash> glyphs;
    bool reportedFull = false;
    uint64_t version = 0;
};

}  // namespace engine
