/*
 * Keeps one handle per backend in a small list. getHandle searches the list and builds on a miss,
 * and the destructor releases what is still listed. The list holds raw backend pointers, so
 * forgetBackend has to run before a backend is gone, or the destructor would call through a dead
 * pointer.
 */
#include "engine/render/GLProgram.h"

#include <algorithm>

#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/gles3/SpriteShaders.h"

namespace engine {

std::string_view GLProgram::standardVertexSource() { return kSpriteVertexShader; }

GLProgram::GLProgram(std::string vertex, std::string fragment)
    : vertexSource(std::move(vertex)), fragmentSource(std::move(fragment)) {}

GLProgram* GLProgram::createWithSources(std::string vertex, std::string fragment) {
    return Factory::makeConstructed<GLProgram>(std::move(vertex), std::move(fragment));
}

GLProgram* GLProgram::createWithFragmentFile(std::string_view fragmentFile) {
    return createWithSources(std::string(standardVertexSource()),
                             FileUtils::getInstance().getStringFromFile(fragmentFile));
}

GLProgram::~GLProgram() {
    for (const Built& b : built) {
        // Handle 0 marks a failed build, which leaves nothing to release.
        if (b.handle != 0) b.backend->releaseProgram(b.handle);
    }
}

uint64_t GLProgram::getHandle(RenderBackend& backend) {
    for (const Built& b : built) {
        if (b.backend == &backend) return b.handle;
    }
    const uint64_t handle = backend.createProgram(vertexSource, fragmentSource, nullptr);
    built.push_back({&backend, handle});
    return handle;
}

void GLProgram::forgetBackend(const RenderBackend& backend) {
    // With its entry erased, the destructor no longer reaches this backend.
    std::erase_if(built, [&backend](const Built& b) { return b.backend == &backend; });
}

}  // namespace engine
