// ProgramState: a shader program with the values of its named uniforms, as a sprite
// draws with it. Sprites that share a state share one uniform list, so the renderer
// can batch them. Values are floats: 1 to 4 components or a 4x4 matrix; a uniform the
// program does not have is ignored when drawing.
#pragma once

#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/render/GLProgram.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class ProgramState : public RefCounted {
public:
    // A state for `program` (retained; autoreleased), or null for a null program.
    static ProgramState* create(GLProgram* program);

    GLProgram* getProgram() const { return program.get(); }

    // Sets (or replaces) the value of a uniform by name.
    void setUniform(std::string_view name, float value);
    void setUniform(std::string_view name, Vec2 value);
    void setUniform(std::string_view name, const glm::vec3& value);
    void setUniform(std::string_view name, const glm::vec4& value);
    void setUniform(std::string_view name, const glm::mat4& value);
    // The value set for `name`, or null.
    const UniformValue* getUniform(std::string_view name) const;
    const std::vector<UniformValue>& getUniforms() const { return uniforms; }
    // hashUniforms(getUniforms()), kept up to date.
    uint64_t getUniformsHash() const { return uniformsHash; }

private:
    friend class Factory;
    explicit ProgramState(GLProgram* p) : program(p) {}
    void set(std::string_view name, const float* values, int components);

    Ref<GLProgram> program;
    std::vector<UniformValue> uniforms;
    uint64_t uniformsHash = hashUniforms({});
};

}  // namespace engine
