// NullBackend: a render backend that draws nothing. It runs every path of the renderer
// without a GPU: it hands out handles for textures, programs and targets (so that upload
// and release paths run), and counts what it was asked to do, for tests and for headless
// runs without EGL. It cannot read pixels and compiles no shaders (any non-empty source
// pair gives a program).
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class NullBackend : public RenderBackend {
public:
    std::string_view name() const override { return "null"; }
    bool drawsPixels() const override { return false; }

    void beginFrame(int widthPixels, int heightPixels) override;
    void endFrame() override;
    void bindTarget(uint64_t target) override { currentTarget = target; }
    void clear(Color4F color, bool clearColor, bool clearDepthStencil) override;
    void setFrameViewport(const Rect& pixels) override { frameViewport = pixels; }

    void prepareTexture(Texture2D& texture) override;
    void releaseTexture(uint64_t handle) override;

    uint64_t createProgram(std::string_view vertexSource, std::string_view fragmentSource,
                           std::string* error) override;
    void releaseProgram(uint64_t program) override;

    uint64_t createTarget(Texture2D& colour, bool depthStencil) override;
    void releaseTarget(uint64_t target) override;

    void draw(const DrawBatch& batch) override;

    uint64_t createMesh(const MeshVertex* vertices, std::size_t vertexCount, const uint32_t* indices,
                        std::size_t indexCount) override;
    void releaseMesh(uint64_t mesh) override;
    void drawMesh(const MeshDraw& draw) override;

    bool readPixels(int x, int y, int width, int height, uint8_t* rgba) override;

    // What it was asked to do, since construction.
    uint64_t getFrameCount() const { return frames; }
    uint64_t getDrawCount() const { return draws; }
    uint64_t getVertexCount() const { return verticesDrawn; }
    uint64_t getClearCount() const { return clears; }
    uint64_t getDepthClearCount() const { return depthClears; }
    const Rect& getFrameViewport() const { return frameViewport; }
    uint64_t getUploadCount() const { return uploads; }
    uint64_t getMeshDrawCount() const { return meshDraws; }
    // The last mesh draw, with its joint palette copied.
    const MeshDraw& getLastMeshDraw() const { return lastMeshDraw; }
    const std::vector<glm::mat4>& getLastMeshJoints() const { return lastMeshJoints; }
    int getFrameWidth() const { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }
    uint64_t getCurrentTarget() const { return currentTarget; }
    bool isInFrame() const { return inFrame; }
    // Handles handed out and not yet released.
    std::size_t getLiveTextureCount() const { return liveTextures.size(); }
    std::size_t getLiveProgramCount() const { return livePrograms.size(); }
    std::size_t getLiveTargetCount() const { return liveTargets.size(); }
    std::size_t getLiveMeshCount() const { return liveMeshes.size(); }

private:
    uint64_t frames = 0;
    uint64_t draws = 0;
    uint64_t verticesDrawn = 0;
    uint64_t clears = 0;
    uint64_t depthClears = 0;
    Rect frameViewport;
    uint64_t uploads = 0;
    uint64_t meshDraws = 0;
    MeshDraw lastMeshDraw;
    std::vector<glm::mat4> lastMeshJoints;
    int frameWidth = 0;
    int frameHeight = 0;
    uint64_t currentTarget = 0;
    bool inFrame = false;
    std::unordered_set<uint64_t> liveTextures;
    std::unordered_set<uint64_t> livePrograms;
    std::unordered_set<uint64_t> liveTargets;
    std::unordered_set<uint64_t> liveMeshes;
};

}  // namespace engine
