#version 300 es
// The fragment stage of the render_texture_shader example: the picture keeps its colour
// in the middle of the screen and turns grey and darker towards the corners. It runs
// after the standard sprite vertex stage. u_screenSize is the frame size in pixels, so
// that gl_FragCoord (pixels) becomes a fraction of the screen.
precision highp float;
uniform sampler2D u_texture;
uniform vec2 u_screenSize;
in vec4 v_color;
in vec2 v_texCoord;
out vec4 fragColor;

void main() {
    vec4 colour = texture(u_texture, v_texCoord) * v_color;  // premultiplied
    vec2 fromCentre = gl_FragCoord.xy / u_screenSize - 0.5;
    // 0 within a quarter of the screen from the middle, 1 at the corners (0.707 away).
    float edge = smoothstep(0.25, 0.7, length(fromCentre));
    float grey = dot(colour.rgb, vec3(0.299, 0.587, 0.114));
    colour.rgb = mix(colour.rgb, vec3(grey), edge) * (1.0 - 0.6 * edge);
    fragColor = colour;
}
