/*
 * Packs glyph coverage bitmaps into page textures and remembers by key where each one went, so a
 * bitmap is copied in once. An insert looks the key up, then seeks room on the shelves; while
 * there is none, the newest page grows or another is added and the search runs again. Only then
 * are the rows copied into the page's image and marked as changed. Growing swaps the page's
 * texture and raises the version, so textures and coordinates taken before must be fetched again.
 * The registry of shared atlases and the pages are used without a lock, so calls must not overlap.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kGlyphPadding = 2;   // blank pixels between two bitmaps, one on each side
constexpr int kShelfRounding = 4;  // shelf heights round up to this, so that near sizes share

// Atlases shared by font path; they leave when the last holder lets go.
std::unordered_map<std::string, GlyphAtlas*>& sharedAtlases() {
    // Plain pointers, so being listed does not keep an atlas alive; its destructor takes the entry
    // out.
    static std::unordered_map<std::string, GlyphAtlas*> atlases;
    return atlases;
}

// Keeps a texture alive to the end of the frame: queued draws may still point at it.
void releaseAfterFrame(Ref<Texture2D>& texture) {
    if (!texture) return;
    // The extra reference is handed to the autorelease pool before the holder's own is dropped.
    // The other way round, reset() could destroy the texture at once.
    texture->retain();
    texture->autorelease();
    texture.reset();
}

}  // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& key) const {
    // Pixel size from bit 48 up, outline from bit 32, glyph index below: size 32, outline 2, index
    // 5 gives 0x0020000200000005. Larger values may overlap, which costs only a collision, since
    // the map still compares whole keys.
    const uint64_t packed = uint64_t(uint32_t(key.pixelSize)) << 48 ^ uint64_t(uint32_t(key.outlinePixels)) << 32 ^
                            key.glyphIndex;
    return std::hash<uint64_t>()(packed);
}

Ref<GlyphAtlas> GlyphAtlas::forFont(const std::string& fontPath) {
    auto& atlases = sharedAtlases();
    if (const auto found = atlases.find(fontPath); found != atlases.end()) return Ref<GlyphAtlas>(found->second);
    Ref<GlyphAtlas> atlas = create(fontPath, Limits{});
    // Set only for shared atlases; the destructor goes by it to decide whether there is an entry
    // to remove.
    atlas->registryKey = fontPath;
    atlases[fontPath] = atlas.get();
    return atlas;
}

Ref<GlyphAtlas> GlyphAtlas::create(const std::string& name, const Limits& limits) {
    assert(limits.initialSide >= 1 && limits.initialSide <= limits.maxPageSide && limits.maxPages >= 1);
    // Written out, not made by engine::Factory: the caller gets an owning Ref, never an
    // autoreleased pointer, so no frame's pool may hold this atlas.
    auto* atlas = new GlyphAtlas(name, limits);
    // The Ref adds its reference before the one from `new` is released; in the other order the
    // count would reach zero and destroy the atlas.
    Ref<GlyphAtlas> result(atlas);
    atlas->release();  // the Ref holds the only reference
    return result;
}

GlyphAtlas::GlyphAtlas(std::string atlasName, const Limits& atlasLimits)
    : name(std::move(atlasName)), limits(atlasLimits) {}

GlyphAtlas::~GlyphAtlas() {
    if (!registryKey.empty()) {
        auto& atlases = sharedAtlases();
        const auto found = atlases.find(registryKey);
        // The entry is erased only if it still names this atlas, never one registered under the
        // same path by another.
        if (found != atlases.end() && found->second == this) atlases.erase(found);
    }
    for (Page& page : pages) releaseAfterFrame(page.texture);
}

// The pointer stays good as the map grows: unordered_map does not move its elements when it
// rehashes, and no method here erases a glyph.
const GlyphAtlas::Glyph* GlyphAtlas::find(const Key& key) const {
    const auto found = glyphs.find(key);
    return found == glyphs.end() ? nullptr : &found->second;
}

const GlyphAtlas::Glyph* GlyphAtlas::insert(const Key& key, const Glyph& metrics, const uint8_t* rows, int pitch) {
    if (const Glyph* known = find(key)) return known;
    Glyph glyph = metrics;
    glyph.page = 0;
    glyph.x = 0;
    glyph.y = 0;
    if (glyph.width > 0 && glyph.height > 0) {
        Cell cell;
        // The cell includes the padding: a 10 x 14 bitmap asks for 12 x 16 and is placed one pixel
        // in from the cell's left and top.
        if (!findRoom(glyph.width + kGlyphPadding, glyph.height + kGlyphPadding, cell)) {
            if (!reportedFull) {
                reportedFull = true;
                androidLog(LogPriority::Error, "font",
                           formatString("glyph atlas of %s is full; some glyphs are missing", name));
            }
            // No record is kept, so a later insert of the same key searches again.
            return nullptr;
        }
        glyph.page = cell.page;
        glyph.x = cell.x + kGlyphPadding / 2;
        glyph.y = cell.y + kGlyphPadding / 2;
        Page& page = pages[std::size_t(cell.page)];
        std::vector<uint8_t>& pixels = page.texture->editImage().pixels;
        for (int row = 0; row < glyph.height; ++row) {
            // The product is signed, so a negative pitch steps back through rows stored bottom up.
            const uint8_t* source = rows + std::ptrdiff_t(row) * pitch;
            std::memcpy(&pixels[std::size_t(glyph.y + row) * std::size_t(page.width) + std::size_t(glyph.x)], source,
                        std::size_t(glyph.width));
        }
        page.texture->markRowsChanged(glyph.y, glyph.height);
    } else {
        // If either side is 0, both are stored as 0. The glyph is still recorded, so find() knows
        // it next time.
        glyph.width = 0;
        glyph.height = 0;
    }
    return &glyphs.emplace(key, glyph).first->second;
}

bool GlyphAtlas::findRoom(int width, int height, Cell& cell) {
    // A cell wider or taller than the largest page could never fit, and the loop below would use
    // up every page trying.
    if (width > limits.maxPageSide || height > limits.maxPageSide) return false;
    if (pages.empty() && !addPage()) return false;
    for (;;) {
        // A shelf of about the glyph's height, then a new shelf, then any shelf tall enough:
        // using room that is there costs nothing, growing costs memory.
        if (onShelf(width, height, true, cell) || onNewShelf(width, height, cell) ||
            onShelf(width, height, false, cell)) {
            return true;
        }
        // Ends the loop in time: page sides and the page count are both capped, so at some point
        // neither call can help.
        if (!growLastPage() && !addPage()) return false;
    }
}

// Picks the shelf with the least height to spare, the first one on a tie. With `thrifty`, the
// spare height may be at most half the cell's: a cell 16 high takes shelves of 16 to 24. The
// shelf's free edge moves only once the choice is final.
bool GlyphAtlas::onShelf(int width, int height, bool thrifty, Cell& cell) {
    Shelf* best = nullptr;
    for (int p = 0; p < getPageCount(); ++p) {
        Page& page = pages[std::size_t(p)];
        for (Shelf& shelf : page.shelves) {
            const int waste = shelf.height - height;
            if (waste < 0 || shelf.nextX + width > page.width) continue;
            if (thrifty && waste > height / 2) continue;
            if (best != nullptr && waste >= best->height - height) continue;
            best = &shelf;
            cell = {p, shelf.nextX, shelf.y};
        }
    }
    if (best == nullptr) return false;
    best->nextX += width;
    return true;
}

bool GlyphAtlas::onNewShelf(int width, int height, Cell& cell) {
    for (int p = 0; p < getPageCount(); ++p) {
        Page& page = pages[std::size_t(p)];
        const int room = page.height - page.freeTop;
        if (width > page.width || height > room) continue;
        // Rounds up to a multiple of 4, so 17 becomes 20. If only 18 rows are left, the min below
        // makes the shelf 18 high.
        const int rounded = (height + kShelfRounding - 1) / kShelfRounding * kShelfRounding;
        const Shelf shelf{page.freeTop, std::min(rounded, room), width};
        page.shelves.push_back(shelf);
        page.freeTop += shelf.height;
        cell = {p, 0, shelf.y};
        return true;
    }
    return false;
}

bool GlyphAtlas::growLastPage() {
    if (pages.empty()) return false;
    Page& page = pages.back();
    // The shorter side doubles, height first; placed glyphs keep their pixel positions,
    // only the texture coordinates change.
    const bool taller = page.height <= page.width;
    const int newWidth = taller ? page.width : std::min(page.width * 2, limits.maxPageSide);
    const int newHeight = taller ? std::min(page.height * 2, limits.maxPageSide) : page.height;
    // Reached only when both sides are at the limit, as the shorter side is the one that grows.
    // Before that, 512 x 512 becomes 512 x 1024, then 1024 x 1024.
    if (newWidth == page.width && newHeight == page.height) return false;
    Texture2D* grown = makeTexture(newWidth, newHeight, getPageCount() - 1);
    const std::vector<uint8_t>& from = page.texture->getImage().pixels;
    std::vector<uint8_t>& to = grown->editImage().pixels;
    // Copied row by row because a wider page starts each row at a different offset; the added area
    // keeps its zeros.
    for (int row = 0; row < page.height; ++row) {
        std::memcpy(&to[std::size_t(row) * std::size_t(newWidth)], &from[std::size_t(row) * std::size_t(page.width)],
                    std::size_t(page.width));
    }
    // Must follow the copy, since `from` refers to the old texture's image.
    releaseAfterFrame(page.texture);
    page.texture.reset(grown);
    page.width = newWidth;
    page.height = newHeight;
    ++version;
    return true;
}

bool GlyphAtlas::addPage() {
    if (getPageCount() >= limits.maxPages) return false;
    Page page;
    page.width = limits.initialSide;
    page.height = limits.initialSide;
    // The page is not in the list yet, so the count is the index it will have.
    page.texture.reset(makeTexture(page.width, page.height, getPageCount()));
    pages.push_back(std::move(page));
    return true;
}

Texture2D* GlyphAtlas::makeTexture(int width, int height, int page) const {
    Image image;
    image.width = width;
    image.height = height;
    image.format = PixelFormat::R8;
    // One byte per pixel, and zero is no coverage. The padding stays blank because insert() writes
    // only the bitmap's own pixels.
    image.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    return Texture2D::createWithImage(std::move(image), "font:" + name + '#' + std::to_string(page));
}

}  // namespace engine
