// TextureAtlas: reads the images, packs them on shelves with gutters, shares the result.
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Turns a list of image files into one texture with a gutter round each image and a frame for
// each. getShared looks the set up by name, resolved paths and wraps; on a miss it tries
// loadPrebuilt and, when that gives null, has create read the files, place them with layOut and
// copy them in with compose. describe writes the keys that loadPrebuilt reads back, so the two
// must change together. The map of shared atlases holds a reference to each atlas, and
// removeUnused compares exact reference counts to find those that nobody else holds.
int alignUp(int value) { return (value + TextureAtlas::kAlignment - 1) / TextureAtlas::kAlignment * TextureAtlas::kAlignment; }

// The texel of an image `size` wide that `at` (which may lie outside it) samples with `wrap`.
int wrapIndex(int at, int size, TextureWrap wrap) {
    // The remainder of a negative number is negative or zero in C++, so the size is added before
    // the second remainder: with size 4, -1 gives 3, the opposite edge.
    if (wrap == TextureWrap::Repeat) return ((at % size) + size) % size;
    const int period = 2 * size;
    // Clamp and MirroredRepeat share this fold over the image and its mirror. With size 4 the
    // period is 8: -1 becomes 7 and gives texel 0, and 4 gives texel 3, so the edge texel is the
    // first one beyond the edge.
    const int m = ((at % period) + period) % period;
    return m < size ? m : period - 1 - m;
}

// An image read for the atlas, with where its content's top-left lands.
struct Packed {
    std::size_t entry = 0;  // index into the entries
    std::string fullPath;
    Image image;
    int x = 0;
    int y = 0;
};

// Reads `fullPath`; an empty image (logged by name) when it cannot.
Image readImage(const std::string& fullPath) {
    const FileRead read = FileUtils::getInstance().readFullPath(fullPath, FileUtils::kMaxDataBytes);
    if (!read.ok()) {
        androidLog(LogPriority::Warn, "engine", "texture atlas: '" + fullPath + "' " + read.problem);
        return {};
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.contents.data());
    Image image = Image::decodePng(bytes, read.contents.size(), fullPath);
    // compose copies four bytes per texel, so an image of another format would be read past its
    // rows.
    if (!image.empty() && image.format != PixelFormat::RGBA8) {
        androidLog(LogPriority::Warn, "engine", "texture atlas: '" + fullPath + "' is not a colour image; left out");
        return {};
    }
    return image;
}

// Whether every texel of an RGBA image is opaque: its cell (gutter and all) then is, and
// its frame's opaque rectangle is the whole frame.
bool isOpaque(const Image& image) {
    // Alpha is the fourth byte of each RGBA texel, hence the start at 3 and the step of 4.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) return false;
    }
    return !image.pixels.empty();
}

// Places the images on shelves, tallest first, in a width near the square root of their
// area; gives the atlas size.
void layOut(std::vector<Packed>& packed, int& width, int& height) {
    constexpr int g = TextureAtlas::kGutter;
    double area = 0.0;
    int widest = 0;
    for (const Packed& p : packed) {
        // A cell is the image and both gutters, rounded up to the grid: an image 100 wide needs
        // 164 and takes 192.
        const int w = alignUp(p.image.width + 2 * g);
        area += double(w) * double(alignUp(p.image.height + 2 * g));
        widest = std::max(widest, w);
    }
    // At least as wide as the widest cell, so that each cell fits on a shelf of its own. Three
    // images of 100x100 have cells of 192x192 and a total area of 110592, whose root rounds up to
    // 333 and aligns to 352: two cells (384) do not fit side by side, so the atlas becomes 192
    // wide and 576 high.
    const int shelfWidth = std::max(widest, alignUp(int(std::ceil(std::sqrt(area)))));
    std::vector<std::size_t> order(packed.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts indices and not the images, so packed keeps the order of the entries. Being stable, it
    // gives images of equal height the same places for the same input.
    std::stable_sort(order.begin(), order.end(),
                     [&packed](std::size_t a, std::size_t b) { return packed[a].image.height > packed[b].image.height; });
    int x = 0, y = 0, shelfHeight = 0;
    width = 0;
    for (const std::size_t i : order) {
        Packed& p = packed[i];
        const int w = alignUp(p.image.width + 2 * g);
        const int h = alignUp(p.image.height + 2 * g);
        if (x > 0 && x + w > shelfWidth) {
            y += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        // The place of the content, not of the cell: the gutter lies before it, and compose relies
        // on at least kGutter pixels to the left and above.
        p.x = x + g;
        p.y = y + g;
        x += w;
        shelfHeight = std::max(shelfHeight, h);
        width = std::max(width, x);
    }
    // The last shelf is still open when the loop ends, so its height is added here.
    height = y + shelfHeight;
}

// Copies each image into its cell and fills its gutter by the entry's wraps.
Image compose(const std::vector<Packed>& packed, const std::vector<TextureAtlas::Entry>& entries, int width, int height) {
    constexpr int g = TextureAtlas::kGutter;
    Image atlas;
    atlas.width = width;
    atlas.height = height;
    atlas.format = PixelFormat::RGBA8;
    // Zeroed because the gutters need not reach the end of a cell: the pixels that alignUp added
    // stay transparent.
    atlas.pixels.assign(atlas.byteSize(), 0);
    for (const Packed& p : packed) {
        const TextureAtlas::Entry& entry = entries[p.entry];
        const int w = p.image.width;
        const int h = p.image.height;
        // Runs through the gutter rows above and below as well, each taken whole from the row it
        // wraps to. As the columns are filled for these rows too, the corners wrap on both axes.
        for (int row = -g; row < h + g; ++row) {
            const int sourceRow = wrapIndex(row, h, entry.wrapT);
            const uint8_t* source = p.image.pixels.data() + std::size_t(sourceRow) * std::size_t(w) * 4;
            uint8_t* target = atlas.pixels.data() + (std::size_t(p.y + row) * std::size_t(width) + std::size_t(p.x)) * 4;
            std::memcpy(target, source, std::size_t(w) * 4);
            // Steps outwards from both edges at once. wrapIndex folds any distance back into the
            // image, so one narrower than the gutter is simply repeated or mirrored several times.
            for (int column = 1; column <= g; ++column) {
                std::memcpy(target - column * 4, source + wrapIndex(-column, w, entry.wrapS) * 4, 4);
                std::memcpy(target + (w - 1 + column) * 4, source + wrapIndex(w - 1 + column, w, entry.wrapS) * 4, 4);
            }
        }
    }
    return atlas;
}

// Shared atlases by name and resolved paths.
std::map<std::string, Ref<TextureAtlas>, std::less<>>& sharedAtlases() {
    // Allocated and never deleted, so no atlas is released by static destruction at exit, when
    // what its textures need may be gone already.
    static auto* atlases = new std::map<std::string, Ref<TextureAtlas>, std::less<>>();
    return *atlases;
}

// A missing key gives -1, which equals no TextureWrap value and fails the cell bounds check in
// loadPrebuilt, so an incomplete cell is turned down without a check of its own.
int intAt(const ValueMap& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? -1 : it->second.asInt();
}

}  // namespace

std::string TextureAtlas::prebuiltFileName(std::string_view name) { return std::string(name) + ".atlas.plist"; }

// The counterpart of loadPrebuilt: whole pixels for the rectangles and the enum's numbers for the
// wraps, so renumbering TextureWrap would change what existing files mean.
ValueMap TextureAtlas::describe(const std::string& textureFile) const {
    ValueVector list;
    for (const Cell& cell : cells) {
        const Rect& r = cell.frame->getRectInPixels();
        ValueMap c;
        c["image"] = Value(cell.image);
        c["wrapS"] = Value(int(cell.wrapS));
        c["wrapT"] = Value(int(cell.wrapT));
        c["x"] = Value(int(r.origin.x));
        c["y"] = Value(int(r.origin.y));
        c["width"] = Value(int(r.size.width));
        c["height"] = Value(int(r.size.height));
        c["opaque"] = Value(cell.frame->getOpaqueRect() == Rect(0, 0, r.size.width, r.size.height));
        list.emplace_back(std::move(c));
    }
    ValueMap root;
    root["texture"] = Value(textureFile);
    root["cells"] = Value(std::move(list));
    return root;
}

// Gives null whenever the file cannot stand in for packing: silently when it does not exist or was
// made for other entries, with a warning when it is damaged. Nothing is built until every entry
// has a cell and every cell lies within the texture.
TextureAtlas* TextureAtlas::loadPrebuilt(std::string_view name, const std::vector<Entry>& entries,
                                         const SamplerSettings& sampler) {
    FileUtils& files = FileUtils::getInstance();
    const std::string file = prebuiltFileName(name);
    const std::string fullPath = files.fullPathForFilename(file);
    // The resolved path has to end with the name asked for, since the folder is found by cutting
    // that many characters off its end.
    if (fullPath.empty() || !fullPath.ends_with(file)) return nullptr;
    // The folder the search path found it in: the images must resolve there too, or the
    // atlas would not be the one that packing them gives.
    const std::string base = fullPath.substr(0, fullPath.size() - file.size());
    const FileRead read = files.readFullPath(fullPath, FileUtils::kMaxTextBytes);
    const ValueMap root = read.ok() ? plist::parseMap(read.contents) : ValueMap{};
    const auto texture = root.find("texture");
    const auto cellList = root.find("cells");
    const auto fallBack = [&fullPath](const std::string& why) -> TextureAtlas* {
        androidLog(LogPriority::Warn, "engine", "texture atlas: '" + fullPath + "' " + why + "; packing the images");
        return nullptr;
    };
    if (texture == root.end() || cellList == root.end() || cellList->second.getType() != Value::Type::Vector) {
        return fallBack("is not an atlas file");
    }
    const std::string textureName = texture->second.asString();
    // A plain file name only: the texture has to lie in the same folder as the plist.
    if (!FileUtils::isSafeRelativeName(textureName) || textureName.find('/') != std::string::npos) {
        return fallBack("names no texture beside it");
    }
    std::vector<Rect> rects;
    std::vector<bool> opaque;
    for (const Entry& entry : entries) {
        const ValueMap* found = nullptr;
        for (const Value& value : cellList->second.asValueVector()) {
            if (value.getType() != Value::Type::Map) continue;
            const ValueMap& c = value.asValueMap();
            const auto image = c.find("image");
            // The search goes on after a match, so of several cells for one image the last counts.
            if (image != c.end() && image->second.asString() == entry.image) found = &c;
        }
        // The wraps must agree because the gutters in the texture were filled by them; other wraps
        // would need other gutter pixels.
        if (found == nullptr || intAt(*found, "wrapS") != int(entry.wrapS) || intAt(*found, "wrapT") != int(entry.wrapT) ||
            files.fullPathForFilename(entry.image) != base + entry.image) {
            return nullptr;  // made for other images or wraps: these are packed here
        }
        // rects and opaque get one element per entry, in the order of entries; the frames are made
        // by that shared index further down.
        rects.emplace_back(float(intAt(*found, "x")), float(intAt(*found, "y")), float(intAt(*found, "width")),
                           float(intAt(*found, "height")));
        // Not stated: not known to be opaque.
        const auto stated = found->find("opaque");
        opaque.push_back(stated != found->end() && stated->second.asBool());
    }
    const std::string folder = fullPath.substr(0, fullPath.find_last_of('/') + 1);
    // Loaded through the texture cache, which may pick a compressed file beside the image and
    // which keeps a reference of its own.
    Texture2D* tex = TextureCache::getInstance().addImageAtResolvedPath(folder + textureName);
    if (tex == nullptr) return fallBack("has no readable texture");
    // The check waits until here because it needs the size of the texture. It also catches the -1
    // that intAt gives for a missing number.
    for (const Rect& r : rects) {
        if (r.origin.x < 0 || r.origin.y < 0 || r.size.width <= 0 || r.size.height <= 0 ||
            r.origin.x + r.size.width > float(tex->getPixelsWide()) || r.origin.y + r.size.height > float(tex->getPixelsHigh())) {
            return fallBack("has a cell outside its texture");
        }
    }
    // The sampler lives in the texture, so whoever else gets this texture from the cache draws
    // with it too. It is set after the checks, so a rejected atlas leaves the texture unchanged.
    tex->setSampler(sampler);
    return Factory::make<TextureAtlas>([&](TextureAtlas& atlas) {
        atlas.texture.reset(tex);
        // Tells isUnused to expect one more reference on the texture.
        atlas.textureCached = true;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SpriteFrame* frame = SpriteFrame::create(tex, rects[i]);
            frame->setName(base + entries[i].image, std::string(name));
            if (opaque[i]) frame->setOpaqueRect(Rect(0, 0, rects[i].size.width, rects[i].size.height));
            atlas.cells.push_back({entries[i].image, entries[i].wrapS, entries[i].wrapT, Ref<SpriteFrame>(frame)});
        }
        return true;
    });
}

// Images that cannot be read are skipped, and the atlas is made of the rest; null comes back when
// none is left or the result would be too large. Every call packs again.
TextureAtlas* TextureAtlas::create(std::string_view name, const std::vector<Entry>& entries, const SamplerSettings& sampler) {
    FileUtils& files = FileUtils::getInstance();
    std::vector<Packed> packed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string fullPath = files.fullPathForFilename(entries[i].image);
        if (fullPath.empty()) {
            const char* why = FileUtils::isSafeRelativeName(entries[i].image) ? "' not found" : "' refused";
            androidLog(LogPriority::Warn, "engine", "texture atlas: image '" + entries[i].image + why);
            continue;
        }
        Image image = readImage(fullPath);
        if (image.empty()) continue;
        // The index of the entry is kept because skipped images make positions in packed and
        // entries differ; compose and the cells find their wraps through it.
        packed.push_back({i, fullPath, std::move(image), 0, 0});
    }
    if (packed.empty()) return nullptr;

    int width = 0, height = 0;
    layOut(packed, width, height);
    if (width > Image::getMaxSide() || height > Image::getMaxSide()) {
        androidLog(LogPriority::Warn, "engine",
                   "texture atlas: '" + std::string(name) + "' would be " + std::to_string(width) + "x" +
                       std::to_string(height) + ", larger than a texture may be; not made");
        return nullptr;
    }
    Texture2D* tex = Texture2D::createWithImage(compose(packed, entries, width, height), std::string(name));
    if (tex == nullptr) return nullptr;
    tex->setSampler(sampler);

    // A new context packs the same files again (the same layout: the same sizes).
    struct Source {
        std::vector<Packed> packed;  // paths and places; no pixels
        std::vector<Entry> entries;
        int width, height;
    };
    // Shared because std::function copies its callable: the copies then use one list. It holds
    // resolved paths, so later changes to the search paths do not alter which files are read.
    auto source = std::make_shared<Source>();
    source->entries = entries;
    source->width = width;
    source->height = height;
    // Keeps the width and height with no pixels, so that the reload can compare sizes.
    for (const Packed& p : packed) source->packed.push_back({p.entry, p.fullPath, Image{p.image.width, p.image.height, {}, p.image.format}, p.x, p.y});
    tex->setImageSource([source]() -> Image {
        // Works on a copy, so the decoded pixels go away with it and the source stays light for
        // the next context.
        std::vector<Packed> again = source->packed;
        for (Packed& p : again) {
            Image image = readImage(p.fullPath);
            // An image of another size would no longer fit its cell or the frames already handed
            // out, so the whole reload gives an empty image instead.
            if (image.width != p.image.width || image.height != p.image.height) return {};
            p.image = std::move(image);
        }
        return compose(again, source->entries, source->width, source->height);
    });

    return Factory::make<TextureAtlas>([&](TextureAtlas& atlas) {
        atlas.texture.reset(tex);
        for (const Packed& p : packed) {
            const Entry& entry = entries[p.entry];
            SpriteFrame* frame =
                SpriteFrame::create(tex, Rect(float(p.x), float(p.y), float(p.image.width), float(p.image.height)));
            // Named by the file it came from, as a sprite of the lone image names its texture.
            frame->setName(p.fullPath, std::string(name));
            // The pixels are still in packed at this point, as compose only read them.
            if (isOpaque(p.image)) frame->setOpaqueRect(Rect(0, 0, float(p.image.width), float(p.image.height)));
            atlas.cells.push_back({entry.image, entry.wrapS, entry.wrapT, Ref<SpriteFrame>(frame)});
        }
        return true;
    });
}

TextureAtlas* TextureAtlas::getShared(std::string_view name, const std::vector<Entry>& entries,
                                      const SamplerSettings& sampler) {
    // Keyed by what the images resolve to: another density's folders make another atlas.
    FileUtils& files = FileUtils::getInstance();
    std::string key(name);
    // Each entry adds a line with its path and two digits, such as 10 for Repeat across and Clamp
    // down. The order of the entries counts too, so the same images in another order make another
    // atlas.
    for (const Entry& entry : entries) {
        key += '\n';
        key += files.fullPathForFilename(entry.image);
        key += char('0' + int(entry.wrapS));
        key += char('0' + int(entry.wrapT));
    }
    auto& atlases = sharedAtlases();
    // A stored null is returned as it stands, without another try.
    if (const auto it = atlases.find(key); it != atlases.end()) return it->second.get();
    // A set that cannot be made is remembered too, so that it is logged once.
    TextureAtlas* atlas = loadPrebuilt(name, entries, sampler);
    if (atlas == nullptr) atlas = create(name, entries, sampler);
    atlases.emplace(std::move(key), Ref<TextureAtlas>(atlas));
    return atlas;
}

// Compares with the name given in the entry, not the resolved path; for an image listed twice the
// first cell is returned.
const TextureAtlas::Cell* TextureAtlas::findCell(std::string_view image) const {
    for (const Cell& cell : cells) {
        if (cell.image == image) return &cell;
    }
    return nullptr;
}

// Works by exact counts: a packed atlas with three cells expects four references on its texture
// (its own and one per frame), a prebuilt one five. A further reference held for longer by the
// atlas or its frames would have to be added here, or atlases would never be dropped.
bool TextureAtlas::isUnused() const {
    // The cache's reference, and the atlas's own references to its texture and frames.
    if (getReferenceCount() != 1) return false;
    for (const Cell& cell : cells) {
        if (cell.frame->getReferenceCount() != 1) return false;
    }
    // A prebuilt atlas's texture is the texture cache's too.
    return texture->getReferenceCount() == 1 + cells.size() + (textureCached ? 1 : 0);
}

void TextureAtlas::removeUnused() {
    auto& atlases = sharedAtlases();
    for (auto it = atlases.begin(); it != atlases.end();) {
        // Sets remembered as null stay, so that clearing unused atlases does not bring their
        // warnings back.
        if (it->second && it->second->isUnused()) {
            it = atlases.erase(it);
        } else {
            ++it;
        }
    }
}

// Forgets the failed sets as well, so they are tried again. An atlas still referenced elsewhere
// lives on, but the next getShared makes a new one.
void TextureAtlas::removeAll() { sharedAtlases().clear(); }

// Includes the sets remembered as null.
std::size_t TextureAtlas::sharedCount() { return sharedAtlases().size(); }

}  // namespace engine
