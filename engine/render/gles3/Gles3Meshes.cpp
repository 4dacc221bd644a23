// The 3D half of the GLES 3 backend: mesh buffers, the standard skinned program, the
// joint palette's uniform block, and mesh draws with their own cull, depth and blend
// state. A mesh draw leaves GL as the 2D path expects to find it after `stateKnown` is
// cleared (vertex array, depth writes on, culling off, blending on).
#include <GLES3/gl3.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/core/Log.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/render/gles3/GlBlendFactor.h"
#include "engine/render/gles3/MeshShaders.h"

namespace engine {

namespace {

constexpr std::string_view kLogTag = "gles3";

// These numbers must equal the layout(location = n) values in the mesh vertex shaders, because
// nothing here looks attributes up by name. The standard skinned shader declares only 0 to 4;
// location 5 is fed for programs that bring their own stages.
constexpr GLuint kMeshPosition = 0;
constexpr GLuint kMeshNormal = 1;
constexpr GLuint kMeshTexCoord = 2;
constexpr GLuint kMeshJoints = 3;
constexpr GLuint kMeshWeights = 4;
constexpr GLuint kMeshSmoothNormal = 5;

static_assert(sizeof(MeshVertex) == 64, "the mesh vertex layout below assumes a packed 64-byte vertex");

}  // namespace

// Runs on the first mesh draw and returns early after that. A failed build is remembered, so a
// broken shader is compiled and logged once, not on each draw. The joint buffer is created only
// once the program exists.
bool Gles3Backend::ensureMeshSupport() {
    if (skinnedProgram != 0) return true;
    if (meshSupportFailed) return false;
    std::string message;
    skinnedProgram = buildProgram(kSkinnedVertexShader, kSkinnedFragmentShader, &message);
    if (skinnedProgram == 0) {
        meshSupportFailed = true;
        androidLog(LogPriority::Error, kLogTag, "the standard skinned program failed: " + message);
        return false;
    }
    glGenBuffers(1, &jointBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, jointBuffer);
    // Allocated at full size although a draw may fill only the front, because GL needs the buffer
    // behind a uniform block to cover the whole block, whatever the shader reads.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(glm::mat4) * kMaxMeshJoints, nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kJointBlockBinding, jointBuffer);
    return true;
}

// Falls back to the standard program when the handle gives no GL name or one that is not in
// `programs`. The fallback uses at(), so ensureMeshSupport must have succeeded first.
GlProgram& Gles3Backend::meshProgramFor(uint64_t handle) {
    if (const GLuint own = glNameOf(handle); own != 0) {
        if (auto found = programs.find(own); found != programs.end()) return *found->second;
    }
    return *programs.at(skinnedProgram);
}

// The vertex array's name is both the key in `meshes` and the source of the returned handle. Zero
// means failure: null or empty input, no current context, or a GL error.
uint64_t Gles3Backend::createMesh(const MeshVertex* vertices, std::size_t vertexCount, const uint32_t* indices,
                                  std::size_t indexCount) {
    if (!vertices || !indices || vertexCount == 0 || indexCount == 0) return 0;
    if (!surface->makeCurrent()) return 0;
    GLuint vao = 0;
    MeshBuffers buffers;
    buffers.indexCount = indexCount;
    glGenVertexArrays(1, &vao);
    // Bound before the index buffer and attribute calls, since the vertex array records them. That
    // is why drawMesh needs to bind only this one object.
    glBindVertexArray(vao);
    glGenBuffers(1, &buffers.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(MeshVertex)), vertices,
                 GL_STATIC_DRAW);
    glGenBuffers(1, &buffers.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), indices,
                 GL_STATIC_DRAW);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(kMeshPosition);
    glVertexAttribPointer(kMeshPosition, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kMeshNormal);
    glVertexAttribPointer(kMeshNormal, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kMeshTexCoord);
    glVertexAttribPointer(kMeshTexCoord, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, u)));
    glEnableVertexAttribArray(kMeshJoints);
    // The integer variant keeps the indices whole for the shader's uvec4; glVertexAttribPointer
    // would hand over floats, which do not match that input type.
    glVertexAttribIPointer(kMeshJoints, 4, GL_UNSIGNED_BYTE, stride, at(offsetof(MeshVertex, joints)));
    glEnableVertexAttribArray(kMeshWeights);
    glVertexAttribPointer(kMeshWeights, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, weights)));
    glEnableVertexAttribArray(kMeshSmoothNormal);
    glVertexAttribPointer(kMeshSmoothNormal, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, smoothNormal)));
    // Back to the 2D path's vertex array (its element buffer is part of it).
    glBindVertexArray(vertexArray);
    // The array buffer binding is not part of a vertex array, so it has to be put back separately.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // GL holds an error until it is read, so one check here covers the calls above, such as
    // running out of memory in either glBufferData.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &buffers.vertexBuffer);
        glDeleteBuffers(1, &buffers.indexBuffer);
        glDeleteVertexArrays(1, &vao);
        androidLog(LogPriority::Error, kLogTag,
                   "mesh of " + std::to_string(vertexCount) + " vertices could not be uploaded");
        return 0;
    }
    meshes.emplace(vao, buffers);
    return makeHandle(vao);
}

// A handle whose name is not in `meshes` is ignored.
void Gles3Backend::releaseMesh(uint64_t mesh) {
    auto found = meshes.find(glNameOf(mesh));
    if (found == meshes.end()) return;
    GLuint vao = found->first;
    glDeleteBuffers(1, &found->second.vertexBuffer);
    glDeleteBuffers(1, &found->second.indexBuffer);
    glDeleteVertexArrays(1, &vao);
    meshes.erase(found);
}

void Gles3Backend::releaseMeshResources() {
    for (auto& [vao, buffers] : meshes) {
        GLuint name = vao;
        glDeleteBuffers(1, &buffers.vertexBuffer);
        glDeleteBuffers(1, &buffers.indexBuffer);
        glDeleteVertexArrays(1, &name);
    }
    meshes.clear();
    if (jointBuffer) glDeleteBuffers(1, &jointBuffer);
    jointBuffer = 0;
    // The skinned program is one of `programs` and goes with them.
}

// Support is ensured before anything else touches GL, because the fallback program and the joint
// buffer both come from it. An unknown mesh or an empty range draws nothing and changes no state.
void Gles3Backend::drawMesh(const MeshDraw& draw) {
    auto found = meshes.find(glNameOf(draw.mesh));
    if (found == meshes.end() || draw.indexCount == 0) return;
    // With 36 indices in the mesh, first 30 and count 6 end at 36 and pass; first 33 and count 6
    // end at 39 and are refused. Debug builds stop here, others skip the draw.
    if (std::size_t(draw.firstIndex) + draw.indexCount > found->second.indexCount) {
        assert(false && "drawMesh: index range past the mesh");
        return;
    }
    if (!ensureMeshSupport()) return;
    const glm::mat4 viewProjection = toFrame(draw.viewProjection);
    useMeshProgram(meshProgramFor(draw.program), draw, viewProjection);
    uploadJoints(draw);
    applyMeshState(draw.state, viewProjection * draw.model);
    bindMeshTexture(draw.texture);
    glBindVertexArray(found->first);
    // With an index buffer bound, the last argument is a byte offset: firstIndex 30 becomes 120.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(std::size_t(draw.firstIndex) * sizeof(uint32_t)));
    restoreSpriteState();
}

// GLES 3.0 uniform calls write to the current program, so glUseProgram comes first. `boundProgram`
// is updated with it to stay in step with GL.
void Gles3Backend::useMeshProgram(GlProgram& program, const MeshDraw& draw, const glm::mat4& viewProjection) {
    glUseProgram(program.getName());
    boundProgram = program.getName();
    program.set(GlProgram::Standard::Model, 16, &draw.model[0][0]);
    program.set(GlProgram::Standard::ViewProjection, 16, &viewProjection[0][0]);
    program.set(GlProgram::Standard::Color, 4, draw.color);
    const float viewportSize[2] = {float(targetWidth), float(targetHeight)};
    program.set(GlProgram::Standard::ViewportSize, 2, viewportSize);
    if (!draw.uniforms) return;
    for (const UniformValue& uniform : *draw.uniforms) program.set(uniform);
}

void Gles3Backend::uploadJoints(const MeshDraw& draw) {
    // A null palette counts as zero joints, and a longer one is cut to what the buffer holds.
    const uint32_t jointCount = draw.joints ? std::min(draw.jointCount, kMaxMeshJoints) : 0;
    glBindBuffer(GL_UNIFORM_BUFFER, jointBuffer);
    if (jointCount > 0) {
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(jointCount * sizeof(glm::mat4)), draw.joints);
    } else {
        // Only slot 0 is written; the other slots keep what earlier draws left. A mesh drawn
        // without joints therefore keeps its shape if its vertices put their full weight on joint
        // 0.
        const glm::mat4 identity(1.0f);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(glm::mat4), &identity[0][0]);
    }
    glBindBufferBase(GL_UNIFORM_BUFFER, kJointBlockBinding, jointBuffer);
}

void Gles3Backend::applyMeshState(const MeshRenderState& state, const glm::mat4& modelViewProjection) {
    if (state.cull == MeshRenderState::Cull::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(state.cull == MeshRenderState::Cull::Back ? GL_BACK : GL_FRONT);
    }
    // Projections turn z over, so an unmirrored world keeps a negative determinant here;
    // a mirroring model or view turns the winding of every face on screen.
    const float handedness = glm::determinant(glm::mat3(modelViewProjection));
    // An ordinary perspective matrix scales z negatively, so the determinant is below zero and
    // counter-clockwise faces are front. A model scaled by (-1, 1, 1) makes it positive, and
    // clockwise becomes front, so culling still removes the same faces.
    glFrontFace(handedness > 0.0f ? GL_CW : GL_CCW);
    if (state.depthTest) {
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a second draw of the same geometry can land on top of the first.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // GL writes no depth while the depth test is off, so depthWrite matters only together with
    // depthTest.
    glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    // The overdraw view overrides the material's blending so that layers add up: three layers give
    // 72/255 in red and green and 3/255 in blue.
    if (overdrawView) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else if (state.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(glBlendFactor(state.blendFunc.src), glBlendFactor(state.blendFunc.dst));
    } else {
        glDisable(GL_BLEND);
    }
}

// An untextured mesh, or one whose texture cannot be drawn, samples the white texture.
void Gles3Backend::bindMeshTexture(Texture2D* texture) {
    // Name and sampling are replaced together, so the white texture is never paired with the
    // settings of a texture that failed to upload.
    GLuint name = whiteTexture;
    SamplerSettings sampling{TextureFilter::Nearest, TextureFilter::Nearest, TextureWrap::Clamp, TextureWrap::Clamp};
    if (texture) {
        if (const GLuint uploaded = textureFor(texture); uploaded != 0) {
            name = uploaded;
            sampling = texture->getSampler();
        }
    }
    const GLuint sampler = samplerFor(sampling);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
    glBindSampler(0, sampler);
    boundSampler = sampler;
}

void Gles3Backend::restoreSpriteState() {
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // glClear obeys the depth mask too, so leaving it off would make a later depth clear do
    // nothing.
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    // The next 2D draw sets program, blend and depth test again.
    stateKnown = false;
}

}  // namespace engine
