#include "engine/render/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "font";
// The static is set up once, so a failed initialisation stays null for the rest of the process;
// acquire checks for that before making a face.
FT_Library freetype() {
    // One library for the process: faces come and go with their atlases.
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) created = nullptr;
        return created;
    }();
    return library;
}

// Font file bytes shared by the atlases of every size of one font; FreeType reads the
// faces from them in place.
using FontBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Cached by resolved path but read by resource name. The table holds weak pointers, so the bytes
// go with the last atlas using them and a later acquire reads the file again. Empty bytes are left
// for acquire to reject.
FontBytes loadFontBytes(const std::string& fullPath, std::string_view name) {
    static std::unordered_map<std::string, std::weak_ptr<const std::vector<uint8_t>>> loaded;
    if (auto existing = loaded[fullPath].lock()) return existing;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(FileUtils::getInstance().getDataFromFile(name));
    loaded[fullPath] = bytes;
    return bytes;
}

// Atlases alive, by font path, size and outline; they leave when the last label lets go.
std::unordered_map<std::string, FontAtlas*>& liveAtlases() {
    // Plain pointers that hold no reference; ~FontAtlas takes its entry out so that none is left
    // dangling.
    static std::unordered_map<std::string, FontAtlas*> atlases;
    return atlases;
}

// The path a.ttf at 32 pixels with outline 3 gives a.ttf|32|3. acquire and the destructor must
// build the same key, or a dead pointer would stay in the table.
std::string atlasKey(const std::string& fullPath, int pixelSize, int outlinePixels) {
    return fullPath + '|' + std::to_string(pixelSize) + '|' + std::to_string(outlinePixels);
}

// True only the first time a name is seen. A suffix on the name, such as |glyphs, gives one font a
// second, separate message.
bool reportOnce(std::string_view name) {
    static std::unordered_set<std::string> reported;
    return reported.emplace(name).second;
}

// Where the tables of a TrueType or OpenType file end by its own table directory; 0 when
// the file is no such file (collections and others are left to FreeType). FreeType opens
// a file cut short and then gives every glyph past the cut as an empty one.
std::size_t declaredEnd(const std::vector<uint8_t>& bytes) {
    auto read32 = [&bytes](std::size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               uint32_t(bytes[at + 3]);
    };
    // The header takes 12 bytes, with the table count in bytes 4 and 5. Each 16-byte record after
    // it has its table's offset at byte 8 and length at byte 12.
    if (bytes.size() < 12) return 0;
    const uint32_t version = read32(0);
    if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ && version != 0x74727565u /* true */) return 0;
    const std::size_t tables = std::size_t(bytes[4]) << 8 | bytes[5];
    std::size_t end = 12 + tables * 16;
    // Stops at the last record wholly present, so a cut inside the directory is not read past; end
    // already counts the full directory and still shows the loss. A table at offset 300 of length
    // 50 puts the end at 350, so a file of 340 bytes counts as truncated.
    for (std::size_t i = 0; i < tables && 12 + i * 16 + 16 <= bytes.size(); ++i) {
        const std::size_t record = 12 + i * 16;
        end = std::max(end, std::size_t(read32(record + 8)) + read32(record + 12));
    }
    return end;
}

}  // namespace

struct FontAtlas::Impl {
    // Must outlive the face, which reads from it in place. The destructor's body runs before the
    // members go, so the face is closed first.
    FontBytes bytes;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    hb_font_t* shaper = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::unordered_set<uint64_t> unplaced;  // glyphs that found no room (plain: even, outline: odd keys)

    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (shaper) hb_font_destroy(shaper);
        if (stroker) FT_Stroker_Done(stroker);
        if (face) FT_Done_Face(face);
    }
};

Ref<FontAtlas> FontAtlas::acquire(std::string_view fontFile, int pixelSize, int outlinePixels) {
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (fullPath.empty()) {
        if (reportOnce(fontFile)) {
            androidLog(LogPriority::Error, kLogTag, formatString("font file %s not found", fontFile));
        }
        return nullptr;
    }
    // Clamped before the key is made, so that a request for 2000 pixels shares the atlas of one
    // for 1024.
    pixelSize = std::clamp(pixelSize, 1, 1024);
    outlinePixels = std::clamp(outlinePixels, 0, 256);
    const std::string key = atlasKey(fullPath, pixelSize, outlinePixels);
    auto found = liveAtlases().find(key);
    if (found != liveAtlases().end()) return Ref<FontAtlas>(found->second);

    FT_Library library = freetype();
    FontBytes bytes = loadFontBytes(fullPath, fontFile);
    FT_Face face = nullptr;
    if (!library || bytes->empty() ||
        FT_New_Memory_Face(library, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &face) != 0 ||
        !FT_IS_SCALABLE(face)) {
        if (face) FT_Done_Face(face);
        if (reportOnce(fullPath)) {
            androidLog(LogPriority::Error, kLogTag,
                       formatString("%s is not a TrueType font", fontFile));
        }
        return nullptr;
    }
    // A cut file is still used for the glyphs it has. The |glyphs name is the one rasterise
    // reports under, so the font is not logged again there.
    if (const std::size_t end = declaredEnd(*bytes); end > bytes->size() && reportOnce(fullPath + "|glyphs")) {
        androidLog(LogPriority::Error, kLogTag,
                   formatString("%s is truncated (%zu of its %zu bytes); glyphs past the cut are not drawn",
                                fontFile, bytes->size(), end));
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        if (reportOnce(fullPath)) {
            androidLog(LogPriority::Error, kLogTag,
                       formatString("%s cannot be sized to %d pixels", fontFile, pixelSize));
        }
        return nullptr;
    }

    // Written out, not made by engine::Factory: the caller gets an owning Ref, never an
    // autoreleased pointer, so no frame's pool may hold this atlas.
    auto* atlas = new FontAtlas();
    Ref<FontAtlas> result(atlas);
    atlas->release();  // the Ref holds the only reference
    // Impl closes the face from here on; the failure paths above had to do it by hand.
    atlas->impl = std::make_unique<Impl>();
    atlas->impl->bytes = std::move(bytes);
    atlas->impl->face = face;
    // Takes its own reference to the face, so destroying the shaper and closing the face each give
    // up one.
    atlas->impl->shaper = hb_ft_font_create_referenced(face);
    atlas->impl->buffer = hb_buffer_create();
    // The stroker's radius is in 64ths of a pixel: an outline of 3 is 192. If no outline is wanted
    // or the stroker cannot be made, it stays null and getOutlineGlyph gives the plain glyph.
    if (outlinePixels > 0 && FT_Stroker_New(library, &atlas->impl->stroker) == 0) {
        FT_Stroker_Set(atlas->impl->stroker, outlinePixels * 64, FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    atlas->fontPath = fullPath;
    atlas->pixelSize = pixelSize;
    atlas->outlinePixels = outlinePixels;
    atlas->ascender = float(face->size->metrics.ascender) / 64.0f;
    atlas->descender = float(face->size->metrics.descender) / 64.0f;
    atlas->lineHeight = float(face->size->metrics.height) / 64.0f;
    atlas->glyphAtlas = GlyphAtlas::forFont(fullPath);
    liveAtlases()[key] = atlas;
    return result;
}

FontAtlas::~FontAtlas() {
    auto& atlases = liveAtlases();
    auto found = atlases.find(atlasKey(fontPath, pixelSize, outlinePixels));
    if (found != atlases.end() && found->second == this) atlases.erase(found);
}

// HarfBuzz positions are in 64ths of a pixel, so an advance of 640 moves the pen by 10. An offset
// shifts its own glyph only, while an advance moves all that follow. Empty text leaves `out` empty
// and returns 0.
float FontAtlas::shapeLine(std::string_view utf8, std::vector<Placement>& out) {
    out.clear();
    hb_buffer_t* buffer = impl->buffer;
    hb_buffer_reset(buffer);
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                       static_cast<int>(utf8.size()));
    // Sets the direction and script from the text, which hb_shape needs to know.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(impl->shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    float penX = 0.0f;
    float penY = 0.0f;
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        Placement p;
        p.glyphIndex = infos[i].codepoint;  // after shaping: the glyph index
        p.x = penX + float(positions[i].x_offset) / 64.0f;
        p.y = penY + float(positions[i].y_offset) / 64.0f;
        out.push_back(p);
        penX += float(positions[i].x_advance) / 64.0f;
        penY += float(positions[i].y_advance) / 64.0f;
    }
    return penX;
}

const FontAtlas::Glyph* FontAtlas::getGlyph(uint32_t glyphIndex) {
    // Outline 0 in the key means plain, so atlases of one font and size share these glyphs
    // whatever their outline.
    if (const Glyph* known = glyphAtlas->find({pixelSize, 0, glyphIndex})) return known;
    return rasterise(glyphIndex, false);
}

const FontAtlas::Glyph* FontAtlas::getOutlineGlyph(uint32_t glyphIndex) {
    if (!impl->stroker) return getGlyph(glyphIndex);
    if (const Glyph* known = glyphAtlas->find({pixelSize, outlinePixels, glyphIndex})) return known;
    return rasterise(glyphIndex, true);
}

const FontAtlas::Glyph* FontAtlas::rasterise(uint32_t glyphIndex, bool outline) {
    // Glyph 5 is remembered as 10 when plain and 11 when outlined, so one finding no room does not
    // block the other.
    const uint64_t unplacedKey = uint64_t{glyphIndex} * 2 + (outline ? 1 : 0);
    if (impl->unplaced.count(unplacedKey)) return nullptr;
    const GlyphAtlas::Key key{pixelSize, outline ? outlinePixels : 0, glyphIndex};

    FT_Glyph image = nullptr;
    // Embedded bitmaps are refused because the stroker can only grow an outline.
    const bool loaded = FT_Load_Glyph(impl->face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
                        FT_Get_Glyph(impl->face->glyph, &image) == 0;
    if (loaded && outline && image->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The outer border alone, filled: the glyph grown by the outline width.
        FT_Glyph_StrokeBorder(&image, impl->stroker, 0, 1);
    }
    if (!loaded || FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        // A failed conversion leaves the image with us to free; after a failed load there may be
        // none.
        if (image) FT_Done_Glyph(image);
        // Glyph 0 (no glyph for the character) draws nothing by design; others failing
        // means the file lacks what its tables promise.
        if (glyphIndex != 0 && reportOnce(fontPath + "|glyphs")) {
            androidLog(LogPriority::Error, kLogTag,
                       formatString("glyphs of %s cannot be loaded (the file is truncated or damaged); "
                                    "text in it is drawn without them",
                                    fontPath));
        }
        // A glyph FreeType cannot draw shows as nothing rather than failing the text.
        return glyphAtlas->insert(key, Glyph{}, nullptr, 0);
    }
    // The conversion has replaced image with a bitmap glyph, which makes this cast valid.
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    Glyph metrics;
    metrics.width = static_cast<int>(bitmap.width);
    metrics.height = static_cast<int>(bitmap.rows);
    metrics.left = bitmapGlyph->left;
    metrics.top = bitmapGlyph->top;
    // Has to come before FT_Done_Glyph, which frees the buffer. The pitch is the distance between
    // rows in bytes and may differ from the width.
    const Glyph* glyph = glyphAtlas->insert(key, metrics, bitmap.buffer, bitmap.pitch);
    FT_Done_Glyph(image);
    // Remembered so that later requests return null at once instead of rasterising again for an
    // atlas without room.
    if (glyph == nullptr) impl->unplaced.insert(unplacedKey);  // the glyph atlas logs that it is full
    return glyph;
}

}  // namespace engine
