// GlProgram: a linked GL program as the GLES 3 backend keeps it, with the one place where
// its uniforms are sent. Every uniform, the standard ones of sprites and meshes and the
// named ones a draw brings, goes through `set`, which looks its location up once and
// skips a value the program already holds. Sprite and mesh draws share this one record,
// so neither can leave the other with a stale value. It does not make the program
// current: callers bind it first.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class GlProgram {
public:
    // Uniforms the backend itself fills, by their names in the shaders.
    enum class Standard { MvpMatrix, Model, ViewProjection, Color, ViewportSize };

    // Looks the standard uniforms up in the linked program `name`.
    explicit GlProgram(uint32_t name);

    uint32_t getName() const { return name; }

    // Sends `components` floats (1 to 4, or 16 for a 4x4 matrix) unless the uniform
    // already holds them; a uniform the program lacks is skipped.
    void set(Standard uniform, int components, const float* values);
    void set(const UniformValue& uniform);

    // The values held are no longer known (GL may have been touched outside the backend).
    void forgetValues();

private:
    struct Slot {
        int location = -2;  // -2: not looked up yet; -1: the program has no such uniform
        bool valueKnown = false;
        int components = 0;
        float values[16]{};
    };
    void upload(Slot& slot, int components, const float* values);

    uint32_t name;
    std::array<Slot, 5> standard;  // by Standard
    std::vector<Slot> named;      // by uniformNameId
};

}  // namespace engine
