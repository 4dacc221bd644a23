// The standard sprite shaders, GLSL ES 3.00. Every 2D draw uses this vertex stage; a
// custom sprite effect pairs it with a fragment source of its own (read from a file),
// so such fragment shaders take the inputs named here. They do not light or skin.
//
// Vertex inputs (attribute locations fixed by the backend before linking):
//   0 a_position  vec4  world position (x, y, z; w = 1)
//   1 a_color     vec4  premultiplied vertex colour, 0..1
//   2 a_texCoord  vec2  texture coordinates, (0, 0) = top-left texel of the image
// Uniforms set by the backend:
//   u_mvpMatrix   mat4       the pass's view-projection (positions are already in world space)
//   u_texture     sampler2D  texture unit 0; a 1x1 white texture for untextured draws
//                            of a custom program (plain colour with the standard
//                            program takes the colour program, which samples nothing)
// Fragment inputs: v_color (vec4), v_texCoord (vec2). Output: premultiplied colour.
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kSpriteVertexShader = R"(#version 300 es
uniform mat4 u_mvpMatrix;
in vec4 a_position;
in vec4 a_color;
in vec2 a_texCoord;
out vec4 v_color;
out vec2 v_texCoord;
void main() {
    gl_Position = u_mvpMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

inline constexpr std::string_view kSpriteFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D u_texture;
in vec4 v_color;
in vec2 v_texCoord;
out vec4 fragColor;
void main() {
    fragColor = texture(u_texture, v_texCoord) * v_color;
}
)";

// Plain colour (rectangles, lines): the vertex colour alone, no texture fetch, so a
// full-screen colour layer costs the least a fragment can.
inline constexpr std::string_view kColourFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

// The overdraw view's fragment stage, which replaces every program's own: each fragment
// adds kOverdrawColourStep/255 to red and green (layers show as brightness) and exactly
// 1/255 to blue, which counts the layers; alpha stays as cleared (opaque).
inline constexpr int kOverdrawColourStep = 24;
inline constexpr std::string_view kOverdrawFragmentShader = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() {
    fragColor = vec4(24.0 / 255.0, 24.0 / 255.0, 1.0 / 255.0, 0.0);
}
)";

}  // namespace engine
