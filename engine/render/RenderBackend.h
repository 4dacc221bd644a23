// RenderBackend: the one interface between the renderer's command queue and a GPU API.
// The Renderer batches the frame's commands and calls these operations; a backend knows
// nothing of nodes. Two backends exist: GLES 3 (window and headless EGL) and null (draws
// nothing, counts what it was asked to draw). Handles are opaque non-zero numbers; 0
// means "none" (for a program: the default sprite program; for a target: the window).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace engine {

// One vertex of a 2D batch: position in world units, premultiplied colour, texture coords
// ((0, 0) is the top-left of the image, whose rows run from the top; beyond 1 the
// texture's wrap mode applies).
struct Vertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f, v = 0.0f;
};

enum class BlendFactor { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusDstColor };
struct BlendFunc {
    BlendFactor src = BlendFactor::One;  // premultiplied alpha by default
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc premultiplied() { return {}; }
    static constexpr BlendFunc additive() { return {BlendFactor::One, BlendFactor::One}; }
    static constexpr BlendFunc disabled() { return {BlendFactor::One, BlendFactor::Zero}; }
};

// A named uniform value set on a program state; floats only, 1 to 4 components or a
// 4x4 matrix (16). `nameId` is the name's number from uniformNameId (0: not looked up
// yet), which lets a backend find the uniform's location without comparing strings;
// ProgramState and Sprite fill it in.
struct UniformValue {
    std::string name;
    int components = 0;
    float values[16]{};
    uint32_t nameId = 0;

    // Same name and the same value (components beyond `components` do not count).
    bool operator==(const UniformValue& other) const;
};

// A small number for a uniform name, the same for every call with that name in this
// process (never 0).
uint32_t uniformNameId(std::string_view name);
// A hash of the names and values of a uniform list, for comparing lists by value.
uint64_t hashUniforms(const std::vector<UniformValue>& uniforms);

// One draw: triangles from `vertices` by `indices`, all with the same state.
struct DrawBatch {
    const Vertex* vertices = nullptr;
    std::size_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    std::size_t indexCount = 0;
    enum class Primitive { Triangles, Lines } primitive = Primitive::Triangles;
    float lineWidth = 1.0f;
    Texture2D* texture = nullptr;        // null: plain colour
    uint64_t program = 0;                // 0: the default sprite program
    const std::vector<UniformValue>* uniforms = nullptr;
    BlendFunc blend;
    glm::mat4 viewProjection{1.0f};
    bool depthTest = false;
    // The texture coordinates stay inside the image on this axis: sample it clamped to
    // the edge whatever the texture's wrap mode, so that filtering at the edge of the
    // geometry does not reach the opposite edge of the image.
    bool clampS = false;
    bool clampT = false;
    // The indices are 0, 1, 2, 2, 1, 3 for each run of four vertices: the backend may
    // draw from a static index buffer of that pattern instead of streaming them.
    bool quadIndices = false;
};

// One vertex of a 3D mesh, as models are uploaded: position and normal in the mesh's
// own space, texture coordinates ((0, 0) the top-left of the image), up to four joints
// (indices into the draw's joint palette) with their weights, which sum to 1, and the
// smoothed normal of every vertex at its place (the direction an outline hull is pushed
// out, so that the hull of a hard-edged model stays closed at its corners).
struct MeshVertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float u = 0.0f, v = 0.0f;
    uint8_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float smoothNormal[3] = {0.0f, 0.0f, 1.0f};
};

// Joints one mesh draw can use: the palette lives in a uniform block of this many 4x4
// matrices (8 KiB, half the smallest block size GLES 3 guarantees).
inline constexpr uint32_t kMaxMeshJoints = 128;

// How a mesh draw meets the depth buffer and the picture behind it.
struct MeshRenderState {
    enum class Cull { None, Back, Front };
    Cull cull = Cull::Back;  // faces counter-clockwise on screen are the front
    bool depthTest = true;   // less-or-equal
    bool depthWrite = true;
    bool blend = true;
    BlendFunc blendFunc = BlendFunc::premultiplied();
    bool operator==(const MeshRenderState&) const = default;
};

// One draw of a range of an uploaded mesh, skinned on the GPU: each vertex is moved by
// the weighted sum of its joints' palette matrices, then by `model`, then projected.
struct MeshDraw {
    uint64_t mesh = 0;  // from createMesh
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    const glm::mat4* joints = nullptr;  // mesh space ← bind space, per joint
    uint32_t jointCount = 0;            // at most kMaxMeshJoints
    glm::mat4 model{1.0f};              // world ← mesh
    glm::mat4 viewProjection{1.0f};
    Texture2D* texture = nullptr;  // null: plain colour
    uint64_t program = 0;          // 0: the standard skinned program
    const std::vector<UniformValue>* uniforms = nullptr;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // premultiplied tint
    MeshRenderState state;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual std::string_view name() const = 0;
    // False for the null backend: nothing reaches pixels.
    virtual bool drawsPixels() const = 0;

    // Starts a frame on the window (or headless surface) of this size in pixels.
    virtual void beginFrame(int widthPixels, int heightPixels) = 0;
    virtual void endFrame() = 0;  // presents (window) or finishes (headless)

    // Makes `target` (0 = the frame) current, with its viewport; clears when asked.
    virtual void bindTarget(uint64_t target) = 0;
    // Clears the whole current target (for the frame: border included).
    virtual void clear(Color4F color, bool clearColor, bool clearDepthStencil) = 0;
    // Where drawing into the frame goes, in frame pixels from the bottom-left (may be
    // fractional and reach past the frame); the whole frame until set. Takes effect at
    // the next bindTarget(0). Backends that draw no pixels may ignore it.
    virtual void setFrameViewport(const Rect& pixels) { (void)pixels; }

    // Uploads the texture if it has no handle yet (and sets it); applies its sampler.
    virtual void prepareTexture(Texture2D& texture) = 0;
    virtual void releaseTexture(uint64_t handle) = 0;

    // Builds a program from GLSL ES 3.00 sources; 0 and a message in `error` on failure.
    virtual uint64_t createProgram(std::string_view vertexSource, std::string_view fragmentSource,
                                   std::string* error) = 0;
    virtual void releaseProgram(uint64_t program) = 0;

    // Render targets: a colour texture of RGBA8 with an optional D24S8 depth-stencil.
    virtual uint64_t createTarget(Texture2D& colour, bool depthStencil) = 0;
    virtual void releaseTarget(uint64_t target) = 0;

    virtual void draw(const DrawBatch& batch) = 0;

    // Meshes: vertices and 32-bit indices uploaded once; 0 when the backend cannot. A
    // backend without 3D draws nothing for them.
    virtual uint64_t createMesh(const MeshVertex* vertices, std::size_t vertexCount, const uint32_t* indices,
                                std::size_t indexCount) {
        (void)vertices, (void)vertexCount, (void)indices, (void)indexCount;
        return 0;
    }
    virtual void releaseMesh(uint64_t mesh) { (void)mesh; }
    virtual void drawMesh(const MeshDraw& draw) { (void)draw; }

    // Reads straight (un-premultiplied is the caller's business) RGBA8 pixels of the
    // current target, rows from the top. False when the backend cannot read.
    virtual bool readPixels(int x, int y, int width, int height, uint8_t* rgba) = 0;
};

}  // namespace engine
