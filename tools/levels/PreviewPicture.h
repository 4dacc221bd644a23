// PreviewPicture: draws a level preview (LevelPreview) into one long PNG with the engine's
// renderer on a headless GLES 3 frame. The picture is `scale` pixels per design unit; a
// track longer than kMaxPictureWidth pixels is cut into rows laid one under the other,
// each row showing the next stretch of track. The frame is drawn piece by piece (squares
// of kFramePixels) and stitched, so the picture may be larger than any GL frame.
//
//   std::string problem;
//   auto canvas = levels::PreviewCanvas::create(scale, &problem);   // before building
//   levels::LevelPreview preview = levels::buildLevelPreview(...);
//   auto layout = levels::layoutPicture(preview.area, scale, &problem);
//   canvas->draw(preview, *layout, "level.png", &problem);
//
// It does not choose what is drawn: LevelPreview does.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Gles3Backend;
class Renderer;
}  // namespace engine

namespace levels {

struct LevelPreview;

inline constexpr int kMaxPictureWidth = 16384;             // pixels
inline constexpr long long kMaxPicturePixels = 64LL << 20;  // 64 Mi pixels: 256 MiB of RGBA
inline constexpr int kFramePixels = 2048;                  // side of the GL frame drawn at once
inline constexpr float kDefaultScale = 0.25f;              // pixels per design unit
inline constexpr float kMinScale = 0.01f;
inline constexpr float kMaxScale = 1.0f;
// The default scale shrinks a long level to one row down to this, then rows begin.
inline constexpr float kMinDefaultScale = 0.05f;
inline constexpr int kRowGap = 8;  // pixels between rows

struct PictureLayout {
    float scale = kDefaultScale;  // pixels per design unit
    int width = 0;                // pixels
    int height = 0;
    int rows = 1;
    float rowSpan = 0.0f;  // design units of track in one row (whole tiles)
    int rowHeight = 0;     // pixels
};

// The scale used without --scale for an area `width` design units long: kDefaultScale,
// smaller for a level too long for one row, but not below kMinDefaultScale.
float defaultScale(float width);

// The picture of `area` at `scale`; nullopt, with the reason, when it would have more
// than kMaxPicturePixels or the area is empty.
std::optional<PictureLayout> layoutPicture(const engine::Rect& area, float scale, std::string* problem);

class PreviewCanvas {
public:
    // A headless frame, the render view and the art of the density that suits `scale`
    // (sprite sheets of the objects and hints loaded); null, with the reason, when there
    // is no headless OpenGL ES 3. The resource root must be set.
    static std::unique_ptr<PreviewCanvas> create(float scale, std::string* reason);
    ~PreviewCanvas();
    PreviewCanvas(const PreviewCanvas&) = delete;
    PreviewCanvas& operator=(const PreviewCanvas&) = delete;

    // Draws the preview laid out as `layout` and writes it to `path` as PNG; false, with
    // the reason, when it cannot read the frame or write the file.
    bool draw(const LevelPreview& preview, const PictureLayout& layout, const std::string& path,
              std::string* problem);

private:
    PreviewCanvas() = default;

    std::unique_ptr<engine::Renderer> renderer;
    engine::Gles3Backend* backend = nullptr;  // inside the renderer
};

}  // namespace levels
