// TiledSprite: a sprite whose texture rectangle may be larger than its image, wrapping
// on each axis as a sampler would wrap a lone texture (Repeat, MirroredRepeat, Clamp),
// while the image is one cell of a shared texture (a TextureAtlas frame). It draws one
// quad per image cell the rectangle covers (cut at the rectangle's edges, turned over
// where mirrored, stretched edge texels where clamped), and only the cells that can show
// in the current camera pass, so a block far larger than the view costs what is on
// screen. Every quad keeps its texture coordinates inside the cell: all tiled sprites of
// one atlas share one draw state. The cell's gutter supplies what filtering reads beyond
// its edge, as the wrap of the lone texture would. Like Sprite, a rectangle that stays
// inside the image on an axis samples its edge from that gutter; an atlas entry declared
// Clamp on that axis gives the lone texture's clamped edge.
// Colour and opacity tint it (cascading as for any node); the quads are transformed
// again only when the transform, the visible cells or the rectangle changed, and a warm
// sprite allocates nothing per frame. Rotated or trimmed frames are not supported.
#pragma once

#include <limits>
#include <string_view>
#include <vector>

#include "engine/render/TextureAtlas.h"
#include "engine/scene/Sprite.h"

namespace engine {

class TiledSprite : public Sprite {
public:
    // Shows `frame` (untrimmed, not rotated) with these wraps; autoreleased, null
    // without a frame or texture.
    static TiledSprite* createWithSpriteFrame(SpriteFrame* frame, TextureWrap wrapS, TextureWrap wrapT);
    // The atlas cell's frame and wraps.
    static TiledSprite* createWithCell(const TextureAtlas::Cell& cell);

    bool initWithSpriteFrame(SpriteFrame* frame, TextureWrap wrapS, TextureWrap wrapT);

    // The rectangle in the image's own points (origin its top-left, y down); beyond the
    // image it wraps. Sets the content size to the rectangle's size.
    void setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize) override;
    using Sprite::setTextureRect;
    // Shows another frame; the rectangle becomes the whole image.
    void setSpriteFrame(SpriteFrame* frame) override;
    // A texture of its own: the whole texture is the image.
    void setTexture(Texture2D* texture) override;

    void setWrap(TextureWrap s, TextureWrap t);
    TextureWrap getWrapS() const { return wrapS; }
    TextureWrap getWrapT() const { return wrapT; }

    // While the sprite is drawn at full opacity, only the cells that meet `shown` (the
    // image's own points, as the rectangle) are drawn: opaque sprites over it hide the
    // rest. Drawn translucent it shows what lies under them, so then every cell is drawn.
    void setShownWhenOpaque(const Rect& shown);
    void clearShownWhenOpaque();

    // Quads in the last draw (cells on view); for tests and the stats.
    std::size_t getDrawnQuadCount() const { return quadCount; }

    void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags) override;

    std::string_view getTypeName() const override { return "TiledSprite"; }
    // Sprite's fields and "wrap": [s, t].
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

    // One piece of the rectangle along an axis: node-space ends (low < high) and the
    // texture coordinates there (0..1 of the whole texture).
    struct Span {
        float low = 0.0f, high = 0.0f;
        float texLow = 0.0f, texHigh = 0.0f;
    };
    // Along one axis: the rectangle [start, end) of an image `size` long wrapped by
    // `wrap`, the image lying at `cellOrigin` in a texture `textureSize` long (all in
    // points). Image coordinate s lands at node coordinate base + direction × (s − start)
    // (direction ±1). Only the cells meeting node range [visibleLow, visibleHigh] are
    // given, at most `maxSpans`. Appends to `out`; returns the first cell's index (the
    // region −1, 0, 1 for Clamp), which with the count identifies the pieces.
    struct Axis {
        double start = 0.0, end = 0.0;
        double size = 0.0;
        TextureWrap wrap = TextureWrap::Clamp;
        double cellOrigin = 0.0;
        double textureSize = 1.0;
        double base = 0.0;
        double direction = 1.0;
        // Image coordinates outside [shownLow, shownHigh] are hidden: cells wholly there
        // are left out.
        double shownLow = -std::numeric_limits<double>::infinity();
        double shownHigh = std::numeric_limits<double>::infinity();
    };
    static long long spansOf(const Axis& axis, double visibleLow, double visibleHigh, std::size_t maxSpans,
                             std::vector<Span>& out);

    // Cells per axis drawn at most (a rectangle the size of a world drawn through a
    // camera that cannot be culled against).
    static constexpr std::size_t kMaxSpansPerAxis = 4096;

protected:
    friend class Factory;
    TiledSprite() = default;

private:
    Axis axisX() const;
    Axis axisY() const;
    // The node-space rectangle the pass can show, false when everything might; `nothing`
    // when `quad` (node space) is wholly off view, unless `wholeView` asks for the
    // rectangle all the same.
    static bool visibleRect(const glm::mat4& viewProjection, const glm::mat4& transform, const Rect& quad,
                            bool wholeView, Rect& out, bool& nothing);

    // The steps of draw(). The node-space range this pass can show (infinite on an axis
    // that cannot be culled); false when none of the rectangle shows.
    struct ViewRange {
        double lowX, highX, lowY, highY;
    };
    bool viewRange(const glm::mat4& viewProjection, const glm::mat4& transform, bool wholeView, ViewRange& out) const;
    // Room for the quads and spans of a view full of cells.
    void reserveForView(const ViewRange& view, const Axis& x, const Axis& y);
    // The pieces along each axis that the view meets; true when the cells changed.
    bool cutSpans(const ViewRange& view, const Axis& x, const Axis& y);
    // Corners of every cell's quad in world space, texture coordinates in the cell.
    void placeQuads(const glm::mat4& transform);
    // Queues the first `count` quads, painting their vertices first when `recolour` is given.
    void submitQuads(Renderer& renderer, std::size_t count, const VertexColour* recolour);

    TextureWrap wrapS = TextureWrap::Clamp;
    TextureWrap wrapT = TextureWrap::Clamp;
    bool hasShownWhenOpaque = false;
    Rect shownWhenOpaque;

    long long firstX = 0, firstY = 0;  // identify the spans: first cell and count
    std::size_t countX = 0, countY = 0;
    bool spansValid = false;
    // The pieces of the last draw along each axis, kept only so that their storage is
    // reused: a warm sprite allocates nothing.
    std::vector<Span> spansX, spansY;

    std::vector<QuadCommand> quads;  // as last drawn, world space
    std::size_t quadCount = 0;
    glm::mat4 quadsTransform{1.0f};
    bool quadsValid = false;
    uint32_t quadsColour = 0;
};

}  // namespace engine
