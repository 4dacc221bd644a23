// The standard skinned mesh shaders, GLSL ES 3.00: a textured model moved by up to four
// joints a vertex, lit by one soft light from the upper front so that its faces read as
// a solid. A material pass may pair its own stages with the same inputs.
//
// Vertex inputs (locations fixed in the source, as every mesh program must):
//   0 a_position  vec3   position in mesh space
//   1 a_normal    vec3   normal in mesh space
//   2 a_texCoord  vec2   texture coordinates, (0, 0) = top-left texel of the image
//   3 a_joints    uvec4  palette indices
//   4 a_weights   vec4   joint weights, summing to 1
//   5 a_smoothNormal vec3 the normals of every vertex at this place, averaged (outlines)
// Uniforms set by the backend:
//   u_model          mat4        world ← mesh
//   u_viewProjection mat4        clip ← world
//   u_color          vec4        premultiplied tint (colour × opacity)
//   u_viewportSize   vec2        size of the current target in pixels
//   u_texture        sampler2D   unit 0; a 1x1 white texture for untextured draws
//   Joints           std140 block of mat4 u_jointMatrices[128] (mesh ← bind space)
#pragma once

#include <string_view>

namespace engine {

inline constexpr std::string_view kSkinnedVertexShader = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_texCoord;
layout(location = 3) in uvec4 a_joints;
layout(location = 4) in vec4 a_weights;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
layout(std140) uniform Joints {
    mat4 u_jointMatrices[128];
};
out vec2 v_texCoord;
out vec3 v_normal;
void main() {
    mat4 skin = a_weights.x * u_jointMatrices[a_joints.x] + a_weights.y * u_jointMatrices[a_joints.y] +
                a_weights.z * u_jointMatrices[a_joints.z] + a_weights.w * u_jointMatrices[a_joints.w];
    mat4 toWorld = u_model * skin;
    v_normal = mat3(toWorld) * a_normal;
    v_texCoord = a_texCoord;
    gl_Position = u_viewProjection * (toWorld * vec4(a_position, 1.0));
}
)";

inline constexpr std::string_view kSkinnedFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D u_texture;
uniform vec4 u_color;
in vec2 v_texCoord;
in vec3 v_normal;
out vec4 fragColor;
void main() {
    vec3 n = v_normal;
    float lengthSquared = dot(n, n);
    float light = 1.0;
    if (lengthSquared > 0.0) {
        light = 0.7 + 0.3 * max(dot(n * inversesqrt(lengthSquared), vec3(0.316, 0.632, 0.707)), 0.0);
    }
    vec4 texel = texture(u_texture, v_texCoord);
    fragColor = vec4(texel.rgb * light, texel.a) * u_color;
}
)";

}  // namespace engine
