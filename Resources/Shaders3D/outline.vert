#version 300 es
// The outline hull of a skinned model: every vertex is skinned as in the standard
// program, then pushed out on screen along its smoothed normal by u_outlineWidth pixels,
// so the back faces (the pass culls the front ones) show as a closed rim around the
// model, hard edges and corners included.
layout(location = 0) in vec3 a_position;
layout(location = 3) in uvec4 a_joints;
layout(location = 4) in vec4 a_weights;
layout(location = 5) in vec3 a_smoothNormal;
uniform mat4 u_model;
uniform mat4 u_viewProjection;
uniform vec2 u_viewportSize;
uniform float u_outlineWidth;
layout(std140) uniform Joints {
    mat4 u_jointMatrices[128];
};
void main() {
    mat4 skin = a_weights.x * u_jointMatrices[a_joints.x] + a_weights.y * u_jointMatrices[a_joints.y] +
                a_weights.z * u_jointMatrices[a_joints.z] + a_weights.w * u_jointMatrices[a_joints.w];
    mat4 toClip = u_viewProjection * u_model * skin;
    vec4 position = toClip * vec4(a_position, 1.0);
    vec2 normal = (toClip * vec4(a_smoothNormal, 0.0)).xy;
    float length2 = dot(normal, normal);
    if (length2 > 0.0) {
        // Pixels to normalised device units (2 across the viewport), times w so the
        // width holds after the perspective division.
        vec2 offset = normal * inversesqrt(length2) * u_outlineWidth * 2.0 / max(u_viewportSize, vec2(1.0));
        position.xy += offset * position.w;
    }
    gl_Position = position;
}
