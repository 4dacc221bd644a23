// SpriteFrameCache: reads sprite-sheet plists into named frames and tracks which sheet
// each frame came from.
#include "engine/render/SpriteFrameCache.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"
#include "engine/render/FrameCoverage.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Reads the "{a,b}" and "{{x,y},{w,h}}" strings of sheets. Spaces are allowed around
// every element; anything else out of place makes the whole string invalid.
class BraceReader {
public:
    explicit BraceReader(std::string_view source) : text(source) {}

    // Stops at the first element that fails. By then `a` may be written and the position moved, so
    // the callers drop the whole result on false.
    bool pair(float& a, float& b) {
        return expect('{') && number(a) && expect(',') && number(b) && expect('}');
    }
    // Moves past `c` only when it is the next character after spaces; on a mismatch just the
    // spaces are consumed.
    bool expect(char c) {
        skipSpaces();
        if (position < text.size() && text[position] == c) {
            ++position;
            return true;
        }
        return false;
    }
    // Callers ask this last, so that text after the closing brace, as in "{1,2}x", makes the
    // string invalid.
    bool atEnd() {
        skipSpaces();
        return position == text.size();
    }

private:
    void skipSpaces() {
        while (position < text.size() &&
               (text[position] == ' ' || text[position] == '\t' || text[position] == '\n' ||
                text[position] == '\r')) {
            ++position;
        }
    }
    bool number(float& out) {
        skipSpaces();
        const char* begin = text.data() + position;
        const char* end = text.data() + text.size();
        if (begin != end && *begin == '+') {
            ++begin;  // from_chars takes no plus sign, but sheet tools may write one
        }
        const auto [next, error] = fromChars(begin, end, out);
        // Infinity and NaN are refused along with unreadable numbers: NaN would pass the range
        // checks in parseEntry, since each comparison with it is false.
        if (error != std::errc() || !std::isfinite(out)) {
            return false;
        }
        // Counted from the start of the text, so a skipped plus sign is included: in "{+1.5,2}"
        // the position goes from 1 to 5, the comma.
        position = std::size_t(next - text.data());
        return true;
    }

    std::string_view text;
    std::size_t position = 0;
};

// Reads "{x,y}" offsets and also "{w,h}" source sizes; the sign of the values is left for the
// caller to check.
std::optional<Vec2> parsePoint(std::string_view text) {
    BraceReader reader(text);
    Vec2 point;
    if (!reader.pair(point.x, point.y) || !reader.atEnd()) {
        return std::nullopt;
    }
    return point;
}

// "{{2,3},{10,20}}" is taken as an outer brace, the pair 2,3 as origin, a comma, the pair 10,20 as
// size, and the closing brace. Negative values pass here and are refused in parseEntry.
std::optional<Rect> parseRect(std::string_view text) {
    BraceReader reader(text);
    Rect rect;
    if (!reader.expect('{') || !reader.pair(rect.origin.x, rect.origin.y) ||
        !reader.expect(',') || !reader.pair(rect.size.width, rect.size.height) ||
        !reader.expect('}') || !reader.atEnd()) {
        return std::nullopt;
    }
    return rect;
}

// The key names of one sheet layout.
struct EntryKeys {
    const char* rect;
    const char* rotated;
    const char* offset;
    const char* sourceSize;
};
constexpr EntryKeys kFrameKeys{"frame", "rotated", "offset", "sourceSize"};
constexpr EntryKeys kTextureRectKeys{"textureRect", "textureRotated", "spriteOffset",
                                     "spriteSourceSize"};

// One entry as read by parseEntry, usable only when that returned null; after a failure it may be
// half filled. Keys the entry lacks leave the defaults: not rotated and no opaque rectangle.
struct ParsedEntry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size sourceSize;
    Rect opaqueRect;
    bool opaqueRectRefused = false;  // given but malformed, outside the frame or on a turned one
};

// The pointer leads into `map`, so it is good only as long as the map lives and the element stays
// in it.
const Value* find(const ValueMap& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Fills `out` from one entry of "frames"; on failure returns why.
const char* parseEntry(const ValueMap& entry, int textureWidth, int textureHeight,
                       ParsedEntry& out) {
    // The rectangle's key decides the layout for all four keys. In an entry with "frame", a
    // "spriteOffset" is therefore ignored.
    const EntryKeys& keys = find(entry, kFrameKeys.rect) ? kFrameKeys : kTextureRectKeys;
    const Value* rectValue = find(entry, keys.rect);
    if (rectValue == nullptr) {
        return "no frame rectangle";
    }
    const std::optional<Rect> rect = parseRect(rectValue->asString());
    if (!rect || rect->size.width < 0.0f || rect->size.height < 0.0f) {
        return "malformed frame rectangle";
    }
    out.rect = *rect;
    if (const Value* rotated = find(entry, keys.rotated)) {
        out.rotated = rotated->asBool();
    }
    if (const Value* offset = find(entry, keys.offset)) {
        const std::optional<Vec2> point = parsePoint(offset->asString());
        if (!point) {
            return "malformed offset";
        }
        out.offset = *point;
    }
    // Without a source size the frame counts as untrimmed, so the original size is that of the
    // rectangle. An explicit "{0,0}" ends the same way, in SpriteFrame::create.
    out.sourceSize = out.rect.size;
    if (const Value* sourceSize = find(entry, keys.sourceSize)) {
        const std::optional<Vec2> size = parsePoint(sourceSize->asString());
        if (!size || size->x < 0.0f || size->y < 0.0f) {
            return "malformed source size";
        }
        out.sourceSize = Size(size->x, size->y);
    }
    // The region must lie in the texture, or the sprite would sample beyond its edges.
    const float regionWidth = out.rotated ? out.rect.size.height : out.rect.size.width;
    // Width and height swap for a rotated entry. "{{90,0},{10,30}}" fits a texture 100 wide when
    // unrotated (90 + 10), but rotated it needs 90 + 30 = 120 and is refused.
    const float regionHeight = out.rotated ? out.rect.size.width : out.rect.size.height;
    // Touching the right or bottom edge is allowed, hence the strict comparison.
    if (out.rect.origin.x < 0.0f || out.rect.origin.y < 0.0f ||
        out.rect.origin.x + regionWidth > float(textureWidth) ||
        out.rect.origin.y + regionHeight > float(textureHeight)) {
        return "rectangle reaches outside the texture";
    }
    // Our packer's note of the frame's largest wholly opaque rectangle; one that does not
    // fit the frame (or a turned one) is not trusted, and the sprite hides nothing.
    if (const Value* opaque = find(entry, "opaqueRect")) {
        const std::optional<Rect> r = parseRect(opaque->asString());
        // Measured from the frame's own top-left corner, not the texture's: in a 32 x 32 frame,
        // "{{4,4},{28,28}}" just fits and "{{4,4},{29,28}}" does not.
        if (!out.rotated && r && r->origin.x >= 0.0f && r->origin.y >= 0.0f && r->size.width > 0.0f &&
            r->size.height > 0.0f && r->origin.x + r->size.width <= out.rect.size.width &&
            r->origin.y + r->size.height <= out.rect.size.height) {
            out.opaqueRect = *r;
        } else {
            // Not a failure of the entry: the frame still loads with an empty opaque rectangle,
            // and the caller logs the refusal.
            out.opaqueRectRefused = true;
        }
    }
    return nullptr;
}

void logSheet(std::string_view plistPath, std::string_view message) {
    androidLog(LogPriority::Warn, "engine",
               "sprite sheet '" + std::string(plistPath) + "': " + std::string(message));
}

// "dir/sheet.plist" -> "sheet.png": the texture name when the metadata gives none.
std::string textureNameFromPlist(std::string_view plistPath) {
    const std::size_t slash = plistPath.find_last_of('/');
    std::string name(slash == std::string_view::npos ? plistPath : plistPath.substr(slash + 1));
    // Only the last extension goes: "ui/menu.v2.plist" gives "menu.v2.png", and a name without a
    // dot just gains ".png".
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name + ".png";
}

std::string textureNameOf(const ValueMap& sheet, std::string_view plistPath) {
    // Stands in for missing metadata. It is static because `metadata` below is a reference that
    // must not outlive its value.
    static const Value kNone;
    const Value* metadataValue = find(sheet, "metadata");
    const ValueMap& metadata = (metadataValue ? *metadataValue : kNone).asValueMap();
    // The order is the precedence: the second key counts only when the first is missing or empty.
    for (const char* key : {"realTextureFileName", "textureFileName"}) {
        if (const Value* value = find(metadata, key)) {
            std::string name = value->asString();
            if (!name.empty()) {
                return name;
            }
        }
    }
    return textureNameFromPlist(plistPath);
}

}  // namespace

// Built on the first call and shared by all callers from then on.
SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return instance;
}

// Checks everything the whole sheet depends on before it adds a frame: the plist, its frames
// dictionary, the texture's name, its file and the loaded texture. A failure up to there returns 0
// and leaves the cache unchanged. Later problems concern single entries and cost only that frame.
// As 0 also means "already loaded", isSpriteFramesWithFileLoaded tells the two apart.
int SpriteFrameCache::addSpriteFramesWithFile(std::string_view plistPath) {
    const std::string sheetName(plistPath);
    if (loadedSheets.count(sheetName) != 0) {
        return 0;
    }
    FileUtils& files = FileUtils::getInstance();
    const std::string plistFullPath = files.fullPathForFilename(plistPath);
    if (plistFullPath.empty()) {
        logSheet(plistPath, "file not found");
        return 0;
    }
    // Must stay alive through the loop below, as `framesIt` points into it.
    const ValueMap sheet = files.getValueMapFromFile(plistPath);
    const auto framesIt = sheet.find("frames");
    if (framesIt == sheet.end() || framesIt->second.getType() != Value::Type::Map) {
        logSheet(plistPath, "no frames dictionary");
        return 0;
    }

    const std::string textureName = textureNameOf(sheet, plistPath);
    // The name comes from the sheet's data, so it is checked before any path is built from it.
    if (!FileUtils::isSafeRelativeName(textureName)) {
        logSheet(plistPath, "texture name '" + textureName + "' refused");
        return 0;
    }
    const std::string textureFullPath = files.fullPathBesideFile(textureName, plistFullPath);
    if (textureFullPath.empty()) {
        logSheet(plistPath, "texture '" + textureName + "' not found");
        return 0;
    }
    // A broken texture is logged by the decoder, once per file.
    Texture2D* texture = TextureCache::getInstance().addImageAtResolvedPath(textureFullPath);
    if (texture == nullptr) {
        return 0;
    }

    int added = 0;
    // The texture is loaded before this loop because parseEntry needs its pixel size to check each
    // rectangle.
    for (const auto& [name, value] : framesIt->second.asValueMap()) {
        ParsedEntry parsed;
        const char* problem = value.getType() == Value::Type::Map
                                  ? parseEntry(value.asValueMap(), texture->getPixelsWide(),
                                               texture->getPixelsHigh(), parsed)
                                  : "entry is not a dictionary";
        if (problem != nullptr) {
            logSheet(plistPath, "frame '" + name + "' skipped: " + problem);
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, parsed.rect, parsed.rotated,
                                                 parsed.offset, parsed.sourceSize);
        frame->setName(name, sheetName);
        frame->setOpaqueRect(parsed.opaqueRect);
        if (parsed.opaqueRectRefused) {
            logSheet(plistPath, "frame '" + name + "': opaqueRect does not fit the frame; it hides nothing");
        }
        // Rotated frames get no coverage, which readers take as "the whole frame".
        if (!parsed.rotated) {
            const Rect& r = parsed.rect;
            // The key holds the region as well as the path, since frames of one texture differ
            // only there. A frame at (0,0) of 32 x 32 gives the path followed by
            // "#0.000000,0.000000,32.000000,32.000000".
            const std::string key = texture->getPath() + "#" + std::to_string(r.origin.x) + "," +
                                    std::to_string(r.origin.y) + "," + std::to_string(r.size.width) + "," +
                                    std::to_string(r.size.height);
            auto known = coverages.find(key);
            // Computed once per key, from the plain pixels if the CPU still holds them, else from
            // the compressed ones. With neither, nothing is stored, so a later load with pixels at
            // hand can still fill it in.
            if (known == coverages.end() && !texture->getImage().empty()) {
                known = coverages.emplace(key, frameCoverage(texture->getImage(), r)).first;
            } else if (known == coverages.end() && !texture->getCompressedImage().empty()) {
                known = coverages.emplace(key, frameCoverage(texture->getCompressedImage(), r)).first;
            }
            if (known != coverages.end()) frame->setCoverage(known->second);
        }
        // Assignment, not insertion: a name already present gets the new frame and the new sheet,
        // so removing its former sheet no longer touches it.
        frames[name] = Entry{Ref<SpriteFrame>(frame), sheetName};
        ++added;
    }
    // Reached even if each entry was skipped, so such a sheet is not read and logged again. The
    // early returns above skip it, and a later call tries those sheets afresh.
    loadedSheets.insert(sheetName);
    return added;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(std::string_view plistPath) const {
    return loadedSheets.count(std::string(plistPath)) != 0;
}

// Also forgets that the sheet was loaded, so the next addSpriteFramesWithFile reads it again.
void SpriteFrameCache::removeSpriteFramesFromFile(std::string_view plistPath) {
    const std::string sheetName(plistPath);
    for (auto it = frames.begin(); it != frames.end();) {
        if (it->second.sheet == sheetName) {
            // erase returns the next iterator; the erased one may not be advanced.
            it = frames.erase(it);
        } else {
            ++it;
        }
    }
    loadedSheets.erase(sheetName);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, std::string_view name) {
    if (frame == nullptr) {
        return;
    }
    // A frame that already has a name keeps it, so getName() can differ from the name it is found
    // under here.
    if (frame->getName().empty()) {
        frame->setName(std::string(name), std::string());
    }
    // The empty sheet applies to this entry, whatever getSheetFile() says: a sheet's frame added
    // again under a second name survives the removal of that sheet.
    frames[std::string(name)] = Entry{Ref<SpriteFrame>(frame), std::string()};
}

// The frame's sheet still counts as loaded, so adding it again does not bring the frame back;
// removeSpriteFramesFromFile has to come first.
void SpriteFrameCache::removeSpriteFrameByName(std::string_view name) {
    frames.erase(std::string(name));
}

// `coverages` is left alone on purpose: sheets loaded again may find their pixels gone from the
// CPU.
void SpriteFrameCache::removeAll() {
    frames.clear();
    loadedSheets.clear();
}

// The caller gets no reference of its own, so it must hold the frame in a Ref if it is to outlast
// a removal or replacement in the cache.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(std::string_view name) const {
    const auto it = frames.find(std::string(name));
    return it == frames.end() ? nullptr : it->second.frame.get();
}

}  // namespace engine
