// SpriteFrame: a rectangle of a texture that a sprite shows, as sprite sheets describe it:
// the rectangle in the texture (in pixels), whether it is stored rotated 90° clockwise in
// the sheet, and the trim (the original size and where the stored rectangle sits in it).
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public RefCounted {
public:
    // All rectangles and sizes in texture pixels. `offset` is the displacement of the
    // trimmed rectangle's centre from the original's centre (y up), as sheets store it.
    static SpriteFrame* create(Texture2D* texture, Rect rectInPixels, bool rotated = false,
                               Vec2 offsetInPixels = {}, Size originalSizeInPixels = {});

    Texture2D* getTexture() const { return texture.get(); }
    // Rectangle in the texture as stored (its width and height are those of the image
    // before rotation is undone).
    const Rect& getRectInPixels() const { return rectInPixels; }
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

private:
    SpriteFrame() = default;
    Ref<Texture2D> texture;
    Rect rectInPixels;
    bool rotated = false;
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
    std::string name;
    std::string sheetFile;
};

}  // namespace engine
