// SpriteFrame: a texture region with its rotation and trim, in pixels and in points.
#include "engine/render/SpriteFrame.h"

#include <cassert>

#include "engine/core/Factory.h"
#include "engine/render/ContentScale.h"

namespace engine {

// Builds frames over a texture region and answers questions about them in pixels, points or
// texture coordinates. create stores everything in pixels, with the size unrotated; the getters
// derive the rest on each call and change nothing. The point getters divide by the content scale
// factor, while getRegionInPixels and texCoordsOf swap width and height for a rotated frame.
// getTexCoords hands the frame's own rectangle and texture size to the static texCoordsOf, which
// works for rectangles without a frame too.
SpriteFrame* SpriteFrame::create(Texture2D* texture, Rect rectInPixels, bool rotated,
                                 Vec2 offsetInPixels, Size originalSizeInPixels) {
    assert(texture != nullptr);
    if (texture == nullptr) {
        return nullptr;
    }
    return Factory::make<SpriteFrame>([&](SpriteFrame& frame) {
        frame.texture = Ref<Texture2D>(texture);
        frame.rectInPixels = rectInPixels;
        frame.rotated = rotated;
        frame.offsetInPixels = offsetInPixels;
        // Only a size with both sides zero counts as untrimmed; one with a single zero side is
        // stored as given.
        const bool untrimmed = originalSizeInPixels.width == 0.0f && originalSizeInPixels.height == 0.0f;
        frame.originalSizeInPixels = untrimmed ? rectInPixels.size : originalSizeInPixels;
        return true;
    });
}

// The size stays unrotated here, as it describes the image on screen; getRegionInPixels gives the
// swapped one.
Rect SpriteFrame::getRect() const {
    const float scale = getContentScaleFactor();
    return {rectInPixels.origin / scale,
            Size(rectInPixels.size.width / scale, rectInPixels.size.height / scale)};
}

Vec2 SpriteFrame::getOffset() const { return offsetInPixels / getContentScaleFactor(); }

Size SpriteFrame::getOriginalSize() const {
    const float scale = getContentScaleFactor();
    return {originalSizeInPixels.width / scale, originalSizeInPixels.height / scale};
}

Rect SpriteFrame::getRegionInPixels() const {
    if (!rotated) {
        return rectInPixels;
    }
    return {rectInPixels.origin, Size(rectInPixels.size.height, rectInPixels.size.width)};
}

std::array<Vec2, 4> SpriteFrame::getTexCoords() const {
    return texCoordsOf(rectInPixels, rotated, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
}

std::array<Vec2, 4> SpriteFrame::texCoordsOf(const Rect& rect, bool rotated, float texWidth, float texHeight) {
    // Example: origin (10,20), size 30 x 50, rotated, in a 100 x 100 texture. The region is 50
    // wide and 30 high, so left 0.1, right 0.6, top 0.2, bottom 0.5, and the image's top-left
    // corner comes out as (0.6,0.2).
    const Rect region = rotated ? Rect(rect.origin, Size(rect.size.height, rect.size.width)) : rect;
    const float left = region.getMinX() / texWidth;
    const float right = region.getMaxX() / texWidth;
    const float top = region.getMinY() / texHeight;
    const float bottom = region.getMaxY() / texHeight;
    if (!rotated) {
        return {Vec2(left, top), Vec2(left, bottom), Vec2(right, top), Vec2(right, bottom)};
    }
    // Turned 90° clockwise in the texture: the image's top edge runs down the region's
    // right edge, its left edge along the region's top edge (right to left).
    return {Vec2(right, top), Vec2(left, top), Vec2(right, bottom), Vec2(left, bottom)};
}

}  // namespace engine
