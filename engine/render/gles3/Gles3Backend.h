// Gles3Backend: the render backend on OpenGL ES 3.0. It streams the renderer's batches
// through one vertex and one index buffer (quads use a static index buffer), draws them
// with the standard sprite program or a program built from the game's sources (one GL
// program per pair of sources, however many ask for it), uploads textures on first use
// (single-channel ones as R8 read as premultiplied white; changed rows alone later;
// block-compressed ones, ASTC or ETC2, level by level, when the GL samples them),
// makes mipmaps for textures whose sampler asks for them, applies each texture's sampler
// settings per draw, and renders into framebuffer objects for render targets. Drawing
// into the frame goes to the frame viewport (fractional edges kept exact by the
// projection), scissored to it. An allocation the driver refuses (out of GPU memory)
// leaves that texture or batch undrawn and is logged once. It does not own a window: the
// frame (target 0) belongs to a GlSurface, which the backend asks for the frame's
// framebuffer and size. It does not sort, batch or count draws; the Renderer does.
// Plain-colour batches of the standard program draw through a colour program that
// samples nothing. The overdraw view (setOverdrawView) draws every fragment of every
// program as one additive step, so the frame shows how many layers each pixel cost.
//
// Handles given out (textures, programs, targets) carry the backend's own serial number
// in their high 32 bits, so a handle left over from an earlier backend (a texture cached
// across a context change) is recognised as foreign: such a texture is uploaded again,
// from its CPU pixels or, when those were dropped, from its file.
//
//   std::string reason;
//   auto backend = engine::Gles3Backend::create(std::move(surface), &reason);
//   if (!backend) { /* fall back to the null backend, say `reason` once */ }
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/KtxImage.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/gles3/GlProgram.h"
#include "engine/render/gles3/GlSurface.h"

namespace engine {

class Gles3Backend final : public RenderBackend {
public:
    // Takes over `surface` (its context becomes current). Null, with the reason in
    // `error`, when the context is not GLES 3 or the standard program cannot be built.
    static std::unique_ptr<Gles3Backend> create(std::unique_ptr<GlSurface> surface,
                                                std::string* error);
    ~Gles3Backend() override;
    Gles3Backend(const Gles3Backend&) = delete;
    Gles3Backend& operator=(const Gles3Backend&) = delete;

    std::string_view name() const override { return "gles3"; }
    bool drawsPixels() const override { return true; }

    void beginFrame(int widthPixels, int heightPixels) override;
    void endFrame() override;

    void bindTarget(uint64_t target) override;
    void clear(Color4F color, bool clearColor, bool clearDepthStencil) override;
    void setFrameViewport(const Rect& pixels) override;

    void prepareTexture(Texture2D& texture) override;
    void releaseTexture(uint64_t handle) override;

    // A compile or link failure gives 0, the GL log (one line) in `error` and one log
    // line under the tag "gles3". The same pair of sources gives the same handle (each
    // call to be matched by one releaseProgram).
    uint64_t createProgram(std::string_view vertexSource, std::string_view fragmentSource,
                           std::string* error) override;
    void releaseProgram(uint64_t program) override;

    // `colour` gets GPU storage of its pixel size (and its backend handle) unless it
    // already has a texture of this backend. 0 when the framebuffer is incomplete.
    uint64_t createTarget(Texture2D& colour, bool depthStencil) override;
    void releaseTarget(uint64_t target) override;

    void draw(const DrawBatch& batch) override;

    // Meshes (engine/render/gles3/Gles3Meshes.cpp): one vertex array per mesh, the joint
    // palette streamed into a uniform block per draw; programs without their own
    // `Joints` block, or with inputs other than the standard skinned layout, draw
    // whatever their shaders make of it.
    uint64_t createMesh(const MeshVertex* vertices, std::size_t vertexCount, const uint32_t* indices,
                        std::size_t indexCount) override;
    void releaseMesh(uint64_t mesh) override;
    void drawMesh(const MeshDraw& draw) override;

    // (x, y) is the top-left corner of the rectangle, counted from the target's top-left
    // pixel. False when the rectangle does not lie inside the current target.
    bool readPixels(int x, int y, int width, int height, uint8_t* rgba) override;

    GlSurface& getSurface() { return *surface; }
    // Size of the frame (target 0) in pixels, as the surface reports it.
    int getFrameWidth() const { return surface->getFrameWidth(); }
    int getFrameHeight() const { return surface->getFrameHeight(); }
    // Size of the current target in pixels.
    int getTargetWidth() const { return targetWidth; }
    int getTargetHeight() const { return targetHeight; }
    // Runs at every endFrame just before the surface presents, with the frame bound:
    // the moment to read a window's frame, whose buffer is undefined after the swap.
    void setBeforePresent(std::function<void()> hook) { beforePresent = std::move(hook); }

    // GL programs alive (the standard ones included).
    std::size_t getProgramCount() const { return programs.size(); }

    // The overdraw view: from now on every program is built with a fragment stage that
    // adds kOverdrawColourStep/255 to red and green and 1/255 to blue (additively
    // blended, whatever the draw asks), and colour clears clear to opaque black, so a
    // pixel's blue × 255 is the number of fragments drawn on it. Call it before the
    // first draw: the standard programs are rebuilt, programs made earlier keep their
    // stage.
    void setOverdrawView(bool on);
    bool isOverdrawView() const { return overdrawView; }

private:
    // The uniform block binding of the joint palette, in every program that has one.
    static constexpr uint32_t kJointBlockBinding = 0;

    struct SharedProgram {
        std::string vertexSource;
        std::string fragmentSource;
        uint32_t name = 0;
        int references = 0;
    };
    struct TargetInfo {
        uint32_t texture = 0;       // colour attachment (owned by the Texture2D's handle)
        uint32_t depthStencil = 0;  // renderbuffer, 0 when none
        int width = 0;
        int height = 0;
    };

    Gles3Backend(std::unique_ptr<GlSurface> surface, uint32_t serial);
    bool initialise(std::string* error);

    uint64_t makeHandle(uint32_t glName) const;
    // The GL name inside a handle of this backend; 0 for 0 or a foreign handle.
    uint32_t glNameOf(uint64_t handle) const;

    uint32_t buildProgram(std::string_view vertexSource, std::string_view fragmentSource,
                          std::string* error);
    GlProgram& programFor(uint64_t handle);
    void useProgram(GlProgram& program, const DrawBatch& batch);
    // A view-projection as drawn into the current target: into the frame, corrected so
    // that the viewport's fractional edges fall where they belong.
    glm::mat4 toFrame(const glm::mat4& viewProjection) const;
    // Texture name to sample for `texture`, uploading when needed; 0 when it cannot be
    // drawn (a render target that has no storage in this backend).
    uint32_t textureFor(Texture2D* texture);
    uint32_t samplerFor(const SamplerSettings& settings);
    // Uploads the rows of `texture` changed since its last upload (bound first).
    void uploadChangedRows(Texture2D& texture, uint32_t name);
    // Uploads a compressed texture's levels; 0 when this GL cannot take them.
    uint32_t uploadCompressed(Texture2D& texture);
    // Which compressed formats the GL samples (told to the texture cache).
    void findCompressedFormats();
    void buildMipmaps(Texture2D& texture, uint32_t name);
    void applyBlend(BlendFunc blend);
    void applyDepthTest(bool enabled);
    void bindElementBuffer(uint32_t buffer);
    // Copies the batch into the streaming buffers; returns the byte offsets used, or
    // false when the driver could not give a buffer the room (out of memory).
    bool stream(const DrawBatch& batch, std::size_t& vertexOffset, std::size_t& indexOffset);
    // True (and one log line for `what`) when the driver ran out of memory since the
    // last call to clearErrors.
    bool outOfMemory(bool& reported, std::string_view what);

    std::unique_ptr<GlSurface> surface;
    uint32_t serial;  // distinguishes this backend's handles from another's
    std::unordered_map<uint32_t, std::unique_ptr<GlProgram>> programs;  // by GL name
    std::unordered_multimap<uint64_t, SharedProgram> sharedPrograms;      // by hash of the sources
    uint32_t defaultProgram = 0;
    uint32_t colourProgram = 0;  // plain colour with the standard program
    bool overdrawView = false;
    // Builds the standard sprite and colour programs (again).
    bool buildStandardPrograms(std::string* error);
    std::unordered_map<uint32_t, TargetInfo> targets;  // by framebuffer name
    uint32_t whiteTexture = 0;
    // By filter, wrap and mipmap combination, made on demand.
    std::array<uint32_t, 2 * 2 * 3 * 3 * 3> samplers{};
    uint32_t vertexArray = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t quadIndexBuffer = 0;  // 0, 1, 2, 2, 1, 3 for every quad of a full batch
    uint32_t boundElementBuffer = 0;
    std::size_t vertexCapacity = 0;  // bytes
    std::size_t indexCapacity = 0;   // bytes
    std::size_t vertexUsed = 0;      // bytes written since the buffer was last orphaned
    std::size_t indexUsed = 0;
    int maxTextureSize = 0;
    std::vector<CompressedFormat> compressedFormats;  // best first
    // WebGL 2 has no texture swizzle: coverage (R8) images are widened to RGBA there.
    bool swizzlesTextures = true;
    std::unordered_set<std::string> reportedOversize;  // texture paths already logged
    bool reportedTextureMemory = false;
    bool reportedBufferMemory = false;
    float lineWidthRange[2] = {1.0f, 1.0f};

    // The frame viewport as asked (frame pixels, bottom-left origin; empty: the whole
    // frame), and the clip-space correction that puts its fractional edges where they
    // belong inside the whole-pixel GL viewport.
    Rect frameViewport;
    bool frameCorrected = false;
    glm::mat4 frameCorrection{1.0f};

    uint32_t currentFramebuffer = 0;
    bool drawingToFrame = true;
    int targetWidth = 0;
    int targetHeight = 0;
    // Cached GL state; `stateKnown` false forces the next draw to set everything.
    bool stateKnown = false;
    uint32_t boundProgram = 0;
    BlendFunc boundBlend;
    bool boundDepthTest = false;
    float boundLineWidth = 1.0f;
    uint32_t boundTexture = 0;
    uint32_t boundSampler = 0;

    std::function<void()> beforePresent;

    // 3D state, made on the first mesh.
    struct MeshBuffers {
        uint32_t vertexBuffer = 0;
        uint32_t indexBuffer = 0;
        std::size_t indexCount = 0;
    };
    bool ensureMeshSupport();
    // The program a mesh draw asks for, or the standard skinned one for 0, a foreign or
    // a released handle.
    GlProgram& meshProgramFor(uint64_t handle);
    // The steps of drawMesh.
    void useMeshProgram(GlProgram& program, const MeshDraw& draw, const glm::mat4& viewProjection);
    void uploadJoints(const MeshDraw& draw);
    void applyMeshState(const MeshRenderState& state, const glm::mat4& modelViewProjection);
    void bindMeshTexture(Texture2D* texture);
    // Leaves GL as the 2D path expects to find it.
    void restoreSpriteState();
    void releaseMeshResources();
    std::unordered_map<uint32_t, MeshBuffers> meshes;  // by vertex array name
    uint32_t skinnedProgram = 0;
    uint32_t jointBuffer = 0;
    bool meshSupportFailed = false;
};

}  // namespace engine
