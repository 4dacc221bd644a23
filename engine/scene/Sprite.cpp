#include "engine/scene/Sprite.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/Factory.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/JsonString.h"

namespace engine {

Sprite::Sprite() { anchorPoint = Vec2(0.5f, 0.5f); }

Sprite* Sprite::create() {
    return Factory::make<Sprite>([](Sprite& s) { return s.init(); });
}

Sprite* Sprite::create(std::string_view imagePath) {
    return Factory::make<Sprite>([imagePath](Sprite& s) { return s.initWithFile(imagePath); });
}

Sprite* Sprite::createWithTexture(Texture2D* tex) {
    return Factory::make<Sprite>([tex](Sprite& s) { return s.initWithTexture(tex); });
}

Sprite* Sprite::createWithTexture(Texture2D* tex, const Rect& rectInPoints, bool rotated) {
    return Factory::make<Sprite>([&](Sprite& s) { return s.initWithTexture(tex, rectInPoints, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return Factory::make<Sprite>([frame](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(std::string_view frameName) {
    return Factory::make<Sprite>([frameName](Sprite& s) { return s.initWithSpriteFrameName(frameName); });
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(std::string_view imagePath) {
    Texture2D* tex = TextureCache::getInstance().addImage(imagePath);
    return tex != nullptr && initWithTexture(tex);
}

bool Sprite::initWithTexture(Texture2D* tex) {
    if (tex == nullptr) return false;
    const Size size = tex->getContentSize();
    // Goes through the virtual overload, so a subclass that overrides the rectangle form also sees
    // whole-image creation.
    return initWithTexture(tex, Rect(0.0f, 0.0f, size.width, size.height), false);
}

bool Sprite::initWithTexture(Texture2D* tex, const Rect& rectInPoints, bool rotated) {
    // Node::init, not init(): a subclass's init() may itself call these initialisers.
    if (tex == nullptr || !Node::init()) return false;
    texture.reset(tex);
    // Content size and rectangle are equal and the trim offset is zero, so offsetPosition becomes
    // (0, 0) and the quad fills the node.
    applyTextureRect(rectInPoints, rotated, rectInPoints.size, Vec2());
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // setSpriteFrame returns silently on null, so a missing frame has to be caught here for the
    // initialiser to report failure. A failed name lookup takes this path too.
    if (frame == nullptr || frame->getTexture() == nullptr || !Node::init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(std::string_view frameName) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(frameName));
}

void Sprite::setTexture(Texture2D* tex) {
    // Setting the current texture again changes nothing, so the sprite frame and its trim survive.
    if (tex == texture.get()) return;
    // Held first: the sprite frame may hold the only other reference to `tex`.
    Ref<Texture2D> keep(tex);
    spriteFrame = nullptr;
    texture = std::move(keep);
    if (texture && rect.size.width == 0.0f && rect.size.height == 0.0f) {
        const Size size = texture->getContentSize();
        applyTextureRect(Rect(0.0f, 0.0f, size.width, size.height), false, size, Vec2());
    }
    // Needed even when the rectangle stays: texture coordinates are divided by the texture's size,
    // which may differ in the new one.
    quadDirty = true;
}

void Sprite::setTextureRect(const Rect& rectInPoints) { setTextureRect(rectInPoints, false, rectInPoints.size); }

void Sprite::setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize) {
    spriteFrame = nullptr;
    applyTextureRect(rectInPoints, rotated, untrimmedSize, Vec2());
}

void Sprite::applyTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize, Vec2 offset) {
    rect = rectInPoints;
    rectRotated = rotated;
    frameOffset = offset;
    // The qualified call goes past this class's virtual setContentSize. The content size must be
    // set before updateOffsetPosition, which reads it together with the new rectangle and offset.
    Node::setContentSize(untrimmedSize);
    updateOffsetPosition();
    quadDirty = true;
}

// For example, a rectangle 60 wide in a content size of 100 with a frame offset of 5 gives (100 -
// 60) * 0.5 + 5 = 25.
void Sprite::updateOffsetPosition() {
    // The (trimmed) quad is centred in the content size, moved by the frame's offset.
    offsetPosition = Vec2((contentSize.width - rect.size.width) * 0.5f + frameOffset.x,
                          (contentSize.height - rect.size.height) * 0.5f + frameOffset.y);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) return;
    Ref<SpriteFrame> keep(frame);
    texture.reset(frame->getTexture());
    const Rect frameRect = frame->getRect();
    Size original = frame->getOriginalSize();
    // A frame without a usable original size on either axis counts as untrimmed: a 40 by 30
    // rectangle with an original of 0 by 0 gets a content size of 40 by 30.
    if (original.width <= 0.0f || original.height <= 0.0f) original = frameRect.size;
    applyTextureRect(frameRect, frame->isRotated(), original, frame->getOffset());
    // Stored last, after the frame's data has been applied; applyTextureRect leaves this member
    // alone, and the previous frame is released here.
    spriteFrame = std::move(keep);
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX) return;
    flippedX = flipped;
    quadDirty = true;
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY) return;
    flippedY = flipped;
    quadDirty = true;
}

// Uniforms are matched by name. A replaced one keeps its place in the list and a new one goes to
// the end; a nameId of 0 is filled in from the name first.
void Sprite::setUniform(const UniformValue& value) {
    UniformValue named = value;
    if (named.nameId == 0) named.nameId = uniformNameId(named.name);
    bool replaced = false;
    for (UniformValue& u : uniforms) {
        if (u.name == named.name) {
            u = named;
            replaced = true;
            break;
        }
    }
    if (!replaced) uniforms.push_back(named);
    // The hash covers the whole list and travels with the list in each draw command, so every
    // change to the list has to renew it.
    uniformsHash = hashUniforms(uniforms);
}

void Sprite::clearUniforms() {
    uniforms.clear();
    uniformsHash = 0;
}

// For example, a quad 60 wide at offset 20 stays at 20 when the content grows from 100 to 120, but
// flipped it moves from 100 - 20 - 60 = 20 to 40.
void Sprite::setContentSize(Size size) {
    // The quad keeps its place; only a flip, which mirrors within the content, moves it.
    Node::setContentSize(size);
    quadDirty = true;
}

void Sprite::updateLocalQuad() {
    quadDirty = false;
    const float w = rect.size.width;
    const float h = rect.size.height;

    // A flip mirrors the quad's placement in the content size too.
    float x0 = offsetPosition.x;
    float y0 = offsetPosition.y;
    // With a content size of 100, a width of 60 and an offset of 25, the flipped quad starts at
    // 100 - 25 - 60 = 15.
    if (flippedX) x0 = contentSize.width - offsetPosition.x - w;
    if (flippedY) y0 = contentSize.height - offsetPosition.y - h;
    const float x1 = x0 + w;
    const float y1 = y0 + h;
    localQuad[0].x = x0; localQuad[0].y = y1;  // top-left
    localQuad[1].x = x0; localQuad[1].y = y0;  // bottom-left
    localQuad[2].x = x1; localQuad[2].y = y1;  // top-right
    localQuad[3].x = x1; localQuad[3].y = y0;  // bottom-right

    // Texture coordinates: (0, 0) is the image's top-left; beyond 1 the sampler's wrap
    // decides (a rectangle larger than the image repeats it).
    float tw = 1.0f;
    float th = 1.0f;
    // A divisor stays 1 when there is no texture or its size is zero on that axis, which avoids a
    // division by zero.
    if (texture) {
        const Size size = texture->getContentSize();
        if (size.width > 0.0f) tw = size.width;
        if (size.height > 0.0f) th = size.height;
    }
    std::array<Vec2, 4> uv = SpriteFrame::texCoordsOf(rect, rectRotated, tw, th);
    Vec2& tl = uv[0];
    Vec2& bl = uv[1];
    Vec2& tr = uv[2];
    Vec2& br = uv[3];
    // Flips exchange texture coordinates between corners instead of moving the corners, so the
    // vertex order of the quad stays the same.
    if (flippedX) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (flippedY) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    // The starting values lie within 0 to 1 and so cannot change the outcome of the tests below. A
    // rectangle 128 wide on an image 64 wide reaches u = 2, which turns clampS off.
    float lowU = 1.0f, highU = 0.0f, lowV = 1.0f, highV = 0.0f;
    for (int i = 0; i < 4; ++i) {
        localQuad[i].u = uv[i].x;
        localQuad[i].v = uv[i].y;
        lowU = std::min(lowU, uv[i].x);
        highU = std::max(highU, uv[i].x);
        lowV = std::min(lowV, uv[i].y);
        highV = std::max(highV, uv[i].y);
    }
    // Inside the image on an axis, a repeating sampler would only let filtering at the
    // quad's edge pick up the opposite edge of the image (a seam between tiles).
    clampS = lowU >= 0.0f && highU <= 1.0f;
    clampT = lowV >= 0.0f && highV <= 1.0f;
    // The corners change with the rectangle.
    drawnValid = false;
}

void Sprite::draw(Renderer& renderer, const glm::mat4& m, uint32_t flags) {
    if (!texture) return;
    if (quadDirty) updateLocalQuad();

    QuadCommand& quad = drawn;
    quad.texture = texture.get();
    quad.program = program;
    quad.uniforms = uniforms.empty() ? nullptr : &uniforms;
    quad.uniformsHash = uniformsHash;
    if (programState) {
        quad.program = programState->getProgram()->getHandle(renderer.getBackend());
        const std::vector<UniformValue>& stateUniforms = programState->getUniforms();
        quad.uniforms = stateUniforms.empty() ? nullptr : &stateUniforms;
        quad.uniformsHash = programState->getUniformsHash();
    }
    quad.blend = blendFunc;
    quad.clampS = clampS;
    quad.clampT = clampT;

    // Only what moved is transformed again. The flag says the path from the root moved;
    // the comparison catches a different parent transform without it (a render texture
    // drawing the node elsewhere).
    const bool moved = !drawnValid || (flags & kFlagTransformDirty) != 0 || m != drawnTransform;
    if (moved) {
        for (int i = 0; i < 4; ++i) {
            const Vertex& local = localQuad[i];
            Vertex& out = quad.vertices[i];
            out.x = m[0][0] * local.x + m[1][0] * local.y + m[3][0];
            out.y = m[0][1] * local.x + m[1][1] * local.y + m[3][1];
            out.z = m[0][2] * local.x + m[1][2] * local.y + m[3][2];
            out.u = local.u;
            out.v = local.v;
        }
        drawnTransform = m;
    }
    const VertexColour colour = vertexColour();
    if (!drawnValid || colour.packed != drawnColour) {
        for (Vertex& out : quad.vertices) {
            out.r = colour.r;
            out.g = colour.g;
            out.b = colour.b;
            out.a = colour.a;
        }
        drawnColour = colour.packed;
    }
    drawnValid = true;
    markHiddenArea(quad);
    if (!drawsBands()) {
        renderer.addQuad(quad);
        return;
    }
    // Only where the image shows: each band is the same quad cut down, its corners
    // interpolated from the whole quad's, so every pixel samples as before.
    const std::vector<CoverageBand>& bands = spriteFrame->getCoverage();
    drawnBands.resize(bands.size(), quad);
    const auto at = [&quad](float fx, float fy) {
        const auto mix = [](const Vertex& a, const Vertex& b, float t) {
            Vertex v = a;
            v.x = a.x + (b.x - a.x) * t;
            v.y = a.y + (b.y - a.y) * t;
            v.z = a.z + (b.z - a.z) * t;
            v.u = a.u + (b.u - a.u) * t;
            v.v = a.v + (b.v - a.v) * t;
            return v;
        };
        return mix(mix(quad.vertices[0], quad.vertices[2], fx), mix(quad.vertices[1], quad.vertices[3], fx), fy);
    };
    std::size_t firstDrawnBand = bands.size();
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const CoverageBand& band = bands[i];
        if (!(band.right > band.left) || !(band.bottom > band.top)) continue;
        if (firstDrawnBand == bands.size()) firstDrawnBand = i;
        QuadCommand& part = drawnBands[i];
        part.texture = quad.texture;
        part.blend = quad.blend;
        part.clampS = quad.clampS;
        part.clampT = quad.clampT;
        part.vertices[0] = at(band.left, band.top);
        part.vertices[1] = at(band.left, band.bottom);
        part.vertices[2] = at(band.right, band.top);
        part.vertices[3] = at(band.right, band.bottom);
        // The first band drawn carries what the sprite hides: its other bands come after it.
        const bool first = i == firstDrawnBand;
        part.hidesMinX = first ? quad.hidesMinX : 0.0f;
        part.hidesMinY = first ? quad.hidesMinY : 0.0f;
        part.hidesMaxX = first ? quad.hidesMaxX : 0.0f;
        part.hidesMaxY = first ? quad.hidesMaxY : 0.0f;
        renderer.addQuad(part);
    }
}

void Sprite::markHiddenArea(QuadCommand& quad) const {
    quad.hidesMinX = quad.hidesMinY = quad.hidesMaxX = quad.hidesMaxY = 0.0f;
    if (!spriteFrame || spriteFrame->getOpaqueRect().size.width <= 0.0f) return;
    // The frame shown whole and upright, opaque, over what lies under it with the
    // standard program, unturned, and no mipmaps (whose smaller levels reach further).
    const Vertex* v = quad.vertices;
    const bool upright = v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[2].y && v[1].y == v[3].y;
    if (!upright || displayedOpacity != 255 || blendFunc != BlendFunc::premultiplied() ||
        spriteFrame->getTexture() != texture.get() || rectRotated || flippedX || flippedY || programState ||
        program != 0 || !uniforms.empty() || texture->getSampler().mipmaps != MipmapFilter::None ||
        rect != spriteFrame->getRect()) {
        return;
    }
    // A texel inside the opaque texels on every side: linear filtering there reads
    // opaque texels only.
    const Rect& opaque = spriteFrame->getOpaqueRect();
    const Size& frameSize = spriteFrame->getRectInPixels().size;
    const float left = (opaque.getMinX() + 1.0f) / frameSize.width;
    const float right = (opaque.getMaxX() - 1.0f) / frameSize.width;
    const float top = (opaque.getMinY() + 1.0f) / frameSize.height;
    const float bottom = (opaque.getMaxY() - 1.0f) / frameSize.height;
    if (!(right > left) || !(bottom > top)) return;
    const float x0 = v[0].x + (v[2].x - v[0].x) * left;
    const float x1 = v[0].x + (v[2].x - v[0].x) * right;
    const float y0 = v[0].y + (v[1].y - v[0].y) * top;
    const float y1 = v[0].y + (v[1].y - v[0].y) * bottom;
    quad.hidesMinX = std::min(x0, x1);
    quad.hidesMaxX = std::max(x0, x1);
    quad.hidesMinY = std::min(y0, y1);
    quad.hidesMaxY = std::max(y0, y1);
}

bool Sprite::drawsBands() const {
    // The frame shown whole, upright, with the standard program and no mipmaps (whose
    // smaller levels reach further than a texel).
    return spriteFrame && !spriteFrame->getCoverage().empty() && spriteFrame->getTexture() == texture.get() &&
           !rectRotated && !flippedX && !flippedY && !programState && program == 0 && uniforms.empty() &&
           texture->getSampler().mipmaps == MipmapFilter::None && rect == spriteFrame->getRect();
}

Sprite::VertexColour Sprite::vertexColour() const {
    const unsigned alpha = displayedOpacity;
    // Adding 127 before dividing rounds to the nearest value: 200 at opacity 128 gives (25600 +
    // 127) / 255 = 100, and 255 at opacity 255 stays 255.
    const auto premultiply = [alpha](uint8_t c) { return static_cast<uint8_t>((c * alpha + 127u) / 255u); };
    VertexColour colour;
    colour.r = premultiply(displayedColor.r);
    colour.g = premultiply(displayedColor.g);
    colour.b = premultiply(displayedColor.b);
    colour.a = static_cast<uint8_t>(alpha);
    // For example, r, g, b, a of 1, 2, 3, 4 pack to 0x04030201, so one comparison detects a change
    // in any channel.
    colour.packed = uint32_t(colour.r) | uint32_t(colour.g) << 8 | uint32_t(colour.b) << 16 | uint32_t(colour.a) << 24;
    return colour;
}

void Sprite::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Node::describe(fields);
    // A frame with an empty name falls through to the texture's path.
    if (spriteFrame && !spriteFrame->getName().empty()) {
        fields.emplace_back("frame", jsonQuote(spriteFrame->getName()));
    } else if (texture) {
        fields.emplace_back("texture", jsonQuote(texture->getPath()));
    }
}

}  // namespace engine
