/*
 * Looks up a uniform's location once per program and sends a value only when it differs from the
 * last one sent. Both `set` overloads end in `upload`, which acts on whichever program is current,
 * so the caller binds this one first. Once GL may have been touched elsewhere, `forgetValues`
 * makes the next `set` of a uniform send it again.
 */
#include "engine/render/gles3/GlProgram.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// Same order as GlProgram::Standard: `set` uses the enum value as the index, so Color, value 3,
// finds "u_color".
constexpr std::array<const char*, 5> kStandardNames = {"u_mvpMatrix", "u_model", "u_viewProjection", "u_color",
                                                       "u_viewportSize"};

}  // namespace

GlProgram::GlProgram(uint32_t programName) : name(programName) {
    for (std::size_t i = 0; i < standard.size(); ++i) {
        standard[i].location = glGetUniformLocation(name, kStandardNames[i]);
    }
}

void GlProgram::set(Standard uniform, int components, const float* values) {
    upload(standard[static_cast<std::size_t>(uniform)], components, values);
}

void GlProgram::set(const UniformValue& uniform) {
    const uint32_t id = uniform.nameId != 0 ? uniform.nameId : uniformNameId(uniform.name);
    // Ids count from 1 for the whole process, so the table grows to the highest id this program
    // meets: id 40 makes 41 slots. The reference below is taken after the resize, which may move
    // the slots.
    if (id >= named.size()) named.resize(std::size_t(id) + 1);
    Slot& slot = named[id];
    if (slot.location == -2) slot.location = glGetUniformLocation(name, uniform.name.c_str());
    upload(slot, uniform.components, uniform.values);
}

void GlProgram::forgetValues() {
    for (Slot& slot : standard) slot.valueKnown = false;
    for (Slot& slot : named) slot.valueKnown = false;
}

void GlProgram::upload(Slot& slot, int components, const float* values) {
    const GLint where = slot.location;
    if (where < 0) return;
    const int count = std::clamp(components, 0, 16);
    if (slot.valueKnown && slot.components == components && std::equal(values, values + count, slot.values)) {
        return;
    }
    slot.valueKnown = true;
    slot.components = components;
    std::copy(values, values + count, slot.values);
    switch (components) {
    case 1: glUniform1fv(where, 1, values); break;
    case 2: glUniform2fv(where, 1, values); break;
    case 3: glUniform3fv(where, 1, values); break;
    case 4: glUniform4fv(where, 1, values); break;
    case 16: glUniformMatrix4fv(where, 1, GL_FALSE, values); break;
    default: assert(false && "uniform with an unsupported number of components"); break;
    }
}

}  // namespace engine
