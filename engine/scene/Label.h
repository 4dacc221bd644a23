// Label: a line (or lines, split at '\n') of text in a TrueType font, shaped by HarfBuzz
// and drawn from its font's glyph atlas (shared by every size of the font, so labels of
// one font batch whatever their size), with an optional outline and a drop shadow. Its
// content size is the text's natural size (outline included); the anchor is the centre.
// Lines are left-aligned; it does not wrap, clip, or blur shadows (a shadow is drawn
// sharp whatever its blur radius).
//
// Drawing order within the label: the shadow of every glyph, then every outline, then
// the glyphs themselves, so that no outline covers a neighbouring glyph. The text colour
// is tinted by the node colour; outline and shadow keep their own colours; the node's
// opacity fades all three.
//
// The glyph quads are built once for each change of text, font, effects or colours (or
// when the shared atlas grows); a frame with none of these only transforms them again,
// and only when the label's transform (or an ancestor's) has changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Node.h"

namespace engine {

class Label : public Node {
public:
    // The label of `text` in the font file `fontFile` (a resource name found through
    // FileUtils) at `fontSize` points (autoreleased); null, with one log line per file,
    // when the file is missing or is not a font.
    static Label* createWithTTF(std::string_view text, std::string_view fontFile, float fontSize);
    bool initWithTTF(std::string_view text, std::string_view fontFile, float fontSize);

    void setString(std::string_view text);
    const std::string& getString() const { return text; }
    const std::string& getFontFile() const { return fontFile; }
    float getFontSize() const { return fontSize; }

    // Colour of the glyphs (default opaque white), multiplied by the node colour.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor; }

    // An outline `outlineSize` points wide around every glyph; 0 or less removes it.
    // It grows the content size by the outline on every side.
    void enableOutline(const Color4B& color, int outlineSize);
    int getOutlineSize() const { return outlineSize; }
    const Color4B& getOutlineColor() const { return outlineColor; }

    // A copy of the glyphs' shape (with the outline, if any) in `color`, `offset` points
    // away (y up), drawn under the text. Blur is not drawn: a radius above 0 logs once.
    void enableShadow(const Color4B& color, const Size& offset, int blurRadius = 0);
    void disableShadow();
    bool isShadowEnabled() const { return shadowEnabled; }
    const Color4B& getShadowColor() const { return shadowColor; }
    const Size& getShadowOffset() const { return shadowOffset; }

    void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags) override;

    std::string_view getTypeName() const override { return "Label"; }
    // "text", "font" and "fontSize".
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

    // How many times any label has built its glyph quads, since the process started
    // (tests watch it stay still while nothing changes).
    static uint64_t geometryBuildCount();

protected:
    friend class Factory;
    Label();

private:
    // A glyph bitmap placed in the label: corners in points (y up) and its atlas rectangle.
    struct GlyphQuad {
        float left = 0, bottom = 0, right = 0, top = 0;
        int page = 0, atlasX = 0, atlasY = 0, width = 0, height = 0;
    };

    // Glyph size in atlas pixels for the font size: points × content scale.
    int pixelSizeFor(float points) const;
    void layout();
    // The label's quads in node space with their colours, for the atlas as it is now.
    void buildGeometry();
    void appendQuads(const std::vector<GlyphQuad>& quads, Vec2 offset, Color4B color);
    // Packed colours and opacity the geometry was built with.
    uint64_t colourKey() const;

    std::string text;
    std::string fontFile;
    float fontSize = 0.0f;   // points
    float pointsPerPixel = 1.0f;
    Ref<FontAtlas> atlas;
    Color4B textColor{255, 255, 255, 255};
    int outlineSize = 0;     // points
    Color4B outlineColor{0, 0, 0, 255};
    bool shadowEnabled = false;
    Color4B shadowColor{0, 0, 0, 255};
    Size shadowOffset;       // points

    std::vector<GlyphQuad> glyphQuads;    // the text
    std::vector<GlyphQuad> outlineQuads;  // outlines (also the shadow's shape when outlined)
    // Reused so that a steady label allocates nothing.
    std::vector<FontAtlas::Placement> placements;
    std::vector<Vertex> localVertices;  // node space, four per quad
    std::vector<int> quadPages;         // the atlas page of each quad, in drawing order
    std::vector<Vertex> vertices;       // world space, as last drawn
    bool geometryDirty = true;
    uint64_t builtAtlasVersion = 0;
    uint64_t builtColourKey = 0;
    bool worldValid = false;
    glm::mat4 drawnTransform{1.0f};
};

}  // namespace engine
