// TextureAtlas: several image files packed at run time into one mipmapped texture, so
// that sprites of all of them draw in one batch. Each image gets a cell with a gutter
// around it, filled as the image's wrap would sample beyond its edge on that axis (Repeat:
// the opposite edge; MirroredRepeat and Clamp: the image mirrored, whose first ring is
// the edge texels and whose mipmaps keep the edge of each level). Cells and the gutter
// sit on a grid of kAlignment pixels, so that the mipmap levels down to kAlignment times
// smaller keep every cell apart: filtering at those levels never reads a neighbour.
// Images are found through FileUtils's search paths (each density folder's copy); one
// that is missing or broken is logged once by name and left out. An atlas is shared by
// everyone who asks for the same images at the same resolved paths; the texture cache
// drops it with its textures. The texture gives up its CPU copy once uploaded and packs
// the files again when a new context needs it. The build may pack an atlas ahead (and
// compress it): a file "<name>.atlas.plist" found through the search paths, beside the
// images it was made from, that lists these images with these wraps, stands in for
// packing them, and its texture is read like any image (compressed where the GL can).
// A cell whose image is wholly opaque has the whole frame as its opaque rectangle
// (SpriteFrame::getOpaqueRect; the prebuilt file says so per cell): what it hides and
// what filtering reads beyond its edge (the gutter) are opaque.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Value.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureAtlas : public RefCounted {
public:
    // Gutter width and cell alignment in texture pixels.
    static constexpr int kGutter = 32;
    static constexpr int kAlignment = 32;

    // An image to pack and how sprites of it wrap beyond its edges.
    struct Entry {
        std::string image;  // relative name, resolved through the search paths
        TextureWrap wrapS = TextureWrap::Clamp;
        TextureWrap wrapT = TextureWrap::Clamp;
    };

    // A packed image: its frame in the atlas texture (named by the image's resolved full
    // path, with the atlas's name as its sheet) and its wraps.
    struct Cell {
        std::string image;
        TextureWrap wrapS = TextureWrap::Clamp;
        TextureWrap wrapT = TextureWrap::Clamp;
        Ref<SpriteFrame> frame;
    };

    // The shared atlas of these images (not autoreleased: the cache keeps it until the
    // texture cache drops unused textures); null when none of them can be read. `name`
    // names the texture in memory reports and the log.
    static TextureAtlas* getShared(std::string_view name, const std::vector<Entry>& entries,
                                   const SamplerSettings& sampler = SamplerSettings::trilinear());
    // Drops the shared atlases nothing else uses (frames, texture), or all of them.
    static void removeUnused();
    static void removeAll();
    static std::size_t sharedCount();

    Texture2D* getTexture() const { return texture.get(); }
    // The cell of `image` (as named in the entry); null when it was left out.
    const Cell* findCell(std::string_view image) const;
    const std::vector<Cell>& getCells() const { return cells; }

    // For tests and tools: packs the images without sharing (never the prebuilt atlas);
    // null as getShared.
    static TextureAtlas* create(std::string_view name, const std::vector<Entry>& entries,
                                const SamplerSettings& sampler = SamplerSettings::trilinear());
    // The prebuilt atlas file's name for the atlas `name`, and its contents for this
    // atlas with its texture in `textureFile` beside it (for the build's packer).
    static std::string prebuiltFileName(std::string_view name);
    ValueMap describe(const std::string& textureFile) const;

private:
    friend class Factory;
    TextureAtlas() = default;
    bool isUnused() const;
    static TextureAtlas* loadPrebuilt(std::string_view name, const std::vector<Entry>& entries,
                                      const SamplerSettings& sampler);

    Ref<Texture2D> texture;
    bool textureCached = false;  // from the texture cache (a prebuilt atlas)
    std::vector<Cell> cells;
};

}  // namespace engine
