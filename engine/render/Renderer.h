// Renderer: the frame's command queue. Nodes add commands while the scene is visited,
// camera pass by camera pass; at the end of each pass the queue is flushed to the
// backend as few draw calls as the picture allows. Commands wholly outside the pass's
// view volume are dropped (culled), and so are flat ones (a quad scaled to nothing). In
// passes whose camera is not turned, quads hidden under opaque rectangles drawn after
// them in the pass (QuadCommand::hides*, or quads drawn without blending) are left out or
// cut back to what shows. A command joins the open batch when its state
// (texture, program, uniform values, blend, primitive, edge clamping) matches; otherwise
// it may join an earlier batch of its state when its screen bounds overlap nothing drawn
// after that batch, so the result is always the picture in-order drawing gives. It
// counts draw calls, vertices, culled commands and depth clears per frame for --stats.
// The frame is drawn into the view's viewport; the border around it keeps the clear
// colour. Depth and stencil are cleared only for 3D work that asks (needDepth, clearDepth).
// The frame's clear waits until something is drawn: when the first command of a frame
// is an opaque plain-colour quad that covers the whole frame, it becomes the clear
// colour instead of a layer drawn over the clear (a sky or a page's background costs no
// fragments).
// Global z: while some node has a global z other than 0, the commands of a pass are held
// back and drawn at its end lowest global z first, ties in the order they came.
// It does not sort by depth, and never reorders overlapping commands: custom commands
// and pass ends are barriers, and lines keep their place against every other command.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/GlobalZQueue.h"
#include "engine/render/RenderBackend.h"

namespace engine {

struct QuadCommand {
    Texture2D* texture = nullptr;  // null: plain colour
    uint64_t program = 0;          // 0: default sprite program
    const std::vector<UniformValue>* uniforms = nullptr;  // must live until the flush
    // hashUniforms(*uniforms) when the caller keeps it at hand; 0: the renderer computes it.
    uint64_t uniformsHash = 0;
    BlendFunc blend;
    // The texture coordinates stay inside the image on this axis (see DrawBatch).
    bool clampS = false;
    bool clampT = false;
    // Corners in world space: top-left, bottom-left, top-right, bottom-right.
    Vertex vertices[4];
    // A world rectangle that this quad and the quads its node adds right after it paint
    // with opaque pixels, so that what was drawn before under it need not be; none while
    // hidesMaxX <= hidesMinX. Used in passes whose camera is not turned.
    float hidesMinX = 0.0f, hidesMinY = 0.0f, hidesMaxX = 0.0f, hidesMaxY = 0.0f;
};

struct FrameStats {
    uint32_t drawCalls = 0;
    uint32_t vertices = 0;
    uint32_t culledCommands = 0;  // quads and triangle runs dropped as wholly off view or of no area
    uint32_t depthClears = 0;     // clears of depth and stencil (needDepth, clearDepth)
    uint32_t hiddenQuads = 0;     // quads left out as hidden under opaque ones drawn later
};

class Renderer {
public:
    // How many of the latest batches a command with a new state may look back through
    // for one of its own state to join.
    static constexpr std::size_t kMergeWindow = 32;

    explicit Renderer(std::unique_ptr<RenderBackend> backend);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    RenderBackend& getBackend() { return *backend; }
    // Draws with `next` from now on (a lost GL context replaced by a new one, on a phone
    // or a page). Everything the old backend held is let go first: the textures it
    // uploaded forget their handles, and programs, render targets and meshes forget
    // theirs (BackendResourceHolder); each is made again in `next` from its source (the
    // pixels or the file, the shader text, the size, the vertices) when next drawn. Call
    // it between frames. Null draws nothing (the null backend) until the next call.
    void replaceBackend(std::unique_ptr<RenderBackend> next);

    // Starts a frame of this size, cleared to `clearColor`, drawn into the whole frame or
    // into `viewportPixels` (frame pixels from the bottom-left; the view's viewport).
    void beginFrame(int widthPixels, int heightPixels, Color4F clearColor);
    void beginFrame(int widthPixels, int heightPixels, Color4F clearColor, const Rect& viewportPixels);
    void endFrame();
    const FrameStats& getLastFrameStats() const { return lastFrame; }

    // A camera pass: commands added until endPass are drawn with this view-projection,
    // and culled against its view volume; nodes whose camera mask lacks `cameraFlag` are
    // skipped by the visit.
    void beginPass(const glm::mat4& viewProjection, uint16_t cameraFlag);
    void endPass();
    uint16_t getCurrentCameraFlag() const { return currentCameraFlag; }
    const glm::mat4& getCurrentViewProjection() const { return currentViewProjection; }
    // Render targets being drawn into (RenderTexture begin/end), innermost last: ending
    // one binds the target it interrupted, or the frame's own (0) when none is left.
    std::vector<uint64_t>& getTargetStack() { return targetStack; }

    // Makes `target` (0 = the frame) the backend's current target, once the frame's
    // clear is done. Render textures bind themselves through this.
    void bindTarget(uint64_t target);

    void addQuad(const QuadCommand& quad);
    // Quads given as runs of four vertices in QuadCommand order (labels): culled as one
    // run, batched like quads of the same state.
    void addQuads(Texture2D* texture, BlendFunc blend, const Vertex* vertices, std::size_t quadCount);
    // Arbitrary triangles (labels): culled and batched like quads when their state
    // matches.
    void addTriangles(Texture2D* texture, uint64_t program, BlendFunc blend, const Vertex* vertices,
                      std::size_t vertexCount, const uint16_t* indices, std::size_t indexCount);
    // Lines (draw nodes): never culled, since a wide line reaches past its end points by
    // a width in pixels the renderer does not know in a render target; never moved past
    // another command, nor another command past them.
    void addLines(const Vertex* vertices, std::size_t vertexCount, float lineWidth);
    // Runs `work` at its place in the queue, after what was added before it is drawn
    // (render textures, 3D draws, state changes). While commands are ordered by global z
    // it runs when the pass is flushed, after this call returns: capture by value.
    void addCustom(std::function<void(Renderer&)> work);

    // 3D draws, from inside a custom command. A mesh draw goes straight to the backend
    // (what was queued before it is drawn first) and counts as a draw call.
    void drawMesh(const MeshDraw& draw);
    // Depth for 3D work: needDepth clears the bound target's depth on its first call in
    // a camera pass (models that share the pass's depth); clearDepth clears it now, so
    // that what follows is depth-tested against itself only (a model among 2D nodes).
    void needDepth();
    void clearDepth();

    // Flushes the queued commands of the current pass to the backend.
    void flush();

    // Global z of the commands added from now on (each node sets its own before it
    // draws). Commands of a lower global z draw first within a pass.
    void setGlobalZ(float z) { currentGlobalZ = z; }
    float getGlobalZ() const { return currentGlobalZ; }
    // Nodes count themselves in while their global z is not 0; while any is, passes are
    // held back and ordered by global z.
    static void countGlobalZNode(int delta);
    static int globalZNodeCount();

private:
    // Frees and forgets everything the backend holds for this renderer's nodes.
    void letGoOfBackend();
    // Uploads the texture if it has no GPU copy yet, remembering the upload so that the
    // frame can account for it.
    void prepareTexture(Texture2D& texture);
    // Clears the frame now if its clear is still waiting.
    void settleClear();
    // Whether `quad` can stand in for the frame's clear: plain colour, opaque, one
    // colour, covering every pixel of the frame.
    bool replacesClear(const QuadCommand& quad) const;

    std::unique_ptr<RenderBackend> backend;
    glm::mat4 currentViewProjection{1.0f};
    uint16_t currentCameraFlag = 1;
    bool depthClearedInPass = false;
    std::vector<uint64_t> targetStack;
    bool clearPending = false;
    Color4F pendingClearColor;
    bool viewportIsFrame = true;  // the frame's viewport covers every pixel of it
    int frameWidth = 0;
    int frameHeight = 0;
    FrameStats currentFrame;
    FrameStats lastFrame;
    float currentGlobalZ = 0.0f;
    bool orderByGlobalZ = false;  // for the current pass
    GlobalZQueue globalZQueue;
    // Whether a command added now is held back for ordering by global z.
    bool holdsBack() const { return orderByGlobalZ && !globalZQueue.isReplaying(); }
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
