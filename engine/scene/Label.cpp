/*
 * Turns text into textured quads in three stages, each redone only when its input changes. layout
 * shapes the text and places glyph and outline quads in points; buildGeometry gives them colours
 * and atlas coordinates as node-space vertices; draw transforms those to world space and sends
 * them to the renderer. geometryDirty, the atlas version and the colour key decide whether the
 * second stage runs, and worldValid with the last transform decides the third. Whatever changes
 * the text or the atlas must call layout, which needs both atlas and pointsPerPixel to be set.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Renderer.h"
#include "engine/scene/JsonString.h"

namespace engine {

namespace {

// Quads per draw command: four vertices each, addressed with 16-bit indices.
constexpr std::size_t kQuadsPerCommand = 65536 / 4;

// Product of two 0..255 values, scaled back to 0..255 and rounded to nearest. 255 leaves the other
// value unchanged; 128 and 128 give 16511 / 255 = 64.
uint8_t multiply(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127u) / 255u); }

uint64_t gGeometryBuilds = 0;

// Red sits in the lowest byte, so opaque red packs to 0xFF0000FF. The casts come before the shifts
// to keep the alpha byte out of a signed int's top bit.
uint32_t pack(const Color4B& c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; }

}  // namespace

Label::Label() { anchorPoint = Vec2(0.5f, 0.5f); }

Label* Label::createWithTTF(std::string_view text, std::string_view fontFile, float fontSize) {
    return Factory::make<Label>([&](Label& label) { return label.initWithTTF(text, fontFile, fontSize); });
}

bool Label::initWithTTF(std::string_view newText, std::string_view file, float size) {
    if (!Node::init() || !(size > 0.0f)) return false;
    fontFile = std::string(file);
    fontSize = size;
    const int pixels = pixelSizeFor(size);
    atlas = FontAtlas::acquire(fontFile, pixels, 0);
    if (!atlas) return false;
    // Taken from the size the atlas reports, not the one requested, so the text keeps its size in
    // points: a 20 point font in a 40 pixel atlas gives 0.5.
    pointsPerPixel = fontSize / float(atlas->getPixelSize());
    text = std::string(newText);
    layout();
    return true;
}

int Label::pixelSizeFor(float points) const {
    // A tiny font still asks for one pixel. 12 points at a content scale of 1.5 ask for 18.
    return std::max(1, static_cast<int>(std::lround(points * getContentScaleFactor())));
}

void Label::setString(std::string_view newText) {
    // The same text returns before any shaping, so setting a label every frame costs one
    // comparison.
    if (newText == text) return;
    text = std::string(newText);
    layout();
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor = color;
    // Marked before the early return below, because the outline colour is not part of colourKey: a
    // change of colour alone would otherwise not show.
    geometryDirty = true;
    const int wanted = std::max(size, 0);
    if (wanted == outlineSize) return;
    const int outlinePixels =
        wanted > 0 ? std::max(1, static_cast<int>(std::lround(float(wanted) / pointsPerPixel))) : 0;
    // The outline is measured in atlas pixels: 2 points at 0.5 points per pixel make 4. The glyph
    // pixel size stays the same, so pointsPerPixel still holds.
    Ref<FontAtlas> outlined = FontAtlas::acquire(fontFile, atlas->getPixelSize(), outlinePixels);
    if (!outlined) return;  // the font was readable a moment ago; keep what there is
    atlas = std::move(outlined);
    outlineSize = wanted;
    layout();
}

uint64_t Label::geometryBuildCount() { return gGeometryBuilds; }

void Label::setTextColor(const Color4B& color) {
    textColor = color;
    geometryDirty = true;
}

void Label::disableShadow() {
    if (!shadowEnabled) return;
    shadowEnabled = false;
    geometryDirty = true;
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    if (blurRadius > 0) {
        // One flag for all labels, so the warning appears once per process.
        static bool reported = false;
        if (!reported) {
            reported = true;
            androidLog(LogPriority::Warn, "font", "label shadows are drawn without blur");
        }
    }
    shadowEnabled = true;
    shadowColor = color;
    shadowOffset = offset;
    geometryDirty = true;
}

// Rebuilds both quad lists and the content size from the current text and atlas. Empty text leaves
// no quads and a zero size, and draw then returns at once.
void Label::layout() {
    geometryDirty = true;
    glyphQuads.clear();
    outlineQuads.clear();
    if (text.empty()) {
        setContentSize(Size());
        return;
    }
    const float pad = float(atlas->getOutlinePixels());
    const float lineHeight = atlas->getLineHeight();
    const float ascender = atlas->getAscender();
    const bool outlined = atlas->getOutlinePixels() > 0;

    // A newline at the end counts as starting one more, empty line: "a\n" is two lines high.
    const std::size_t lineCount = 1 + std::size_t(std::count(text.begin(), text.end(), '\n'));
    // Two lines of height 24 with a pad of 2 make 52 pixels. With an ascender of 18 the baselines
    // below come out at 52 - 2 - 18 = 32 and, one line further down, 8.
    const float heightPixels = lineHeight * float(lineCount) + 2.0f * pad;
    float widestLine = 0.0f;

    auto addQuad = [this, pad](std::vector<GlyphQuad>& into, const FontAtlas::Glyph& g, float penX,
                               float baseline) {
        // A glyph without pixels, such as a space, adds no quad. The glyphs after it are not
        // shifted, since each has its own pen position.
        if (g.width <= 0 || g.height <= 0) return;
        GlyphQuad q;
        q.left = (pad + penX + float(g.left)) * pointsPerPixel;
        q.top = (baseline + float(g.top)) * pointsPerPixel;
        q.right = q.left + float(g.width) * pointsPerPixel;
        q.bottom = q.top - float(g.height) * pointsPerPixel;
        q.page = g.page;
        q.atlasX = g.x;
        q.atlasY = g.y;
        q.width = g.width;
        q.height = g.height;
        into.push_back(q);
    };

    std::size_t lineStart = 0;
    for (std::size_t line = 0; line < lineCount; ++line) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string_view lineText(text.data() + lineStart, lineEnd - lineStart);
        // Steps over the newline. After the last line this is one past text.size(), but lineCount
        // ends the loop before it is used.
        lineStart = lineEnd + 1;

        const float advance = atlas->shapeLine(lineText, placements);
        widestLine = std::max(widestLine, advance);
        // Baselines in pixels from the bottom of the content.
        const float baseline = heightPixels - pad - ascender - lineHeight * float(line);
        for (const FontAtlas::Placement& p : placements) {
            if (const FontAtlas::Glyph* g = atlas->getGlyph(p.glyphIndex)) {
                addQuad(glyphQuads, *g, p.x, baseline + p.y);
            }
            if (outlined) {
                if (const FontAtlas::Glyph* g = atlas->getOutlineGlyph(p.glyphIndex)) {
                    addQuad(outlineQuads, *g, p.x, baseline + p.y);
                }
            }
        }
    }
    setContentSize(Size((widestLine + 2.0f * pad) * pointsPerPixel, heightPixels * pointsPerPixel));
}

// Adds four vertices to localVertices and one entry to quadPages for each quad. The two must stay
// in step, as draw finds the vertices of quad n at n * 4.
void Label::appendQuads(const std::vector<GlyphQuad>& quads, Vec2 offset, Color4B color) {
    // Premultiplied, with the node's opacity.
    const unsigned alpha = multiply(color.a, displayedOpacity);
    Vertex v;
    v.r = multiply(color.r, alpha);
    v.g = multiply(color.g, alpha);
    v.b = multiply(color.b, alpha);
    v.a = static_cast<uint8_t>(alpha);
    const GlyphAtlas& glyphAtlas = atlas->getGlyphAtlas();
    for (const GlyphQuad& q : quads) {
        // Texture coordinates are fractions of the page size at this moment, which is why a new
        // atlas version forces a rebuild.
        const float atlasWidth = float(glyphAtlas.getPageWidth(q.page));
        const float atlasHeight = float(glyphAtlas.getPageHeight(q.page));
        const float u0 = float(q.atlasX) / atlasWidth;
        const float u1 = float(q.atlasX + q.width) / atlasWidth;
        const float v0 = float(q.atlasY) / atlasHeight;
        const float v1 = float(q.atlasY + q.height) / atlasHeight;
        // Top left, bottom left, top right, bottom right. The top edge takes the smaller v, as a
        // glyph's rows run downwards in the atlas while y runs up in the label.
        const float corners[4][4] = {{q.left, q.top, u0, v0},
                                     {q.left, q.bottom, u0, v1},
                                     {q.right, q.top, u1, v0},
                                     {q.right, q.bottom, u1, v1}};
        for (const auto& c : corners) {
            v.x = c[0] + offset.x;
            v.y = c[1] + offset.y;
            v.u = c[2];
            v.v = c[3];
            localVertices.push_back(v);
        }
        quadPages.push_back(q.page);
    }
}

// The fill colour takes the low 32 bits and the opacity the next 8. The fill must be computed as
// in buildGeometry, or a change of node colour could go unnoticed.
uint64_t Label::colourKey() const {
    const Color4B fill(multiply(textColor.r, displayedColor.r), multiply(textColor.g, displayedColor.g),
                       multiply(textColor.b, displayedColor.b), textColor.a);
    return uint64_t(pack(fill)) | uint64_t(displayedOpacity) << 32;
}

void Label::buildGeometry() {
    ++gGeometryBuilds;
    localVertices.clear();
    quadPages.clear();
    // The order of the appendQuads calls is the drawing order. With an outline the shadow takes
    // the wider outline shape; without one the second call adds nothing.
    if (shadowEnabled) {
        appendQuads(outlineQuads.empty() ? glyphQuads : outlineQuads, Vec2(shadowOffset.width, shadowOffset.height),
                    shadowColor);
    }
    appendQuads(outlineQuads, Vec2(), outlineColor);
    const Color4B fill(multiply(textColor.r, displayedColor.r), multiply(textColor.g, displayedColor.g),
                       multiply(textColor.b, displayedColor.b), textColor.a);
    appendQuads(glyphQuads, Vec2(), fill);
    // Sized here so that draw can write by index; clearing worldValid makes it fill every entry
    // even if the label has not moved.
    vertices.resize(localVertices.size());
    geometryDirty = false;
    builtAtlasVersion = atlas->getVersion();
    builtColourKey = colourKey();
    worldValid = false;
}

void Label::draw(Renderer& renderer, const glm::mat4& m, uint32_t flags) {
    if (glyphQuads.empty() && outlineQuads.empty()) return;

    // Outline and shadow colours are set with their effect, which marks the geometry;
    // node colour and opacity change outside the label and are compared here.
    if (geometryDirty || builtAtlasVersion != atlas->getVersion() || builtColourKey != colourKey()) {
        buildGeometry();
    }
    // As for sprites: the flag says the path from the root moved; the comparison
    // catches a different parent transform without it.
    if (!worldValid || (flags & kFlagTransformDirty) != 0 || m != drawnTransform) {
        for (std::size_t i = 0; i < localVertices.size(); ++i) {
            const Vertex& local = localVertices[i];
            Vertex& out = vertices[i];
            // Copies colour and texture coordinates along with the position, which the next three
            // lines replace.
            out = local;
            out.x = m[0][0] * local.x + m[1][0] * local.y + m[3][0];
            out.y = m[0][1] * local.x + m[1][1] * local.y + m[3][1];
            out.z = m[0][2] * local.x + m[1][2] * local.y + m[3][2];
        }
        drawnTransform = m;
        worldValid = true;
    }

    // One command for each run of quads on one page (mostly the whole label), so that
    // shadows, outlines and glyphs keep their order.
    const GlyphAtlas& glyphAtlas = atlas->getGlyphAtlas();
    const std::size_t quadCount = quadPages.size();
    std::size_t first = 0;
    // Pages 0, 0, 1, 0 give three commands: joining the last quad with the first two would change
    // what covers what. A run also ends at 16384 quads, the limit of 16-bit indices.
    while (first < quadCount) {
        const int page = quadPages[first];
        std::size_t end = first + 1;
        while (end < quadCount && end - first < kQuadsPerCommand && quadPages[end] == page) ++end;
        renderer.addQuads(glyphAtlas.getPageTexture(page), BlendFunc::premultiplied(), vertices.data() + first * 4,
                          end - first);
        first = end;
    }
}

void Label::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Node::describe(fields);
    fields.emplace_back("text", jsonQuote(text));
    fields.emplace_back("font", jsonQuote(fontFile));
    // Written without quotes, as a JSON number: 24.0 becomes 24.
    fields.emplace_back("fontSize", formatString("%g", double(fontSize)));
}

}  // namespace engine
