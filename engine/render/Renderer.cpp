#include "engine/render/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/BackendResources.h"
#include "engine/render/null/NullBackend.h"

namespace engine {

namespace {

// The six indices of a quad whose corners start at `first`: top-left, bottom-left,
// top-right, bottom-right make two counter-clockwise triangles. Written in place: a copy
// from a small array on the stack costs a stalled load per quad.
inline void writeQuadIndices(uint16_t* out, uint16_t first) {
    out[0] = first;
    out[1] = static_cast<uint16_t>(first + 1);
    out[2] = static_cast<uint16_t>(first + 2);
    out[3] = static_cast<uint16_t>(first + 2);
    out[4] = static_cast<uint16_t>(first + 1);
    out[5] = static_cast<uint16_t>(first + 3);
}

// Nodes whose global z is not 0.
int globalZNodes = 0;

// Index arithmetic of one batch is 16-bit.
constexpr std::size_t kMaxBatchVertices = 65536;

// Live renderers, oldest first. A destroyed texture's handle goes back to the renderer
// that uploaded it (newest first when handles of two backends coincide), or else to the
// newest renderer's backend (render targets are made by the backend directly).
// Never destroyed: textures released during static destruction still reach it.
std::vector<Renderer*>& liveRenderers() {
    static auto* renderers = new std::vector<Renderer*>();
    return *renderers;
}

// Where a command may draw, as an axis-aligned rectangle in the pass's own terms (see
// Renderer::Impl::PassKind). Open: rectangles that only share an edge do not overlap,
// since the rasteriser gives a pixel centre on a shared edge to one side only.
struct ScreenBounds {
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();

    static ScreenBounds everything() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {-inf, -inf, inf, inf};
    }
    bool overlaps(const ScreenBounds& o) const {
        return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
    }
    void add(const ScreenBounds& o) {
        minX = std::min(minX, o.minX);
        minY = std::min(minY, o.minY);
        maxX = std::max(maxX, o.maxX);
        maxY = std::max(maxY, o.maxY);
    }
};

// Widening of bounds computed in normalised device coordinates, where rounding may turn
// a hair's overlap into a shared edge: well above the error of the transform for world
// coordinates up to about 10^4 view widths, far below a pixel (10^-5 of half the view).
constexpr float kDeviceBoundsPad = 1.0e-5f;

// A box around points in three dimensions, and whether any coordinate was not a number.
struct Box {
    float minX, minY, minZ, maxX, maxY, maxZ;
    bool notANumber;
};

// The box of `count` points as `place` puts them (world or clip space). Four points, the
// common case, are reduced pairwise so that the comparisons run side by side rather than
// in one chain.
template <typename Place>
Box boxOf(const Vertex* points, std::size_t count, Place place) {
    if (count == 4) {
        float x[4], y[4], z[4];
        for (int i = 0; i < 4; ++i) place(points[i], x[i], y[i], z[i]);
        auto low = [](const float* v) { return std::min(std::min(v[0], v[1]), std::min(v[2], v[3])); };
        auto high = [](const float* v) { return std::max(std::max(v[0], v[1]), std::max(v[2], v[3])); };
        auto sum = [](const float* v) { return (v[0] + v[1]) + (v[2] + v[3]); };
        return {low(x), low(y), low(z), high(x), high(y), high(z), std::isnan(sum(x) + sum(y) + sum(z))};
    }
    constexpr float inf = std::numeric_limits<float>::infinity();
    Box box{inf, inf, inf, -inf, -inf, -inf, false};
    float sum = 0.0f;  // becomes NaN when any coordinate is one
    for (std::size_t i = 0; i < count; ++i) {
        float x, y, z;
        place(points[i], x, y, z);
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
        box.minZ = std::min(box.minZ, z);
        box.maxZ = std::max(box.maxZ, z);
        sum += x + y + z;
    }
    box.notANumber = std::isnan(sum);
    return box;
}

// On a side plane counts as beyond it: a shape that only reaches the edge of the viewport
// covers no pixel centre. On the near or far plane is still drawn.
bool offView(const Box& clip) {
    return clip.maxX <= -1.0f || clip.minX >= 1.0f || clip.maxY <= -1.0f || clip.minY >= 1.0f ||
           clip.maxZ < -1.0f || clip.minZ > 1.0f;
}

// Bits of a clip-space point beyond each of the six planes of the view volume.
enum : unsigned {
    kBeyondLeft = 1u << 0,
    kBeyondRight = 1u << 1,
    kBeyondBottom = 1u << 2,
    kBeyondTop = 1u << 3,
    kBeyondNear = 1u << 4,
    kBeyondFar = 1u << 5,
};

}  // namespace

struct Renderer::Impl {
    // One draw-call-to-be: commands with the same state, in the order they joined it,
    // with their own vertices (indices count from the batch's first vertex).
    struct Batch {
        DrawBatch::Primitive primitive = DrawBatch::Primitive::Triangles;
        float lineWidth = 1.0f;
        Texture2D* texture = nullptr;
        uint64_t program = 0;
        const std::vector<UniformValue>* uniforms = nullptr;  // of the first command
        uint64_t uniformsHash = 0;
        BlendFunc blend;
        bool clampS = false;
        bool clampT = false;
        // Where its commands may draw: nothing drawn after this batch overlaps a command
        // that joins an earlier one.
        ScreenBounds bounds;
        std::vector<Vertex> vertices;
        // While only quads joined, the indices are the quad pattern and are not written.
        bool quadsOnly = true;
        std::vector<uint16_t> indices;
        // Quads (by index, in order) that paint a rectangle with opaque pixels, and which.
        struct Hider {
            std::size_t quad;
            ScreenBounds area;
        };
        std::vector<Hider> hiders;
    };

    // A batch's state, as commands compare it.
    struct State {
        DrawBatch::Primitive primitive = DrawBatch::Primitive::Triangles;
        float lineWidth = 1.0f;
        Texture2D* texture = nullptr;
        uint64_t program = 0;
        const std::vector<UniformValue>* uniforms = nullptr;
        uint64_t uniformsHash = 0;
        BlendFunc blend;
        bool clampS = false;
        bool clampT = false;

        bool matches(const Batch& b) const {
            return b.primitive == primitive && b.texture == texture && b.program == program && b.blend == blend &&
                   b.lineWidth == lineWidth && b.clampS == clampS && b.clampT == clampT &&
                   b.uniformsHash == uniformsHash &&
                   (b.uniforms == uniforms || (b.uniforms != nullptr && uniforms != nullptr && *b.uniforms == *uniforms));
        }
    };

    // 0, 1, 2, 2, 1, 3 for every quad of the largest batch: the indices of quad batches.
    std::vector<uint16_t> quadPattern;


    // Batches of the current pass are the first `batchCount`; the slots keep their
    // storage when cleared, so a steady frame allocates nothing.
    std::vector<Batch> batches;
    std::size_t batchCount = 0;

    // The pass's view-projection, and how much of it clipping has to apply.
    // AxisAligned: each clip axis depends on its own world axis alone and w is 1 (unturned
    //   orthographic cameras and render targets). Clip space is then a monotonic map of
    //   world space axis by axis, so bounds stay in world units: exactly what the GPU is
    //   given, with no rounding to blur an overlap.
    // Affine: w is 1 (turned orthographic cameras); bounds in normalised device units.
    // Projective: anything else; bounds in normalised device units after the division.
    enum class PassKind { AxisAligned, Affine, Projective };
    glm::mat4 viewProjection{1.0f};
    PassKind passKind = PassKind::AxisAligned;

    // Textures this renderer's backend uploaded, by handle, so that their handles can be
    // given back (and reset) when the renderer goes away before them.
    std::unordered_map<uint64_t, Texture2D*> uploaded;

    void setViewProjection(const glm::mat4& m) {
        viewProjection = m;
        const bool affine = m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f && m[3][3] == 1.0f;
        const bool unturned = m[1][0] == 0.0f && m[2][0] == 0.0f && m[0][1] == 0.0f && m[2][1] == 0.0f &&
                              m[0][2] == 0.0f && m[1][2] == 0.0f;
        passKind = !affine ? PassKind::Projective : unturned ? PassKind::AxisAligned : PassKind::Affine;
    }

    // Points on one line across the screen (a quad scaled to nothing on an axis, x and y
    // mapped without turning or perspective) cover no pixel centre.
    static bool noArea(const Box& box) { return !(box.maxX > box.minX) || !(box.maxY > box.minY); }

    // Clips the points against the view volume: false when they all lie beyond one of its
    // planes (nothing of a convex shape through them can show), or cover no area on screen. Otherwise `bounds` gets
    // their rectangle, or the whole plane when a point is behind the eye or not a number,
    // where no finite rectangle is safe.
    bool clip(const Vertex* points, std::size_t count, ScreenBounds& bounds) const {
        switch (passKind) {
        case PassKind::AxisAligned: return clipAxisAligned(points, count, bounds);
        case PassKind::Affine: return clipAffine(points, count, bounds);
        case PassKind::Projective: break;
        }
        return clipProjective(points, count, bounds);
    }

    // The box of the points in world space, mapped to clip space axis by axis (a scale may
    // be negative and swap the ends) for the cull.
    bool clipAxisAligned(const Vertex* points, std::size_t count, ScreenBounds& bounds) const {
        const Box world = boxOf(points, count, [](const Vertex& p, float& x, float& y, float& z) {
            x = p.x;
            y = p.y;
            z = p.z;
        });
        if (world.notANumber) {
            bounds = ScreenBounds::everything();
            return true;
        }
        const glm::mat4& m = viewProjection;
        Box clipped{};
        auto axis = [](float scale, float offset, float low, float high, float& clipLow, float& clipHigh) {
            const float a = scale * low + offset;
            const float b = scale * high + offset;
            clipLow = scale >= 0.0f ? a : b;
            clipHigh = scale >= 0.0f ? b : a;
        };
        axis(m[0][0], m[3][0], world.minX, world.maxX, clipped.minX, clipped.maxX);
        axis(m[1][1], m[3][1], world.minY, world.maxY, clipped.minY, clipped.maxY);
        axis(m[2][2], m[3][2], world.minZ, world.maxZ, clipped.minZ, clipped.maxZ);
        if (offView(clipped) || noArea(world)) return false;
        bounds = {world.minX, world.minY, world.maxX, world.maxY};
        return true;
    }

    // With w = 1 for every point, "all beyond one plane" is the box of the points lying
    // beyond it.
    bool clipAffine(const Vertex* points, std::size_t count, ScreenBounds& bounds) const {
        const glm::mat4& m = viewProjection;
        const Box clipped = boxOf(points, count, [&m](const Vertex& p, float& x, float& y, float& z) {
            x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
            y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
            z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
        });
        if (clipped.notANumber) {
            bounds = ScreenBounds::everything();
            return true;
        }
        if (offView(clipped) || noArea(clipped)) return false;
        bounds = {clipped.minX - kDeviceBoundsPad, clipped.minY - kDeviceBoundsPad, clipped.maxX + kDeviceBoundsPad,
                  clipped.maxY + kDeviceBoundsPad};
        return true;
    }

    // Homogeneous clip space: a point is beyond a plane by its own w, whatever its sign,
    // so the test holds for points behind the eye too.
    bool clipProjective(const Vertex* points, std::size_t count, ScreenBounds& bounds) const {
        const glm::mat4& m = viewProjection;
        unsigned allBeyond = ~0u;
        bool bounded = true;
        ScreenBounds out;
        for (std::size_t i = 0; i < count; ++i) {
            const Vertex& p = points[i];
            const float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
            const float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
            const float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
            const float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
            // As in offView: on a side plane is beyond it, on the near or far plane is not.
            unsigned beyond = 0;
            if (x <= -w) beyond |= kBeyondLeft;
            if (x >= w) beyond |= kBeyondRight;
            if (y <= -w) beyond |= kBeyondBottom;
            if (y >= w) beyond |= kBeyondTop;
            if (z < -w) beyond |= kBeyondNear;
            if (z > w) beyond |= kBeyondFar;
            // Comparisons with NaN are false: such a point is beyond no plane.
            allBeyond &= beyond;
            if (w > 0.0f && !std::isnan(x + y)) {
                const float nx = x / w;
                const float ny = y / w;
                out.add({nx - kDeviceBoundsPad, ny - kDeviceBoundsPad, nx + kDeviceBoundsPad, ny + kDeviceBoundsPad});
            } else {
                bounded = false;
            }
        }
        if (allBeyond != 0) return false;
        bounds = bounded ? out : ScreenBounds::everything();
        return true;
    }

    // The batch to append `vertexCount` vertices of this state to. The open batch when
    // its state matches; else the latest batch of this state (within the window) such
    // that no batch after it overlaps `bounds`; else a new one.
    Batch& batchFor(const State& state, std::size_t vertexCount, const ScreenBounds& bounds) {
        const std::size_t oldest = batchCount > kMergeWindow ? batchCount - kMergeWindow : 0;
        for (std::size_t i = batchCount; i-- > oldest;) {
            Batch& b = batches[i];
            if (state.matches(b) && b.vertices.size() + vertexCount <= kMaxBatchVertices) {
                b.bounds.add(bounds);
                return b;
            }
            // Joining an earlier batch draws the command before this one's.
            if (b.bounds.overlaps(bounds)) break;
        }
        if (batchCount == batches.size()) batches.emplace_back();
        Batch& b = batches[batchCount++];
        b.primitive = state.primitive;
        b.lineWidth = state.lineWidth;
        b.texture = state.texture;
        b.program = state.program;
        b.uniforms = state.uniforms;
        b.uniformsHash = state.uniformsHash;
        b.blend = state.blend;
        b.clampS = state.clampS;
        b.clampT = state.clampT;
        b.bounds = bounds;
        b.quadsOnly = true;
        return b;
    }

    // Writes out the quad pattern of a batch that is about to take other triangles.
    static void endQuadsOnly(Batch& b) {
        if (!b.quadsOnly) return;
        b.quadsOnly = false;
        const std::size_t quads = b.vertices.size() / 4;
        b.indices.resize(quads * 6);
        for (std::size_t q = 0; q < quads; ++q) {
            writeQuadIndices(b.indices.data() + q * 6, static_cast<uint16_t>(q * 4));
        }
    }

    void clearBatches() {
        for (std::size_t i = 0; i < batchCount; ++i) {
            batches[i].vertices.clear();
            batches[i].indices.clear();
            batches[i].hiders.clear();
        }
        batchCount = 0;
    }

    // Occluders kept at most while a pass is walked (the largest win a place).
    static constexpr std::size_t kMaxOccluders = 64;
    // A quad is cut into more than one piece around an occluder only when that leaves out
    // this share of it, or this much area (world units) of a large one.
    static constexpr float kWorthCutting = 0.25f;
    static constexpr float kWorthCuttingArea = 256.0f;

    // What the quad paints opaque: the rectangle its node gives, or the whole of an
    // upright quad drawn without blending by the standard program (it replaces what lies
    // under it, whatever its pixels hold).
    static bool hidesArea(const QuadCommand& quad, const State& state, ScreenBounds& out) {
        if (quad.hidesMaxX > quad.hidesMinX && quad.hidesMaxY > quad.hidesMinY) {
            out = {quad.hidesMinX, quad.hidesMinY, quad.hidesMaxX, quad.hidesMaxY};
            return true;
        }
        const Vertex* v = quad.vertices;
        const bool upright = v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[2].y && v[1].y == v[3].y;
        if (state.blend != BlendFunc::disabled() || state.program != 0 || !upright) return false;
        out = boxOfQuad(v);
        return true;
    }
    // Scratch, kept for its storage: the occluders met so far, the parts that show of
    // the quad at hand, and a batch's vertices as they will be drawn.
    std::vector<ScreenBounds> occluders;
    std::vector<Vertex> shownParts;
    std::vector<Vertex> shownVertices;

    // Hidden-surface removal for unturned passes: walking the pass's quads from the last
    // drawn to the first, each quad wholly inside an opaque rectangle painted after it is
    // left out, and an upright one that such a rectangle covers in part is cut back to the
    // parts that show (beside, above and below it), their texture coordinates cut with
    // them, so the picture is the one drawing everything gives. Batches that hold other
    // triangles or lines neither hide nor are hidden. Returns the quads left out.
    std::size_t hideCovered() {
        occluders.clear();
        std::size_t hiddenCount = 0;
        for (std::size_t bi = batchCount; bi-- > 0;) {
            Batch& b = batches[bi];
            if (b.primitive != DrawBatch::Primitive::Triangles || !b.quadsOnly) continue;
            const std::size_t quads = b.vertices.size() / 4;
            std::size_t next = b.hiders.size();
            // Built back to front, then turned round.
            shownVertices.clear();
            bool changed = false;
            std::size_t hiddenHere = 0;
            for (std::size_t q = quads; q-- > 0;) {
                const Vertex* quad = b.vertices.data() + q * 4;
                shownParts.clear();
                if (occluders.empty()) {
                    shownParts.insert(shownParts.end(), quad, quad + 4);
                } else {
                    Vertex part[4];
                    std::copy_n(quad, 4, part);
                    cutQuad(part, 0);
                    changed = changed || shownParts.size() != 4 || !std::equal(quad, quad + 4, shownParts.begin(), sameVertex);
                }
                if (shownParts.empty()) ++hiddenHere;
                for (std::size_t p = shownParts.size(); p >= 4; p -= 4) {
                    shownVertices.insert(shownVertices.end(), shownParts.begin() + std::ptrdiff_t(p - 4),
                                         shownParts.begin() + std::ptrdiff_t(p));
                }
                for (; next > 0 && b.hiders[next - 1].quad == q; --next) addOccluder(b.hiders[next - 1].area);
            }
            if (!changed || shownVertices.size() > kMaxBatchVertices) continue;
            hiddenCount += hiddenHere;
            // Quads back in drawing order, each quad's own vertex order kept.
            const std::size_t shownQuads = shownVertices.size() / 4;
            b.vertices.resize(shownVertices.size());
            for (std::size_t q = 0; q < shownQuads; ++q) {
                std::copy_n(shownVertices.begin() + std::ptrdiff_t((shownQuads - 1 - q) * 4), 4,
                            b.vertices.begin() + std::ptrdiff_t(q * 4));
            }
        }
        return hiddenCount;
    }

    static bool sameVertex(const Vertex& a, const Vertex& c) {
        return a.x == c.x && a.y == c.y && a.z == c.z && a.u == c.u && a.v == c.v && a.r == c.r && a.g == c.g &&
               a.b == c.b && a.a == c.a;
    }

    void addOccluder(const ScreenBounds& area) {
        const auto size = [](const ScreenBounds& r) { return double(r.maxX - r.minX) * double(r.maxY - r.minY); };
        if (occluders.size() < kMaxOccluders) {
            occluders.push_back(area);
            return;
        }
        auto smallest = std::min_element(occluders.begin(), occluders.end(),
                                         [&size](const ScreenBounds& a, const ScreenBounds& c) { return size(a) < size(c); });
        if (size(*smallest) < size(area)) *smallest = area;
    }

    static ScreenBounds boxOfQuad(const Vertex* v) {
        ScreenBounds box;
        for (int i = 0; i < 4; ++i) box.add({v[i].x, v[i].y, v[i].x, v[i].y});
        return box;
    }

    // Appends to shownParts what of the quad (four vertices in QuadCommand order) the
    // occluders from `first` on leave showing: nothing when one holds it whole.
    void cutQuad(Vertex* v, std::size_t first) {
        const ScreenBounds box = boxOfQuad(v);
        // Only an upright quad, textured upright in one colour, can be cut exactly.
        const auto sameColour = [](const Vertex& a, const Vertex& c) {
            return a.r == c.r && a.g == c.g && a.b == c.b && a.a == c.a;
        };
        const bool cuttable = v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[2].y && v[1].y == v[3].y &&
                              v[0].u == v[1].u && v[2].u == v[3].u && v[0].v == v[2].v && v[1].v == v[3].v &&
                              sameColour(v[0], v[1]) && sameColour(v[0], v[2]) && sameColour(v[0], v[3]);
        for (std::size_t i = first; i < occluders.size(); ++i) {
            const ScreenBounds& o = occluders[i];
            if (o.minX <= box.minX && o.maxX >= box.maxX && o.minY <= box.minY && o.maxY >= box.maxY) return;
            if (!cuttable || !o.overlaps(box)) continue;
            // Cutting an end off costs nothing; more pieces must leave out enough to pay.
            const int pieces =
                int(o.minX > box.minX) + int(o.maxX < box.maxX) + int(o.minY > box.minY) + int(o.maxY < box.maxY);
            const float overlap = (std::min(o.maxX, box.maxX) - std::max(o.minX, box.minX)) *
                                  (std::min(o.maxY, box.maxY) - std::max(o.minY, box.minY));
            const float worth = std::min(kWorthCutting * (box.maxX - box.minX) * (box.maxY - box.minY), kWorthCuttingArea);
            if (pieces > 1 && !(overlap >= worth)) continue;
            // What shows: the parts beside it, then above and below it between those, each
            // going on past the occluders after this one.
            const auto goOn = [this, v, next = i + 1](auto cut) {
                Vertex part[4];
                std::copy_n(v, 4, part);
                cut(part);
                cutQuad(part, next);
            };
            if (o.minX > box.minX) {
                goOn([&](Vertex* p) { cutAcross(p, box.maxX, o.minX); });
                cutAcross(v, box.minX, o.minX);
            }
            if (o.maxX < box.maxX) {
                goOn([&](Vertex* p) { cutAcross(p, std::max(o.minX, box.minX), o.maxX); });
                cutAcross(v, box.maxX, o.maxX);
            }
            const ScreenBounds column = boxOfQuad(v);
            if (o.minY > column.minY) goOn([&](Vertex* p) { cutDown(p, column.maxY, o.minY); });
            if (o.maxY < column.maxY) goOn([&](Vertex* p) { cutDown(p, column.minY, o.maxY); });
            return;
        }
        shownParts.insert(shownParts.end(), v, v + 4);
    }

    // Moves the upright quad's side at x = `from` (across) or y = `from` to `to`, its
    // texture coordinate interpolated along the quad.
    static void cutSide(Vertex* v, bool across, float from, float to) {
        // Corners in QuadCommand order (tl, bl, tr, br): across, the sides are tl+bl and
        // tr+br; down, tl+tr and bl+br.
        float Vertex::*position = across ? &Vertex::x : &Vertex::y;
        float Vertex::*coordinate = across ? &Vertex::u : &Vertex::v;
        const int opposite = across ? 2 : 1;
        const int beside = across ? 1 : 2;
        const int first = v[0].*position == from ? 0 : opposite;
        Vertex& a = v[first];
        Vertex& b = v[first + beside];
        const Vertex& other = v[first == 0 ? opposite : 0];
        const float t = (to - a.*position) / (other.*position - a.*position);
        const float cut = a.*coordinate + (other.*coordinate - a.*coordinate) * t;
        a.*position = b.*position = to;
        a.*coordinate = b.*coordinate = cut;
    }
    static void cutAcross(Vertex* v, float from, float to) { cutSide(v, true, from, to); }
    static void cutDown(Vertex* v, float from, float to) { cutSide(v, false, from, to); }
};

Renderer::Renderer(std::unique_ptr<RenderBackend> backendIn) : backend(std::move(backendIn)), impl(std::make_unique<Impl>()) {
    impl->quadPattern.resize(kMaxBatchVertices / 4 * 6);
    for (std::size_t q = 0; q < kMaxBatchVertices / 4; ++q) {
        writeQuadIndices(impl->quadPattern.data() + q * 6, static_cast<uint16_t>(q * 4));
    }
    assert(backend != nullptr && "Renderer needs a backend");
    if (!backend) {
        androidLog(LogPriority::Error, "engine", "Renderer: no backend given; drawing nothing");
        backend = std::make_unique<NullBackend>();
    }
    liveRenderers().push_back(this);
    Texture2D::setReleaseHook([](uint64_t handle) {
        std::vector<Renderer*>& renderers = liveRenderers();
        if (renderers.empty()) return;
        for (auto it = renderers.rbegin(); it != renderers.rend(); ++it) {
            Renderer* r = *it;
            if (r->impl->uploaded.erase(handle) != 0) {
                r->backend->releaseTexture(handle);
                return;
            }
        }
        renderers.back()->backend->releaseTexture(handle);
    });
}

void Renderer::letGoOfBackend() {
    // Textures outlive the renderer in the caches: free their GPU copies now and forget
    // the handles, so that a later backend uploads them again.
    for (auto& [handle, texture] : impl->uploaded) {
        backend->releaseTexture(handle);
        texture->setBackendHandle(0);
    }
    impl->uploaded.clear();
    // Programs, render targets and meshes made by this backend forget their handles.
    forgetBackendResources(*backend);
}

void Renderer::replaceBackend(std::unique_ptr<RenderBackend> next) {
    letGoOfBackend();
    impl->clearBatches();
    backend = next ? std::move(next) : std::make_unique<NullBackend>();
}

Renderer::~Renderer() {
    letGoOfBackend();
    std::vector<Renderer*>& renderers = liveRenderers();
    std::erase(renderers, this);
    if (renderers.empty()) Texture2D::setReleaseHook(nullptr);
}

void Renderer::countGlobalZNode(int delta) { globalZNodes += delta; }

int Renderer::globalZNodeCount() { return globalZNodes; }

void Renderer::beginFrame(int widthPixels, int heightPixels, Color4F clearColor) {
    beginFrame(widthPixels, heightPixels, clearColor, Rect(0.0f, 0.0f, float(widthPixels), float(heightPixels)));
}

void Renderer::beginFrame(int widthPixels, int heightPixels, Color4F clearColor, const Rect& viewportPixels) {
    impl->clearBatches();
    depthClearedInPass = false;
    orderByGlobalZ = globalZNodes > 0;
    currentFrame = FrameStats{};
    backend->setFrameViewport(viewportPixels);
    backend->beginFrame(widthPixels, heightPixels);
    backend->bindTarget(0);
    // The whole frame, border included, before the first draw. Depth waits for a pass
    // that needs it.
    clearPending = true;
    pendingClearColor = clearColor;
    frameWidth = widthPixels;
    frameHeight = heightPixels;
    viewportIsFrame = viewportPixels.origin.x <= 0.0f && viewportPixels.origin.y <= 0.0f &&
                      viewportPixels.origin.x + viewportPixels.size.width >= float(widthPixels) &&
                      viewportPixels.origin.y + viewportPixels.size.height >= float(heightPixels);
}

void Renderer::settleClear() {
    if (!clearPending) return;
    clearPending = false;
    backend->clear(pendingClearColor, true, false);
}

void Renderer::bindTarget(uint64_t target) {
    settleClear();
    backend->bindTarget(target);
}

bool Renderer::replacesClear(const QuadCommand& quad) const {
    if (!viewportIsFrame || frameWidth <= 0 || frameHeight <= 0) return false;
    if (quad.texture != nullptr || quad.program != 0 || (quad.uniforms != nullptr && !quad.uniforms->empty())) {
        return false;
    }
    if (!(quad.blend == BlendFunc::premultiplied() || quad.blend == BlendFunc::disabled())) return false;
    const Vertex& first = quad.vertices[0];
    for (const Vertex& v : quad.vertices) {
        if (v.a != 255 || v.r != first.r || v.g != first.g || v.b != first.b) return false;
    }
    // The corners on screen, around the quad: top-left, bottom-left, bottom-right, top-right.
    const glm::mat4& m = currentViewProjection;
    float x[4];
    float y[4];
    const int order[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        const Vertex& p = quad.vertices[order[i]];
        const glm::vec4 clip = m * glm::vec4(p.x, p.y, p.z, 1.0f);
        if (!(clip.w > 0.0f) || !(clip.z >= -clip.w && clip.z <= clip.w)) return false;
        x[i] = clip.x / clip.w;
        y[i] = clip.y / clip.w;
    }
    // Every pixel centre inside the quad: the outermost ones are half a pixel in.
    const float cx = 1.0f - 1.0f / float(frameWidth);
    const float cy = 1.0f - 1.0f / float(frameHeight);
    const float corners[4][2] = {{-cx, -cy}, {cx, -cy}, {cx, cy}, {-cx, cy}};
    float winding = 0.0f;
    for (int e = 0; e < 4; ++e) {
        const int n = (e + 1) % 4;
        for (const auto& c : corners) {
            const float side = (x[n] - x[e]) * (c[1] - y[e]) - (y[n] - y[e]) * (c[0] - x[e]);
            if (side == 0.0f || !std::isfinite(side)) return false;
            if (winding == 0.0f) winding = side;
            if ((side > 0.0f) != (winding > 0.0f)) return false;
        }
    }
    return true;
}

void Renderer::endFrame() {
    flush();
    settleClear();
    backend->endFrame();
    lastFrame = currentFrame;
}

void Renderer::beginPass(const glm::mat4& viewProjection, uint16_t cameraFlag) {
    // What was queued belongs to the previous pass and its view-projection.
    flush();
    currentViewProjection = viewProjection;
    impl->setViewProjection(viewProjection);
    currentCameraFlag = cameraFlag;
    depthClearedInPass = false;
    orderByGlobalZ = globalZNodes > 0;
}

void Renderer::endPass() { flush(); }

void Renderer::addQuad(const QuadCommand& quad) {
    if (holdsBack()) {
        globalZQueue.addQuad(currentGlobalZ, quad);
        return;
    }
    if (clearPending && impl->batchCount == 0 && replacesClear(quad)) {
        const float unit = 1.0f / 255.0f;
        pendingClearColor = {quad.vertices[0].r * unit, quad.vertices[0].g * unit, quad.vertices[0].b * unit, 1.0f};
        return;
    }
    ScreenBounds bounds;
    if (!impl->clip(quad.vertices, 4, bounds)) {
        ++currentFrame.culledCommands;
        return;
    }
    Impl::State state;
    state.texture = quad.texture;
    state.program = quad.program;
    if (quad.uniforms != nullptr && !quad.uniforms->empty()) {
        state.uniforms = quad.uniforms;
        state.uniformsHash = quad.uniformsHash != 0 ? quad.uniformsHash : hashUniforms(*quad.uniforms);
    }
    state.blend = quad.blend;
    // Opaque plain colour over premultiplied blending draws the same without blending,
    // which the GPU can do without reading what lies below.
    if (state.blend == BlendFunc::premultiplied() && quad.texture == nullptr && quad.program == 0 &&
        state.uniforms == nullptr && quad.vertices[0].a == 255 && quad.vertices[1].a == 255 &&
        quad.vertices[2].a == 255 && quad.vertices[3].a == 255) {
        state.blend = BlendFunc::disabled();
    }
    state.clampS = quad.clampS;
    state.clampT = quad.clampT;
    Impl::Batch& b = impl->batchFor(state, 4, bounds);
    const auto base = static_cast<uint16_t>(b.vertices.size());
    b.vertices.insert(b.vertices.end(), quad.vertices, quad.vertices + 4);
    if (b.quadsOnly) {
        ScreenBounds hides;
        if (impl->passKind == Impl::PassKind::AxisAligned && Impl::hidesArea(quad, state, hides)) {
            b.hiders.push_back({b.vertices.size() / 4 - 1, hides});
        }
        return;
    }
    const std::size_t first = b.indices.size();
    b.indices.resize(first + 6);
    writeQuadIndices(b.indices.data() + first, base);
}

void Renderer::addQuads(Texture2D* texture, BlendFunc blend, const Vertex* vertices, std::size_t quadCount) {
    if (vertices == nullptr || quadCount == 0) return;
    if (quadCount * 4 > kMaxBatchVertices) {
        assert(false && "addQuads: too many quads for one run");
        androidLog(LogPriority::Error, "engine", "Renderer: a run of too many quads was dropped");
        return;
    }
    if (holdsBack()) {
        globalZQueue.addTriangles(currentGlobalZ, texture, 0, blend, vertices, quadCount * 4, impl->quadPattern.data(),
                                  quadCount * 6);
        return;
    }
    ScreenBounds bounds;
    if (!impl->clip(vertices, quadCount * 4, bounds)) {
        ++currentFrame.culledCommands;
        return;
    }
    Impl::State state;
    state.texture = texture;
    state.blend = blend;
    Impl::Batch& b = impl->batchFor(state, quadCount * 4, bounds);
    const std::size_t base = b.vertices.size();
    b.vertices.insert(b.vertices.end(), vertices, vertices + quadCount * 4);
    if (b.quadsOnly) return;
    const std::size_t first = b.indices.size();
    b.indices.resize(first + quadCount * 6);
    for (std::size_t q = 0; q < quadCount; ++q) {
        writeQuadIndices(b.indices.data() + first + q * 6, static_cast<uint16_t>(base + q * 4));
    }
}

void Renderer::addTriangles(Texture2D* texture, uint64_t program, BlendFunc blend, const Vertex* vertices,
                            std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount) {
    if (vertexCount == 0 || indexCount == 0) return;
    if (vertices == nullptr || indices == nullptr || vertexCount > kMaxBatchVertices || indexCount % 3 != 0) {
        assert(false && "addTriangles: bad geometry");
        androidLog(LogPriority::Error, "engine", "Renderer: triangles with bad geometry were dropped");
        return;
    }
    if (holdsBack()) {
        // Indices are checked when the command comes back.
        globalZQueue.addTriangles(currentGlobalZ, texture, program, blend, vertices, vertexCount, indices, indexCount);
        return;
    }
    for (std::size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) {
            assert(false && "addTriangles: index out of range");
            androidLog(LogPriority::Error, "engine", "Renderer: triangles with an index out of range were dropped");
            return;
        }
    }
    // Every vertex counts, indexed or not: conservative, and no worse for the labels
    // and meshes that use them all.
    ScreenBounds bounds;
    if (!impl->clip(vertices, vertexCount, bounds)) {
        ++currentFrame.culledCommands;
        return;
    }
    Impl::State state;
    state.texture = texture;
    state.program = program;
    state.blend = blend;
    Impl::Batch& b = impl->batchFor(state, vertexCount, bounds);
    Impl::endQuadsOnly(b);
    const std::size_t base = b.vertices.size();
    b.vertices.insert(b.vertices.end(), vertices, vertices + vertexCount);
    const std::size_t firstIndex = b.indices.size();
    b.indices.resize(firstIndex + indexCount);
    for (std::size_t i = 0; i < indexCount; ++i) b.indices[firstIndex + i] = static_cast<uint16_t>(base + indices[i]);
}

void Renderer::addLines(const Vertex* vertices, std::size_t vertexCount, float lineWidth) {
    assert(vertexCount % 2 == 0 && "addLines takes pairs of vertices");
    vertexCount -= vertexCount % 2;
    if (vertices == nullptr || vertexCount == 0) return;
    if (vertexCount > kMaxBatchVertices) {
        assert(false && "addLines: too many vertices");
        androidLog(LogPriority::Error, "engine", "Renderer: too many line vertices; dropped");
        return;
    }
    if (holdsBack()) {
        globalZQueue.addLines(currentGlobalZ, vertices, vertexCount, lineWidth);
        return;
    }
    // Bounds of the whole plane: lines join only the open batch, and nothing later moves
    // back past them.
    Impl::State state;
    state.primitive = DrawBatch::Primitive::Lines;
    state.lineWidth = lineWidth;
    Impl::Batch& b = impl->batchFor(state, vertexCount, ScreenBounds::everything());
    Impl::endQuadsOnly(b);
    const std::size_t base = b.vertices.size();
    b.vertices.insert(b.vertices.end(), vertices, vertices + vertexCount);
    const std::size_t firstIndex = b.indices.size();
    b.indices.resize(firstIndex + vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) b.indices[firstIndex + i] = static_cast<uint16_t>(base + i);
}

void Renderer::addCustom(std::function<void(Renderer&)> work) {
    if (!work) return;
    if (holdsBack()) {
        globalZQueue.addCustom(currentGlobalZ, std::move(work));
        return;
    }
    // Everything queued before it reaches the backend first; the work may queue and flush
    // commands of its own (render targets do).
    flush();
    settleClear();
    work(*this);
}

void Renderer::drawMesh(const MeshDraw& draw) {
    flush();
    settleClear();
    if (draw.texture != nullptr) prepareTexture(*draw.texture);
    backend->drawMesh(draw);
    ++currentFrame.drawCalls;
    currentFrame.vertices += draw.indexCount;
}

void Renderer::prepareTexture(Texture2D& texture) {
    const uint64_t before = texture.getBackendHandle();
    backend->prepareTexture(texture);
    const uint64_t after = texture.getBackendHandle();
    if (before == 0 && after != 0) impl->uploaded[after] = &texture;
}

void Renderer::clearDepth() {
    flush();
    settleClear();
    backend->clear({}, false, true);
    depthClearedInPass = true;
    ++currentFrame.depthClears;
}

void Renderer::needDepth() {
    if (!depthClearedInPass) clearDepth();
}

void Renderer::flush() {
    // Held-back commands come back through the add calls, ordered, then draw below.
    if (!globalZQueue.empty() && !globalZQueue.isReplaying()) globalZQueue.replay(*this);
    if (impl->batchCount == 0) return;
    settleClear();
    if (impl->passKind == Impl::PassKind::AxisAligned) {
        currentFrame.hiddenQuads += static_cast<uint32_t>(impl->hideCovered());
    }
    for (std::size_t i = 0; i < impl->batchCount; ++i) {
        Impl::Batch& b = impl->batches[i];
        if (b.vertices.empty()) continue;  // wholly hidden
        DrawBatch draw;
        draw.vertices = b.vertices.data();
        draw.vertexCount = b.vertices.size();
        if (b.quadsOnly) {
            draw.indices = impl->quadPattern.data();
            draw.indexCount = b.vertices.size() / 4 * 6;
            draw.quadIndices = true;
        } else {
            draw.indices = b.indices.data();
            draw.indexCount = b.indices.size();
        }
        draw.primitive = b.primitive;
        draw.lineWidth = b.lineWidth;
        draw.texture = b.texture;
        draw.program = b.program;
        draw.uniforms = b.uniforms;
        draw.blend = b.blend;
        draw.clampS = b.clampS;
        draw.clampT = b.clampT;
        draw.viewProjection = currentViewProjection;
        if (b.texture != nullptr) prepareTexture(*b.texture);
        backend->draw(draw);
        ++currentFrame.drawCalls;
        currentFrame.vertices += static_cast<uint32_t>(b.vertices.size());
    }
    impl->clearBatches();
}

}  // namespace engine
