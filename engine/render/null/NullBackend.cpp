#include "engine/render/null/NullBackend.h"

#include <cassert>
#include <string>

namespace engine {

namespace {

// Handles are unique across every null backend of the process, so that two renderers
// alive at once never see the same handle.
uint64_t gNextHandle = 1;

}  // namespace

void NullBackend::beginFrame(int widthPixels, int heightPixels) {
    assert(!inFrame && "beginFrame inside a frame");
    ++frames;
    frameWidth = widthPixels;
    frameHeight = heightPixels;
    currentTarget = 0;
    inFrame = true;
}

void NullBackend::endFrame() {
    assert(inFrame && "endFrame without beginFrame");
    inFrame = false;
}

void NullBackend::clear(Color4F, bool clearColor, bool clearDepthStencil) {
    if (clearColor || clearDepthStencil) ++clears;
    if (clearDepthStencil) ++depthClears;
}

void NullBackend::prepareTexture(Texture2D& texture) {
    if (texture.getBackendHandle() != 0) return;
    const uint64_t handle = gNextHandle++;
    texture.setBackendHandle(handle);
    liveTextures.insert(handle);
    ++uploads;
}

void NullBackend::releaseTexture(uint64_t handle) { liveTextures.erase(handle); }

uint64_t NullBackend::createProgram(std::string_view vertexSource, std::string_view fragmentSource,
                                    std::string* error) {
    if (vertexSource.empty() || fragmentSource.empty()) {
        if (error != nullptr) *error = "empty shader source";
        return 0;
    }
    const uint64_t handle = gNextHandle++;
    livePrograms.insert(handle);
    return handle;
}

void NullBackend::releaseProgram(uint64_t program) { livePrograms.erase(program); }

uint64_t NullBackend::createTarget(Texture2D& colour, bool) {
    // The colour texture becomes drawable like any other texture.
    prepareTexture(colour);
    const uint64_t handle = gNextHandle++;
    liveTargets.insert(handle);
    return handle;
}

void NullBackend::releaseTarget(uint64_t target) { liveTargets.erase(target); }

void NullBackend::draw(const DrawBatch& batch) {
    ++draws;
    verticesDrawn += batch.vertexCount;
}

uint64_t NullBackend::createMesh(const MeshVertex* vertices, std::size_t vertexCount, const uint32_t* indices,
                                 std::size_t indexCount) {
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return 0;
    const uint64_t handle = gNextHandle++;
    liveMeshes.insert(handle);
    return handle;
}

void NullBackend::releaseMesh(uint64_t mesh) { liveMeshes.erase(mesh); }

void NullBackend::drawMesh(const MeshDraw& draw) {
    ++meshDraws;
    lastMeshDraw = draw;
    // Kept by value: the caller's palette may change after the draw. The vector keeps its
    // storage, so a steady frame allocates nothing here either.
    lastMeshJoints.assign(draw.joints, draw.joints + (draw.joints ? draw.jointCount : 0));
    lastMeshDraw.joints = lastMeshJoints.data();
}

bool NullBackend::readPixels(int, int, int, int, uint8_t*) { return false; }

}  // namespace engine
