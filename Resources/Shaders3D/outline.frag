#version 300 es
// The outline's solid colour, premultiplied, faded with the model's opacity.
precision mediump float;
uniform vec4 u_outlineColor;
uniform vec4 u_color;
out vec4 fragColor;
void main() {
    fragColor = u_outlineColor * u_color.a;
}
