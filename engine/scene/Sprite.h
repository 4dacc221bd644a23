// Sprite: a node that shows a rectangle of a texture as one quad. The rectangle comes from
// a whole image, a texture rectangle in points (which may be larger than the image: with
// a repeating sampler the image then tiles), or a sprite frame from a sheet (possibly
// stored rotated and trimmed: the quad sits inside the frame's original size). Colour and
// opacity tint the quad; flips mirror it. It draws nothing without a texture and does not
// batch on its own: the renderer merges consecutive quads of the same state. Its corners
// are transformed to world space again only when its transform (or an ancestor's) has
// changed since the last draw, or its rectangle, flips or colour did.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
public:
    // Factories give autoreleased sprites, or null when the image or frame is missing
    // (a missing image leaves its node out).
    static Sprite* create();  // no texture: draws nothing until given one
    static Sprite* create(std::string_view imagePath);  // through the texture cache
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(std::string_view frameName);  // sprite-frame cache

    bool init() override;
    virtual bool initWithFile(std::string_view imagePath);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(std::string_view frameName);

    // Replaces the texture (retained). An empty sprite also takes the texture's whole
    // rectangle; otherwise the texture rectangle stays. A different texture forgets the
    // sprite frame.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture.get(); }

    // Rectangle of the texture in points (origin top-left of the image, y down, as sheets
    // give it); sets the content size to the rectangle's size. Forgets the sprite frame.
    void setTextureRect(const Rect& rectInPoints);
    // With `rotated` the rectangle is stored turned 90° clockwise in the texture (its size
    // is the unrotated one); `untrimmedSize` becomes the content size and the quad is
    // centred in it.
    virtual void setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect; }
    bool isTextureRectRotated() const { return rectRotated; }
    // Bottom-left of the quad inside the content size (non-zero for trimmed frames).
    const Vec2& getOffsetPosition() const { return offsetPosition; }

    // Shows `frame` (retained): its texture, rectangle, rotation and trim. Null is ignored.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // The frame last set, or null when the sprite shows a texture or a rectangle of its own.
    SpriteFrame* getSpriteFrame() const { return spriteFrame.get(); }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX; }
    bool isFlippedY() const { return flippedY; }

    void setBlendFunc(BlendFunc blend) { blendFunc = blend; }
    BlendFunc getBlendFunc() const { return blendFunc; }

    // Shader program handle of the backend (0: the default sprite program) and the uniform
    // values drawn with it; a uniform of a name already set is replaced.
    void setProgram(uint64_t programHandle) { program = programHandle; }
    uint64_t getProgram() const { return program; }
    void setUniform(const UniformValue& value);
    const std::vector<UniformValue>& getUniforms() const { return uniforms; }
    void clearUniforms();
    // A program with its uniform values (retained): while set, it is drawn with instead
    // of setProgram and setUniform. Null goes back to those.
    void setProgramState(ProgramState* state) { programState.reset(state); }
    ProgramState* getProgramState() const { return programState.get(); }

    void setContentSize(Size size) override;

    void draw(Renderer& renderer, const glm::mat4& transform, uint32_t flags) override;

    std::string_view getTypeName() const override { return "Sprite"; }
    // "frame": the frame's name; otherwise "texture": the texture's path.
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class Factory;
    Sprite();

    // Sets rectangle, rotation, content size and quad offset; the frame is left alone.
    void applyTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize, Vec2 frameOffset);
    void updateOffsetPosition();
    void updateLocalQuad();

    // The displayed colour and opacity as vertex colours: premultiplied, since the
    // colour channels carry the opacity; `packed` holds r, g, b, a from the low byte up.
    struct VertexColour {
        uint8_t r, g, b, a;
        uint32_t packed;
    };
    VertexColour vertexColour() const;

    Ref<Texture2D> texture;
    Ref<SpriteFrame> spriteFrame;
    Rect rect;                      // points, in the texture
    bool rectRotated = false;
    Vec2 frameOffset;               // points: trimmed centre − original centre (y up)
    Vec2 offsetPosition;            // points: quad's bottom-left in the content size
    bool flippedX = false;
    bool flippedY = false;
    BlendFunc blendFunc = BlendFunc::premultiplied();
    uint64_t program = 0;
    std::vector<UniformValue> uniforms;
    Ref<ProgramState> programState;

    // Corners in node space with texture coordinates: top-left, bottom-left, top-right,
    // bottom-right (the renderer's quad order). Rebuilt when `quadDirty`.
    Vertex localQuad[4];
    bool quadDirty = true;
    bool clampS = false;  // the texture coordinates stay inside the image on this axis
    bool clampT = false;
    uint64_t uniformsHash = 0;  // of `uniforms`

private:
    // The quad as last drawn: world-space corners and colour, and the transform that put
    // them there.
    QuadCommand drawn;
    // The bands of `drawn` where the frame shows, when the frame knows them (reused).
    std::vector<QuadCommand> drawnBands;
    // Whether the frame's coverage bands can stand in for the whole quad.
    bool drawsBands() const;
    // Sets what the sprite's opaque texels hide of what lies under it (QuadCommand::hides*)
    // in the drawn quad, or clears it.
    void markHiddenArea(QuadCommand& quad) const;
    glm::mat4 drawnTransform{1.0f};
    bool drawnValid = false;
    uint32_t drawnColour = 0;  // premultiplied r, g, b, a packed; valid with drawnValid
};

}  // namespace engine
