// Drawing a level preview piece by piece on a headless frame and stitching the pieces.
#include "tools/levels/PreviewPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/host/gl/HeadlessEglSurface.h"
#include "engine/host/gl/Screenshot.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gles3/Gles3Backend.h"
#include "engine/scene/Scene.h"
#include "game/app/GameApplication.h"
#include "tools/levels/LevelPreview.h"

namespace levels {

namespace {

// The sheets the game layer loads for a run: hint arrows, obstacles, pickups.
constexpr const char* kSheets[] = {"interface/messages.plist", "objects/objects.plist", "objects/pickup.plist"};
// Between the rows and past the end of the last one.
constexpr uint8_t kBackdrop[4] = {40, 44, 52, 255};

// A density the game would pick whose art is at least as sharp as the picture: the art
// has 1/3, 2/3 or 1 pixel per design unit.
int dpiForScale(float scale) {
    // The bounds are inclusive, so a scale of exactly 1/3 still takes the 240 art. The default
    // 0.25 does too, while 0.5 takes 326 and anything above 2/3 takes 480.
    if (scale <= 1.0f / 3.0f) return 240;
    if (scale <= 2.0f / 3.0f) return 326;
    return 480;
}

}  // namespace

float defaultScale(float width) {
    // At 0.25 a row of 16384 pixels holds 65536 design units. A track of 100000 units gets 16384 /
    // 100000, about 0.164; from 327680 units on the lower bound of 0.05 holds.
    if (width * kDefaultScale <= static_cast<float>(kMaxPictureWidth)) return kDefaultScale;
    return std::max(kMinDefaultScale, static_cast<float>(kMaxPictureWidth) / width);
}

std::optional<PictureLayout> layoutPicture(const engine::Rect& area, float scale, std::string* problem) {
    // Written as negated comparisons so that a NaN is refused as well as zero and negative sizes.
    // `problem` is written without a check, so callers must pass a real string.
    if (!(area.size.width > 0.0f) || !(area.size.height > 0.0f) || !(scale > 0.0f)) {
        *problem = "there is nothing to draw";
        return std::nullopt;
    }
    PictureLayout layout;
    layout.scale = scale;
    // A row holds a whole number of tiles. The minimum of one tile keeps rowSpan above zero, which
    // the division for the row count needs.
    const float tilesPerRow = std::floor(static_cast<float>(kMaxPictureWidth) / scale / GameBlock::kTile);
    layout.rowSpan = std::max(1.0f, tilesPerRow) * GameBlock::kTile;
    const double rows = std::ceil(static_cast<double>(area.size.width) / layout.rowSpan);
    // A full row is kMaxPictureWidth pixels but for the rounding of the scale.
    const double width = std::min(static_cast<double>(kMaxPictureWidth),
                                  std::ceil(static_cast<double>(std::min(area.size.width, layout.rowSpan)) * scale));
    const double rowHeight = std::ceil(static_cast<double>(area.size.height) * scale);
    // Gaps lie only between rows: three rows of 500 pixels take 3 * 500 + 2 * 8 = 1516.
    const double height = rows * rowHeight + (rows - 1.0) * kRowGap;
    // Checked while the sizes are still doubles, because a huge area could overflow an int. Width
    // is at least 1, so past this point the height is at most 67108864 and the casts below are in
    // range.
    if (width * height > static_cast<double>(kMaxPicturePixels)) {
        *problem = "the picture would be " + std::to_string(static_cast<long long>(width)) + "x" +
                   std::to_string(static_cast<long long>(height)) + " pixels, more than " +
                   std::to_string(kMaxPicturePixels >> 20) + " Mi pixels; give a smaller --scale";
        return std::nullopt;
    }
    layout.rows = static_cast<int>(rows);
    layout.width = static_cast<int>(width);
    layout.rowHeight = static_cast<int>(rowHeight);
    layout.height = static_cast<int>(height);
    return layout;
}

std::unique_ptr<PreviewCanvas> PreviewCanvas::create(float scale, std::string* reason) {
    // Ownership passes along a chain: the surface moves into the backend and the backend into the
    // renderer. A failure at either step returns null with the reason left by the engine call.
    auto surface = engine::HeadlessEglSurface::create(kFramePixels, kFramePixels, engine::GLContextAttrs{}, reason);
    if (!surface) return nullptr;
    auto gles3 = engine::Gles3Backend::create(std::move(surface), reason);
    if (!gles3) return nullptr;

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<PreviewCanvas> canvas(new PreviewCanvas());
    // The raw pointer has to be taken before the move below empties `gles3`; it stays valid as
    // long as the renderer lives.
    canvas->backend = gles3.get();
    canvas->renderer = std::make_unique<engine::Renderer>(std::move(gles3));
    engine::Director& director = engine::Director::getInstance();
    director.setRenderer(canvas->renderer.get());

    // The search paths must be in place before the sheets are loaded further down, since they
    // decide which density's files are found.
    GameApplication::DensitySettings density = GameApplication::densitySettings(dpiForScale(scale));
    director.setContentScaleFactor(density.contentScaleFactor);
    engine::FileUtils::getInstance().setSearchPaths(std::move(density.searchPaths));

    // One frame shows kFramePixels / scale design units each way.
    engine::GLView* view = engine::GLView::create("pebble-levels");
    view->setFrameSize(static_cast<float>(kFramePixels), static_cast<float>(kFramePixels));
    // At scale 0.25 the side is 2048 / 0.25 = 8192 design units. Frame and design area are both
    // square, so ExactFit stretches nothing.
    const float designSide = static_cast<float>(kFramePixels) / scale;
    view->setDesignResolutionSize(designSide, designSide, engine::ResolutionPolicy::ExactFit);
    director.setOpenGLView(view);
    for (const char* sheet : kSheets) engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
    return canvas;
}

PreviewCanvas::~PreviewCanvas() {
    // The scene and the caches go while the backend can still free what they hold.
    engine::Director::getInstance().reset();
    engine::SpriteFrameCache::getInstance().removeAll();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::getInstance().drain();
    // Last, because the renderer owns the backend; `backend` dangles from here on.
    renderer.reset();
}

// Works square by square: moves the track under the fixed frame, renders, reads the pixels back
// and copies them into one picture buffer, which is encoded once every row is done. The preview is
// const, but its root node is put into a scene and moved.
bool PreviewCanvas::draw(const LevelPreview& preview, const PictureLayout& layout, const std::string& path,
                         std::string* problem) {
    engine::Director& director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    engine::Node* root = preview.root.get();
    scene->addChild(root);
    director.runWithScene(scene);

    const std::size_t pictureWidth = static_cast<std::size_t>(layout.width);
    std::vector<uint8_t> picture(pictureWidth * static_cast<std::size_t>(layout.height) * 4);
    for (std::size_t i = 0; i < picture.size(); i += 4) std::copy(kBackdrop, kBackdrop + 4, &picture[i]);
    std::vector<uint8_t> frame(static_cast<std::size_t>(kFramePixels) * kFramePixels * 4);

    const engine::Rect& area = preview.area;
    const float scale = layout.scale;
    for (int row = 0; row < layout.rows; ++row) {
        const float rowStart = area.origin.x + static_cast<float>(row) * layout.rowSpan;
        // The last row may be shorter than rowSpan; what it leaves free keeps the backdrop.
        const float rowLength = std::min(layout.rowSpan, area.getMaxX() - rowStart);
        // Capped at the picture's width, because rounding up could give one pixel more and the
        // copy would run into the next line.
        const int rowWidth = std::min(layout.width, static_cast<int>(std::ceil(rowLength * scale)));
        const int rowTop = row * (layout.rowHeight + kRowGap);
        // `top` counts pixels down from the area's upper edge while track y runs up, so a piece's
        // lower edge lies at getMaxY() - (top + 2048) / scale. For the first piece at scale 0.25
        // that is 8192 units below the upper edge.
        for (int top = 0; top < layout.rowHeight; top += kFramePixels) {
            for (int left = 0; left < rowWidth; left += kFramePixels) {
                // The frame shows design units from (0, 0) up: move the track under it.
                root->setPosition(-(rowStart + static_cast<float>(left) / scale),
                                  -(area.getMaxY() - static_cast<float>(top + kFramePixels) / scale));
                // A time step of zero, so no time passes in the scene between one piece and the
                // next and their edges match.
                director.stepFrame(0.0f);
                backend->bindTarget(0);
                if (!backend->readPixels(0, 0, kFramePixels, kFramePixels, frame.data())) {
                    *problem = "the frame cannot be read back";
                    return false;
                }
                // Pieces at the right and lower edges are cut to what is left: a row 5000 pixels
                // wide is copied as 2048, 2048 and 904.
                const int copyWidth = std::min(kFramePixels, rowWidth - left);
                const int copyHeight = std::min(kFramePixels, layout.rowHeight - top);
                // Line y of the frame goes to line y of the piece counted from its top, so this
                // relies on readPixels delivering the top line first.
                for (int y = 0; y < copyHeight; ++y) {
                    const uint8_t* from = &frame[static_cast<std::size_t>(y) * kFramePixels * 4];
                    uint8_t* to = &picture[(static_cast<std::size_t>(rowTop + top + y) * pictureWidth +
                                            static_cast<std::size_t>(left)) * 4];
                    std::copy(from, from + static_cast<std::size_t>(copyWidth) * 4, to);
                }
            }
        }
    }
    // Back at the origin, the root's space matches `preview.area` again.
    root->setPosition(0.0f, 0.0f);

    // The blended frame holds colours multiplied by alpha, whereas PNG stores them unmultiplied.
    // The opaque backdrop is unchanged by this.
    engine::unpremultiplyRgba(picture.data(), pictureWidth * static_cast<std::size_t>(layout.height));
    const std::vector<uint8_t> png = engine::Image::encodePng(layout.width, layout.height, picture.data());
    if (png.empty()) {
        *problem = "the picture cannot be encoded as PNG";
        return false;
    }
    // Opened only after encoding has succeeded, so an earlier failure leaves an existing file at
    // `path` as it was.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        *problem = "cannot open " + path + " for writing";
        return false;
    }
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Flushing here brings out write errors such as a full disk while they can still be reported;
    // the stream's destructor would drop them. It also catches a failure of the write above.
    if (!file.flush()) {
        *problem = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace levels
