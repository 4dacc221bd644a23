// FontAtlas: the glyphs of one TrueType font at one pixel size (and one outline width),
// rasterised by FreeType into a shared texture, and text shaped by HarfBuzz into glyph
// positions. Labels of the same font, size and outline share an atlas. Glyphs are added
// on first use into the texture's own pixels, and only the rows they changed are sent to
// the GPU; when the atlas grows it becomes a new, larger texture. A font whose glyphs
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
#include "engine/render/Texture2D.h"

namespace engine {

class FontAtlas : public RefCounted {
public:
    // A glyph's bitmap in the atlas; empty (width 0) for glyphs with no ink (spaces).
    struct Glyph {
        int x = 0, y = 0;           // top-left in the atlas, pixels
        int width = 0, height = 0;  // pixels
        int left = 0;               // pen position to the bitmap's left edge, pixels
        int top = 0;                // baseline to the bitmap's top edge, pixels (up)
    };

    // One shaped glyph of a line: the glyph and its pen position relative to the line's
    // start on the baseline, pixels (y up).
    struct Placement {
        uint32_t glyphIndex = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    // The shared atlas of the font file `fontFile` (a resource name, found through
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

    // Atlas size in pixels; it grows (the shorter side doubling, up to 4096) as glyphs
    // are added, which moves no glyph but changes texture coordinates.
    int getWidth() const { return atlasWidth; }
    int getHeight() const { return atlasHeight; }
    // Counts the changes of the atlas size (and so of texture coordinates and of the
    // texture); a label builds its geometry again when it differs from what it last saw.
    // Glyphs added in place change neither.
    uint64_t getVersion() const { return version; }
    // The atlas texture. A texture replaced by a larger one stays alive until the end of
    // the frame, since queued draws may still point at it.
    Texture2D* getTexture() { return texture.get(); }

private:
    struct Impl;
    FontAtlas() = default;
    const Glyph* rasterise(uint32_t glyphIndex, bool outline);
    bool place(int width, int height, int& x, int& y);
    bool grow();

    std::unique_ptr<Impl> impl;
    std::string fontPath;
    int pixelSize = 0;
    int outlinePixels = 0;
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;

    int atlasWidth = 0;
    int atlasHeight = 0;
    int shelfX = 0;       // packing: next free x on the current shelf
    int shelfY = 0;       // top of the current shelf
    int shelfHeight = 0;  // tallest glyph on the current shelf
    bool reportedFull = false;
    uint64_t version = 0;
    Ref<Texture2D> texture;  // its image holds the atlas pixels (R8)
};

}  // namespace engine
