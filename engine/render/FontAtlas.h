// FontAtlas: the glyphs of one TrueType font at one pixel size (and one outline width),
// rasterised by FreeType into the font's glyph atlas (GlyphAtlas, shared by every size
// and outline of the font file), and text shaped by HarfBuzz into glyph positions. Labels
// of the same font, size and outline share a FontAtlas; labels of one font share its
// textures whatever their size. Glyphs are rasterised on first use. A font whose glyphs
// cannot be loaded (a truncated or damaged file) is reported once, naming the file. It
// does not lay out labels, wrap lines or blur.
//
// Atlas pixels are one byte of coverage each (R8), sampled as premultiplied white
// (r = g = b = a = coverage), so a vertex colour tints them. Outline glyphs are the
// glyph's shape grown by the outline width (the outer border of FreeType's stroker,
// filled), meant to be drawn under the plain glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

class FontAtlas : public RefCounted {
public:
    // A glyph's bitmap in the glyph atlas; empty (width 0) for glyphs with no ink (spaces).
    using Glyph = GlyphAtlas::Glyph;

    // One shaped glyph of a line: the glyph and its pen position relative to the line's
    // start on the baseline, pixels (y up).
    struct Placement {
        uint32_t glyphIndex = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    // The shared FontAtlas of the font file `fontFile` (a resource name, found through
    // FileUtils) at `pixelSize` pixels per em with an outline of `outlinePixels` (0: none).
    // Null when the file is missing or is not a font (one log line per name).
    static Ref<FontAtlas> acquire(std::string_view fontFile, int pixelSize, int outlinePixels);
    ~FontAtlas() override;

    const std::string& getFontPath() const { return fontPath; }  // resolved full path
    int getPixelSize() const { return pixelSize; }
    int getOutlinePixels() const { return outlinePixels; }

    // Vertical metrics in pixels: ascender above the baseline (positive), descender
    // below it (negative), and the distance between baselines.
    float getAscender() const { return ascender; }
    float getDescender() const { return descender; }
    float getLineHeight() const { return lineHeight; }

    // Shapes one line of UTF-8 text (invalid bytes show as the replacement glyph) into
    // `out` (cleared first); returns the line's advance in pixels.
    float shapeLine(std::string_view utf8, std::vector<Placement>& out);

    // The plain glyph and the outline glyph (same as the plain one without an outline),
    // rasterised into the atlas on first use. Null when the atlas is full (logged once).
    const Glyph* getGlyph(uint32_t glyphIndex);
    const Glyph* getOutlineGlyph(uint32_t glyphIndex);

    // The glyph atlas that holds the bitmaps (page textures and sizes), shared by every
    // size and outline of the font file.
    GlyphAtlas& getGlyphAtlas() const { return *glyphAtlas; }
    // Changes when a page of the glyph atlas grows (see GlyphAtlas::getVersion).
    uint64_t getVersion() const { return glyphAtlas->getVersion(); }

private:
    struct Impl;
    FontAtlas() = default;
    const Glyph* rasterise(uint32_t glyphIndex, bool outline);

    std::unique_ptr<Impl> impl;
    Ref<GlyphAtlas> glyphAtlas;
    std::string fontPath;
    int pixelSize = 0;
    int outlinePixels = 0;
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
};

}  // namespace engine
