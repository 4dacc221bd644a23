#version 300 es
// The outline sprite's fragment stage (after the standard sprite vertex stage). The
// texture is a picture of a model on a clear background, covering the model's rectangle
// on screen (u_pictureSize screen pixels; the whole frame when not set); every pixel near
// the model's silhouette (judged from the picture's alpha) turns the outline colour, and
// the model's own pixels show over it, so the model gains a dark rim a few pixels wide.
// u_screenSize is the frame size in pixels: the rim keeps the same width in screen pixels
// whatever the picture's resolution, 6 pixels on a 1080-pixel-high screen.
precision highp float;
uniform sampler2D u_texture;
uniform vec2 u_screenSize;
uniform vec2 u_pictureSize;
in vec4 v_color;
in vec2 v_texCoord;
out vec4 fragColor;

const vec3 kOutlineColour = vec3(0.12, 0.14, 0.19);
const int kDirections = 16;

void main() {
    vec4 image = texture(u_texture, v_texCoord);
    vec2 picture = u_pictureSize.x > 0.0 ? u_pictureSize : u_screenSize;
    vec2 texel = 1.0 / max(picture, vec2(1.0));
    float radius = max(2.0, u_screenSize.y / 180.0);
    // The most covered sample on two rings around the pixel: near the silhouette some
    // of them fall on the model.
    float cover = image.a;
    for (int i = 0; i < kDirections; ++i) {
        float angle = 6.2831853 * float(i) / float(kDirections);
        vec2 direction = vec2(cos(angle), sin(angle)) * texel;
        cover = max(cover, texture(u_texture, v_texCoord + direction * radius).a);
        cover = max(cover, texture(u_texture, v_texCoord + direction * radius * 0.5).a);
    }
    float rim = smoothstep(0.05, 0.5, cover);
    vec4 outline = vec4(kOutlineColour * rim, rim);
    // Both premultiplied: the picture over its outline, then the sprite's tint and fade.
    fragColor = (image + outline * (1.0 - image.a)) * v_color;
}
