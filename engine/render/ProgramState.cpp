/*
 * Keeps a program's uniform values as one flat list: the typed setters reduce their value to a run
 * of floats for `set`, which finds or adds the entry by linear search and then refreshes the
 * list's hash.
 */
#include "engine/render/ProgramState.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Factory.h"

namespace engine {

ProgramState* ProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    return Factory::makeConstructed<ProgramState>(program);
}

void ProgramState::set(std::string_view name, const float* values, int components) {
    auto found = std::find_if(uniforms.begin(), uniforms.end(),
                              [name](const UniformValue& u) { return u.name == name; });
    UniformValue& u = found != uniforms.end() ? *found : uniforms.emplace_back();
    // An empty name marks an entry just appended; a replaced one keeps its nameId, so the name is
    // looked up once.
    if (u.name.empty()) {
        u.name = std::string(name);
        u.nameId = uniformNameId(name);
    }
    u.components = components;
    // Floats past `components` keep their old contents: a vec4 followed by a float leaves
    // values[1] to values[3] as they were, which UniformValue's comparison ignores.
    std::copy(values, values + components, u.values);
    uniformsHash = hashUniforms(uniforms);
}

void ProgramState::setUniform(std::string_view name, float value) { set(name, &value, 1); }

void ProgramState::setUniform(std::string_view name, Vec2 value) {
    const float v[2] = {value.x, value.y};
    set(name, v, 2);
}

void ProgramState::setUniform(std::string_view name, const glm::vec3& value) {
    set(name, glm::value_ptr(value), 3);
}

void ProgramState::setUniform(std::string_view name, const glm::vec4& value) {
    set(name, glm::value_ptr(value), 4);
}

// Column by column, as glm stores it: the translation's x, value[3][0], lands in values[12].
void ProgramState::setUniform(std::string_view name, const glm::mat4& value) {
    set(name, glm::value_ptr(value), 16);
}

// The pointer leads into the vector, so setting a uniform under a new name may leave it dangling.
const UniformValue* ProgramState::getUniform(std::string_view name) const {
    auto found = std::find_if(uniforms.begin(), uniforms.end(),
                              [name](const UniformValue& u) { return u.name == name; });
    return found != uniforms.end() ? &*found : nullptr;
}

}  // namespace engine
