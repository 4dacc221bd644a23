// TiledSprite: the rectangle cut into image cells, culled to the view, one quad a cell.
#include "engine/scene/TiledSprite.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Factory.h"
#include "engine/scene/JsonString.h"

namespace engine {

namespace {

// Clamp leaves the switch and shares the final return, so a value outside the enumerators also
// reads as "clamp". describe() uses the result for both axes.
const char* wrapName(TextureWrap wrap) {
    switch (wrap) {
    case TextureWrap::Repeat: return "repeat";
    case TextureWrap::MirroredRepeat: return "mirroredRepeat";
    case TextureWrap::Clamp: break;
    }
    return "clamp";
}

}  // namespace

TiledSprite* TiledSprite::createWithSpriteFrame(SpriteFrame* frame, TextureWrap s, TextureWrap t) {
    return Factory::make<TiledSprite>([&](TiledSprite& sprite) { return sprite.initWithSpriteFrame(frame, s, t); });
}

TiledSprite* TiledSprite::createWithCell(const TextureAtlas::Cell& cell) {
    return createWithSpriteFrame(cell.frame.get(), cell.wrapS, cell.wrapT);
}

// A null frame passes the assert and is left for Sprite's init to judge. The wraps are set only
// after that init has succeeded.
bool TiledSprite::initWithSpriteFrame(SpriteFrame* frame, TextureWrap s, TextureWrap t) {
    assert((frame == nullptr || !frame->isRotated()) && "tiled sprites take unrotated frames");
    if (!Sprite::initWithSpriteFrame(frame)) return false;
    setWrap(s, t);
    return true;
}

void TiledSprite::setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize) {
    // The rectangle is the image's own: the frame stays.
    assert(!rotated && "a tiled sprite's rectangle is never stored rotated");
    (void)rotated;
    applyTextureRect(rectInPoints, false, untrimmedSize, Vec2());
}

void TiledSprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) return;
    Sprite::setSpriteFrame(frame);
    const Size size = frame->getRect().size;
    // The frame's own rectangle says where the cell lies in the atlas, but this class keeps its
    // rectangle in the image's points, so the origin is reset to 0. A 64 by 64 cell at (128, 0)
    // gives the rectangle (0, 0, 64, 64), and axisX() and axisY() add the 128 and 0 back as
    // cellOrigin.
    applyTextureRect(Rect(0.0f, 0.0f, size.width, size.height), false, size, Vec2());
}

void TiledSprite::setTexture(Texture2D* tex) {
    // Asking for the texture the frame already uses changes nothing, so the sprite goes on showing
    // its cell rather than the whole atlas.
    if (spriteFrame && tex == spriteFrame->getTexture()) return;
    Sprite::setTexture(tex);
}

void TiledSprite::setWrap(TextureWrap s, TextureWrap t) {
    if (s == wrapS && t == wrapT) return;
    wrapS = s;
    wrapT = t;
    // A new wrap can leave the first cell and the cell count as they were, so cutSpans() could not
    // notice it. The flag makes the next draw() drop spansValid, which forces the quads to be
    // placed again.
    quadDirty = true;
}

void TiledSprite::setShownWhenOpaque(const Rect& shown) {
    hasShownWhenOpaque = true;
    shownWhenOpaque = shown;
    spansValid = false;
}

void TiledSprite::clearShownWhenOpaque() {
    hasShownWhenOpaque = false;
    spansValid = false;
}

// Needs a texture, which draw() checks beforehand. Unflipped, the rectangle's start lands at the
// offset and runs right. Flipped, it lands at the content width less the offset and runs left:
// with width 100, offset 0 and start 0, image x 30 lands at node x 70.
TiledSprite::Axis TiledSprite::axisX() const {
    Axis axis;
    axis.start = rect.origin.x;
    axis.end = double(rect.origin.x) + double(rect.size.width);
    axis.wrap = wrapS;
    axis.textureSize = texture->getContentSize().width;
    if (spriteFrame) {
        const Rect cell = spriteFrame->getRect();
        axis.size = cell.size.width;
        axis.cellOrigin = cell.origin.x;
    } else {
        axis.size = axis.textureSize;
    }
    axis.base = flippedX ? double(contentSize.width) - offsetPosition.x : double(offsetPosition.x);
    axis.direction = flippedX ? -1.0 : 1.0;
    return axis;
}

TiledSprite::Axis TiledSprite::axisY() const {
    // The image's y runs down, the node's up: the rectangle's top is at the quad's top.
    Axis axis;
    axis.start = rect.origin.y;
    axis.end = double(rect.origin.y) + double(rect.size.height);
    axis.wrap = wrapT;
    axis.textureSize = texture->getContentSize().height;
    if (spriteFrame) {
        const Rect cell = spriteFrame->getRect();
        axis.size = cell.size.height;
        axis.cellOrigin = cell.origin.y;
    } else {
        axis.size = axis.textureSize;
    }
    // The base is where the rectangle's top edge lands. With offset 0 and both heights 50 it is 50
    // unflipped, so an image point 20 below the top lands at 30. Flipped, the base is 0 and the
    // direction +1, so the same point lands at 20.
    axis.base = flippedY ? double(contentSize.height) - offsetPosition.y - rect.size.height
                         : double(offsetPosition.y) + rect.size.height;
    axis.direction = flippedY ? 1.0 : -1.0;
    return axis;
}

long long TiledSprite::spansOf(const Axis& axis, double visibleLow, double visibleHigh, std::size_t maxSpans,
                               std::vector<Span>& out) {
    // The comparisons are negated so that NaN is refused too. This also guards the later divisions
    // by size and textureSize.
    if (!(axis.size > 0.0) || !(axis.end > axis.start) || !(axis.textureSize > 0.0) || maxSpans == 0) return 0;
    // The visible node range in image coordinates, within the rectangle.
    const double s0 = axis.start + (visibleLow - axis.base) / axis.direction;
    const double s1 = axis.start + (visibleHigh - axis.base) / axis.direction;
    // A direction of -1 reverses the two ends, hence the min and max. An infinite view range
    // simply falls back to the rectangle's own ends.
    const double low = std::max({std::min(s0, s1), axis.start, axis.shownLow});
    const double high = std::min({std::max(s0, s1), axis.end, axis.shownHigh});
    if (!(high > low)) return 0;

    // Turns one piece from image to node coordinates and its texture ends to fractions of the
    // whole texture. Both pairs are swapped together, which keeps low below high and lets the
    // texture run backwards. With base 100, direction -1, start 0 and a 64-point cell at 128 of
    // 256, the piece 0 to 64 becomes node 36 to 100 with texture 0.75 to 0.5.
    const auto emit = [&axis, &out](double a, double b, double texA, double texB) {
        double nodeA = axis.base + axis.direction * (a - axis.start);
        double nodeB = axis.base + axis.direction * (b - axis.start);
        texA = (axis.cellOrigin + texA) / axis.textureSize;
        texB = (axis.cellOrigin + texB) / axis.textureSize;
        if (nodeA > nodeB) {
            std::swap(nodeA, nodeB);
            std::swap(texA, texB);
        }
        out.push_back({float(nodeA), float(nodeB), float(texA), float(texB)});
    };

    if (axis.wrap == TextureWrap::Clamp) {
        // Before the image its first texel stretches, after it its last; the cell's
        // gutter repeats the edge texel for filtering.
        const double size = axis.size;
        // The rectangle is split into the parts before, on and after the image. For -10 to 100
        // over a size of 64 these are -10 to 0, 0 to 64 and 64 to 100. A part the rectangle does
        // not reach comes out with its end at or before its start and is skipped below.
        const double ends[3][2] = {{axis.start, std::min(axis.end, 0.0)},
                                   {std::max(axis.start, 0.0), std::min(axis.end, size)},
                                   {std::max(axis.start, size), axis.end}};
        const double edge[3] = {0.0, 0.0, size};
        // Starts above the highest region index, 1, so that the min below keeps the index of the
        // first region emitted.
        long long first = 2;
        // The limit counts what `out` already holds, so cutSpans() clears the vectors before each
        // call.
        for (int region = 0; region < 3 && out.size() < maxSpans; ++region) {
            const double a = ends[region][0];
            const double b = ends[region][1];
            if (!(b > a) || !(a < high) || !(b > low)) continue;
            first = std::min<long long>(first, region - 1);
            if (region == 1) {
                emit(a, b, a, b);
            } else {
                emit(a, b, edge[region], edge[region]);
            }
        }
        return first;
    }

    const double size = axis.size;
    // The floor puts coordinates before the image in negative cells: -10 over a size of 64 is in
    // cell -1.
    const double firstCell = std::floor(low / size);
    // The ceiling less one leaves out a cell that is only touched at its start: with size 64, a
    // high of 128 ends in cell 1, and a high of 200 in cell 3. The max covers a division that
    // rounds so that the last cell would fall before the first.
    const double lastCell = std::max(firstCell, std::ceil(high / size) - 1.0);
    const auto first = static_cast<long long>(firstCell);
    // The count is capped while still a double, so a huge rectangle cannot overflow the
    // conversion.
    const auto cells = static_cast<std::size_t>(std::min(lastCell - firstCell + 1.0, double(maxSpans)));
    for (std::size_t i = 0; i < cells; ++i) {
        const double k = firstCell + double(i);
        // A cell is cut at the rectangle's ends but not at the view's. The first index and the
        // count therefore identify the pieces completely, and scrolling within the same cells
        // leaves the quads valid. Cutting at the view here would break the test in cutSpans().
        const double a = std::max(axis.start, k * size);
        const double b = std::min(axis.end, (k + 1.0) * size);
        if (!(b > a)) continue;
        double texA = a - k * size;
        double texB = b - k * size;
        // Odd cells of a mirrored axis show the image turned over.
        if (axis.wrap == TextureWrap::MirroredRepeat && std::fmod(std::fabs(k), 2.0) == 1.0) {
            // With a rectangle 0 to 100 and size 64, cell 1 covers 64 to 100, so its texture ends
            // 0 and 36 become 64 and 28. It starts on the texel where cell 0 ended. The absolute
            // value in the test is needed because fmod gives -1 for cell -1.
            texA = size - texA;
            texB = size - texB;
        }
        emit(a, b, texA, texB);
    }
    return first;
}

bool TiledSprite::visibleRect(const glm::mat4& viewProjection, const glm::mat4& transform, const Rect& quad,
                              bool wholeView, Rect& out, bool& nothing) {
    nothing = false;
    // The clip-space map of the node's plane (z = 0): columns x, y and the translation of
    // viewProjection × transform, rows x, y and w.
    glm::mat4 m(0.0f);
    for (const int column : {0, 1, 3}) {
        for (const int row : {0, 1, 3}) {
            m[column][row] = viewProjection[0][row] * transform[column][0] + viewProjection[1][row] * transform[column][1] +
                             viewProjection[2][row] * transform[column][2] + viewProjection[3][row] * transform[column][3];
        }
    }
    // Only an affine map of the node's plane can be inverted to a rectangle.
    if (m[0][3] != 0.0f || m[1][3] != 0.0f || !(m[3][3] > 0.0f)) return false;
    // Most of a long track is off view: the whole quad beyond one side ends it early.
    {
        const float w = m[3][3];
        // One bit for each side of the view, and a bit survives only if all four corners are
        // beyond that side. A quad with some corners past the left and the others past the top
        // keeps no bit and goes on to the full computation.
        unsigned beyond = 15u;
        for (const float x : {quad.getMinX(), quad.getMaxX()}) {
            for (const float y : {quad.getMinY(), quad.getMaxY()}) {
                const float X = m[0][0] * x + m[1][0] * y + m[3][0];
                const float Y = m[0][1] * x + m[1][1] * y + m[3][1];
                beyond &= (X <= -w ? 1u : 0u) | (X >= w ? 2u : 0u) | (Y <= -w ? 4u : 0u) | (Y >= w ? 8u : 0u);
            }
        }
        if (beyond != 0 && !wholeView) {
            nothing = true;
            return true;
        }
    }
    const double a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
    const double tx = m[3][0], ty = m[3][1], w = m[3][3];
    const double det = a * d - b * c;
    // Returning false means the view cannot be worked out, and viewRange() then treats everything
    // as possibly visible.
    if (!std::isfinite(det)) return false;
    if (det == 0.0) {
        nothing = true;  // the node is seen edge on
        return true;
    }
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    // The view's edges are at plus and minus w because X and Y have not been divided by w, which
    // is the same over the whole plane after the affine test above.
    for (const double X : {-w, w}) {
        for (const double Y : {-w, w}) {
            // Solves X = a x + c y + tx and Y = b x + d y + ty for the node point. With a = d =
            // 0.01, b = c = 0, tx = -1 and w = 1, the X edges -1 and 1 give x = 0 and 200. Under
            // rotation the box around the four points is larger than the view, which can add cells
            // but not lose them.
            const double x = (d * (X - tx) - c * (Y - ty)) / det;
            const double y = (a * (Y - ty) - b * (X - tx)) / det;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // One infinite or NaN bound makes the sum non-finite, so a single test covers all four.
    if (!std::isfinite(minX + maxX + minY + maxY)) return false;
    // A little more than the view: rounding must not drop a cell at its edge.
    const double padX = (maxX - minX) * 1.0e-4 + 1.0e-3;
    const double padY = (maxY - minY) * 1.0e-4 + 1.0e-3;
    out = Rect(float(minX - padX), float(minY - padY), float(maxX - minX + 2.0 * padX), float(maxY - minY + 2.0 * padY));
    return true;
}

// The steps of draw(), inline: the engine is a shared library, where a call to an
// ordinary member is never inlined, and draw() runs for every tiled sprite in every pass.
inline bool TiledSprite::viewRange(const glm::mat4& viewProjection, const glm::mat4& m, bool wholeView,
                                   ViewRange& out) const {
    // The quad the whole rectangle covers in node space (as Sprite places it).
    const float quadX = flippedX ? contentSize.width - offsetPosition.x - rect.size.width : offsetPosition.x;
    const float quadY = flippedY ? contentSize.height - offsetPosition.y - rect.size.height : offsetPosition.y;
    const Rect covered(quadX, quadY, rect.size.width, rect.size.height);
    Rect onView;
    bool nothing = false;
    if (!visibleRect(viewProjection, m, covered, wholeView, onView, nothing)) {
        // No culling is possible here, so the range is left open. spansOf() still confines it to
        // the rectangle and to kMaxSpansPerAxis cells.
        constexpr double inf = std::numeric_limits<double>::infinity();
        out = ViewRange{-inf, inf, -inf, inf};
        return true;
    }
    if (nothing) return false;
    out = ViewRange{onView.getMinX(), onView.getMaxX(), onView.getMinY(), onView.getMaxY()};
    return true;
}

inline void TiledSprite::reserveForView(const ViewRange& view, const Axis& x, const Axis& y) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Testing the x range is enough, as viewRange() makes both axes infinite together. Without a
    // finite view there is no sensible size to reserve.
    if (!(view.lowX > -inf && view.highX < inf && x.size > 0.0 && y.size > 0.0)) return;
    const auto across = [](double extent, double cell, double length) {
        // The extra two allow for partly shown cells at both ends, and the shorter of view and
        // rectangle decides. A view of 200 over cells of 64 gives 4 + 2 = 6, but a rectangle 100
        // long gives 2 + 2 = 4, so 4 is used.
        return std::min(std::ceil(extent / cell) + 2.0, std::ceil(length / cell) + 2.0);
    };
    const auto capped = [](double n) { return static_cast<std::size_t>(std::clamp(n, 1.0, double(kMaxSpansPerAxis))); };
    const double cellsX = across(view.highX - view.lowX, x.size, x.end - x.start);
    const double cellsY = across(view.highY - view.lowY, y.size, y.end - y.start);
    // The capacity is at least 1 afterwards, which is how draw() knows that its first measurement
    // is done. The product is capped like a single axis, so a larger grid still grows the vector
    // in draw().
    quads.reserve(capped(cellsX * cellsY));
    spansX.reserve(capped(cellsX));
    spansY.reserve(capped(cellsY));
}

inline bool TiledSprite::cutSpans(const ViewRange& view, const Axis& x, const Axis& y) {
    spansX.clear();
    spansY.clear();
    const long long newFirstX = spansOf(x, view.lowX, view.highX, kMaxSpansPerAxis, spansX);
    const long long newFirstY = spansOf(y, view.lowY, view.highY, kMaxSpansPerAxis, spansY);
    // Scrolling from cells 3 to 6 to cells 4 to 7 keeps the count at 4 and changes only the first
    // index, so both have to be compared.
    const bool cellsChanged = !spansValid || newFirstX != firstX || newFirstY != firstY || spansX.size() != countX ||
                              spansY.size() != countY;
    firstX = newFirstX;
    firstY = newFirstY;
    countX = spansX.size();
    countY = spansY.size();
    spansValid = true;
    return cellsChanged;
}

inline void TiledSprite::placeQuads(const glm::mat4& m) {
    // Corners shared by neighbouring cells come out of the same sums: no cracks.
    std::size_t q = 0;
    for (const Span& down : spansY) {
        for (const Span& across : spansX) {
            // Quads are filled row by row, and draw() has already made room for one per pair of
            // spans.
            Vertex* out = quads[q++].vertices;
            // The corners go top left, bottom left, top right, bottom right in node space. The
            // texture arrays below follow the same order, so any flip or mirroring is already
            // contained in the spans' texture ends.
            const float px[4] = {across.low, across.low, across.high, across.high};
            const float py[4] = {down.high, down.low, down.high, down.low};
            const float pu[4] = {across.texLow, across.texLow, across.texHigh, across.texHigh};
            const float pv[4] = {down.texHigh, down.texLow, down.texHigh, down.texLow};
            for (int i = 0; i < 4; ++i) {
                out[i].x = m[0][0] * px[i] + m[1][0] * py[i] + m[3][0];
                out[i].y = m[0][1] * px[i] + m[1][1] * py[i] + m[3][1];
                out[i].z = m[0][2] * px[i] + m[1][2] * py[i] + m[3][2];
                out[i].u = pu[i];
                out[i].v = pv[i];
            }
        }
    }
    quadsTransform = m;
}

inline void TiledSprite::submitQuads(Renderer& renderer, std::size_t count, const VertexColour* recolour) {
    uint64_t programHandle = program;
    const std::vector<UniformValue>* programUniforms = uniforms.empty() ? nullptr : &uniforms;
    uint64_t programUniformsHash = uniformsHash;
    // A program state replaces the sprite's own program, uniforms and hash together, so that the
    // three stay consistent.
    if (programState) {
        programHandle = programState->getProgram()->getHandle(renderer.getBackend());
        const std::vector<UniformValue>& stateUniforms = programState->getUniforms();
        programUniforms = stateUniforms.empty() ? nullptr : &stateUniforms;
        programUniformsHash = programState->getUniformsHash();
    }
    for (std::size_t q = 0; q < count; ++q) {
        QuadCommand& quad = quads[q];
        // The draw state is written on every draw, even when the vertices are reused, so a change
        // of blend or program takes effect without placing the quads again.
        quad.texture = texture.get();
        quad.program = programHandle;
        quad.uniforms = programUniforms;
        quad.uniformsHash = programUniformsHash;
        quad.blend = blendFunc;
        // Every texture coordinate lies inside the cell.
        quad.clampS = true;
        quad.clampT = true;
        if (recolour != nullptr) {
            for (Vertex& v : quad.vertices) {
                v.r = recolour->r;
                v.g = recolour->g;
                v.b = recolour->b;
                v.a = recolour->a;
            }
        }
        renderer.addQuad(quad);
    }
}

void TiledSprite::draw(Renderer& renderer, const glm::mat4& m, uint32_t flags) {
    // Reset before the early returns, so a sprite off view reports zero quads instead of its
    // previous count.
    quadCount = 0;
    if (!texture) return;
    if (quadDirty) {
        quadDirty = false;
        spansValid = false;
    }
    // The first draw measures the view even off it, and makes room there for a view full
    // of cells (the frame the sprite appears in, usually off view), so that scrolling into
    // view allocates nothing.
    const bool firstDraw = quads.capacity() == 0;
    ViewRange view;
    if (!viewRange(renderer.getCurrentViewProjection(), m, firstDraw, view)) return;
    Axis x = axisX();
    Axis y = axisY();
    if (firstDraw) reserveForView(view, x, y);
    // The hidden part is applied after the reservation, so the room also suffices once the sprite
    // turns translucent and every cell on view is drawn. An opacity change that alters the set of
    // cells shows up in cutSpans() as a different first index or count.
    if (hasShownWhenOpaque && getDisplayedOpacity() == 255) {
        x.shownLow = shownWhenOpaque.getMinX();
        x.shownHigh = shownWhenOpaque.getMaxX();
        y.shownLow = shownWhenOpaque.getMinY();
        y.shownHigh = shownWhenOpaque.getMaxY();
    }
    const bool cellsChanged = cutSpans(view, x, y);
    const std::size_t count = countX * countY;
    if (count == 0) return;

    // The matrix is compared as well as the flag, because a transform change that came during a
    // draw that returned early would otherwise be missed.
    const bool moved = cellsChanged || !quadsValid || (flags & kFlagTransformDirty) != 0 || m != quadsTransform;
    // The vector only grows. Quads past `count` stay as spare storage and are not submitted.
    if (quads.size() < count) quads.resize(count);
    if (moved) placeQuads(m);

    const VertexColour colour = vertexColour();
    // Moved quads are repainted even in an unchanged colour, since some of them may be new entries
    // that have not been painted yet.
    const bool recolour = moved || colour.packed != quadsColour;
    quadsColour = colour.packed;
    quadsValid = true;
    submitQuads(renderer, count, recolour ? &colour : nullptr);
    quadCount = count;
}

void TiledSprite::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Sprite::describe(fields);
    // The value is built as JSON array text, for example ["repeat","clamp"], with the horizontal
    // wrap first.
    std::string wraps = "[";
    wraps += jsonQuote(wrapName(wrapS));
    wraps += ',';
    wraps += jsonQuote(wrapName(wrapT));
    wraps += ']';
    fields.emplace_back("wrap", std::move(wraps));
}

}  // namespace engine
