/*
 * Reads a backend's frame into memory, turns it from premultiplied to straight alpha and writes it
 * as a PNG. The Gles3Backend overload only supplies the frame's own size and hands over to the
 * general one. Each step that fails returns early with its reason, and the output file is not
 * opened, and so not truncated, until a PNG has been encoded.
 */
#include "engine/host/gl/Screenshot.h"

#include <fstream>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/gles3/Gles3Backend.h"

namespace engine {

void unpremultiplyRgba(uint8_t* rgba, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        uint8_t* pixel = rgba + i * 4;
        const unsigned alpha = pixel[3];
        if (alpha == 255) continue;
        // Zero alpha has to be dealt with here, because the division below would be by zero.
        if (alpha == 0) {
            pixel[0] = pixel[1] = pixel[2] = 0;
            continue;
        }
        // With alpha 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128, while a stored 200 comes
        // to 398 and is capped at 255.
        for (int c = 0; c < 3; ++c) {
            // Rounded c * 255 / a; a channel above its alpha (not premultiplied data)
            // saturates instead of wrapping.
            const unsigned straight = (pixel[c] * 255u + alpha / 2) / alpha;
            pixel[c] = static_cast<uint8_t>(straight > 255 ? 255 : straight);
        }
    }
}

bool writeFrameScreenshot(RenderBackend& backend, int widthPixels, int heightPixels,
                          const std::string& path, std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (widthPixels <= 0 || heightPixels <= 0) return fail("the frame is empty");
    std::vector<uint8_t> pixels(std::size_t(widthPixels) * heightPixels * 4);
    backend.bindTarget(0);
    if (!backend.readPixels(0, 0, widthPixels, heightPixels, pixels.data())) {
        return fail("the " + std::string(backend.name()) + " backend cannot read the frame");
    }
    unpremultiplyRgba(pixels.data(), std::size_t(widthPixels) * heightPixels);
    const std::vector<uint8_t> png = Image::encodePng(widthPixels, heightPixels, pixels.data());
    if (png.empty()) return fail("PNG encoding failed");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return fail("cannot open " + path + " for writing");
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The stream buffers its output, so a write error such as a full disk may show only at the
    // flush.
    if (!file.flush()) return fail("cannot write " + path);
    return true;
}

bool writeFrameScreenshot(Gles3Backend& backend, const std::string& path, std::string* error) {
    return writeFrameScreenshot(backend, backend.getFrameWidth(), backend.getFrameHeight(), path,
                                error);
}

}  // namespace engine
