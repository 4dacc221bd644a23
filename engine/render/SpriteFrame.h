// SpriteFrame: a rectangle of a texture that a sprite shows, as sprite sheets describe it:
// the rectangle in the texture (in pixels), whether it is stored rotated 90° clockwise in
// the sheet, and the trim (the original size and where the stored rectangle sits in it).
// It does not draw; Sprite turns a frame into a quad.
//
// Conventions (texture pixels, x to the right, y down from the top row of the image,
// which is the first row of Image::pixels):
// - rectInPixels.origin is the top-left corner of the region the frame occupies in the
//   texture; rectInPixels.size is the unrotated frame size, the size of the image as it
//   should appear (w, h).
// - Not rotated: the region is (x, y, w, h), drawn as it is.
// - Rotated: the image is stored turned 90° clockwise, so the region is (x, y, h, w):
//   h pixels wide and w high. The image's top-left corner lies at the region's top-right
//   corner (x + h, y), its bottom-left at (x, y), its top-right at (x + h, y + w) and its
//   bottom-right at (x, y + w). getTexCoords() gives exactly these corners, normalised.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/render/FrameCoverage.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public RefCounted {
public:
    // All rectangles and sizes in texture pixels. `offset` is the displacement of the
    // trimmed rectangle's centre from the original's centre (y up), as sheets store it.
    // An original size of zero means "untrimmed": the rectangle's size. Null when
    // `texture` is null.
    static SpriteFrame* create(Texture2D* texture, Rect rectInPixels, bool rotated = false,
                               Vec2 offsetInPixels = {}, Size originalSizeInPixels = {});

    Texture2D* getTexture() const { return texture.get(); }
    // Origin of the region in the texture and the unrotated frame size (see above).
    const Rect& getRectInPixels() const { return rectInPixels; }
    // The region the frame occupies in the texture: rectInPixels with width and height
    // swapped when rotated.
    Rect getRegionInPixels() const;
    // Texture coordinates (u to the right, v = 0 at the top row) of the image's corners in
    // the order of a QuadCommand: top-left, bottom-left, top-right, bottom-right.
    std::array<Vec2, 4> getTexCoords() const;
    // The same rule for any rectangle: `rect` as rectInPixels above (origin of the region,
    // unrotated size) in the units of `textureWidth` and `textureHeight`.
    static std::array<Vec2, 4> texCoordsOf(const Rect& rect, bool rotated, float textureWidth, float textureHeight);
    bool isRotated() const { return rotated; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels; }
    // The same in points (divided by the content scale factor).
    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;

    // Name under which the cache knows it and the sheet it came from ("" for none).
    const std::string& getName() const { return name; }
    const std::string& getSheetFile() const { return sheetFile; }
    void setName(std::string n, std::string sheet) { name = std::move(n); sheetFile = std::move(sheet); }

    // Where the frame's image shows (FrameCoverage); empty: not known, the whole frame.
    const std::vector<CoverageBand>& getCoverage() const { return coverage; }
    void setCoverage(std::vector<CoverageBand> bands) { coverage = std::move(bands); }
    // A rectangle of the frame whose texels are all opaque (pixels from its top-left, as
    // rectInPixels' size; unrotated frames only), so that a sprite drawn over others can
    // tell the renderer what it hides; the whole frame for an opaque atlas cell. Empty:
    // none known.
    const Rect& getOpaqueRect() const { return opaqueRect; }
    void setOpaqueRect(const Rect& rect) { opaqueRect = rect; }

private:
    friend class Factory;
    SpriteFrame() = default;
    Ref<Texture2D> texture;
    Rect rectInPixels;
    bool rotated = false;
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
    std::string name;
    std::string sheetFile;
    std::vector<CoverageBand> coverage;
    Rect opaqueRect;
};

}  // namespace engine
