// Screenshots: the whole frame read back from a backend, turned from premultiplied to
// straight alpha and written as a PNG file. It does not scale, crop or draw anything.
// In a window call it before the frame is presented (Gles3Backend::setBeforePresent):
// a window's back buffer is undefined after the swap. Headless frames stay readable
// until the next frame draws.
//
//   std::string error;
//   if (!engine::writeFrameScreenshot(backend, "shot.png", &error)) { /* log error */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Gles3Backend;
class RenderBackend;

// Premultiplied to straight alpha in place; fully transparent pixels become (0,0,0,0).
void unpremultiplyRgba(uint8_t* rgba, std::size_t pixelCount);

// Reads the frame (target 0, which it binds) of the given size. False, with the reason
// in `error`, when the backend cannot read or the file cannot be written.
bool writeFrameScreenshot(RenderBackend& backend, int widthPixels, int heightPixels,
                          const std::string& path, std::string* error);
// The whole frame at the size the surface reports.
bool writeFrameScreenshot(Gles3Backend& backend, const std::string& path, std::string* error);

}  // namespace engine
