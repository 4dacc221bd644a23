// GLProgram: a shader program given by its GLSL ES 3.00 sources, usually the standard
// sprite vertex stage with a fragment stage of the game's (read from a file). It is
// built by the backend that first draws with it, once per backend, and released with
// the program. A program that does not build draws with the standard sprite program;
// the backend says so once in the log. It holds no uniform values: ProgramState does.
//
//   GLProgram* program = GLProgram::createWithFragmentFile("Shaders/2d/mq_outline.fsh");
//   ProgramState* state = ProgramState::create(program);
//   state->setUniform("u_screenSize", Vec2(1920, 1080));
//   sprite->setProgramState(state);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RefCounted.h"
#include "engine/render/BackendResources.h"

namespace engine {

class RenderBackend;

class GLProgram : public RefCounted, private BackendResourceHolder {
public:
    // The standard sprite vertex source (inputs and outputs: engine/render/gles3/SpriteShaders.h).
    static std::string_view standardVertexSource();

    // A program of these sources (autoreleased).
    static GLProgram* createWithSources(std::string vertexSource, std::string fragmentSource);
    // The standard vertex stage with the fragment source of `fragmentFile`, a resource
    // name read through FileUtils; a file that cannot be read gives an empty source
    // (autoreleased; never null).
    static GLProgram* createWithFragmentFile(std::string_view fragmentFile);
    ~GLProgram() override;

    const std::string& getVertexSource() const { return vertexSource; }
    const std::string& getFragmentSource() const { return fragmentSource; }

    // The program's handle in `backend`, built on first use there; 0 (the standard
    // sprite program) when it does not build.
    uint64_t getHandle(RenderBackend& backend);

private:
    friend class Factory;
    GLProgram(std::string vertex, std::string fragment);
    void forgetBackend(const RenderBackend& backend) override;

    struct Built {
        RenderBackend* backend;
        uint64_t handle;  // 0: failed to build there (not tried again)
    };
    std::string vertexSource;
    std::string fragmentSource;
    std::vector<Built> built;
};

}  // namespace engine
