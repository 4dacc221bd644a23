// Sprites cut from the frames of one sprite sheet (examples/shapes.plist), in a grid: a
// column per frame, a row each as packed, flipped on x and flipped on y. The sheet stores
// "bar" turned 90° and "star" trimmed (its transparent border cut off); both draw like
// the others. A darker box behind each sprite shows its content size, the frame's
// original size, so the trimmed star keeps its place in the upper left of its box. All
// fifteen sprites share the sheet's texture and are drawn one after the other: one draw
// call.
#include <string>
#include <vector>

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr const char* kSheet = "examples/shapes.plist";
const std::vector<std::string> kFrames = {"bar.png", "circle.png", "square.png", "star.png", "triangle.png"};
const std::vector<std::string> kRows = {"as packed", "flipped x", "flipped y"};

// Columns of 240 units: row names, then one per frame; a caption band above three rows.
constexpr float kColumn = 240.0f;
constexpr float kRow = 240.0f;
constexpr float kCaptionBand = examples::kDesignHeight - 3 * kRow;
constexpr float kSpriteScale = 0.8f;

// Drawing order: all boxes, then all sprites, then the captions. Consecutive sprites of
// one texture batch, so the fifteen sprites are one draw call.
constexpr int kBoxes = 1;
constexpr int kSprites = 2;
constexpr int kCaptions = 3;

constexpr Color4B kPage{30, 33, 42, 255};
constexpr Color4B kBox{64, 72, 92, 255};

Label* caption(const std::string& text, float size, Vec2 centre) {
    Label* label = Label::createWithTTF(text, examples::kFont, size);
    if (label) label->setPosition(centre);
    return label;
}

Scene* createScene() {
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    frames.addSpriteFramesWithFile(kSheet);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kPage));

    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const float centreY = kRow * (2.5f - float(row));
        if (Label* name = caption(kRows[row], 40, Vec2(kColumn * 0.5f, centreY))) scene->addChild(name, kCaptions);
    }
    for (std::size_t column = 0; column < kFrames.size(); ++column) {
        SpriteFrame* frame = frames.getSpriteFrameByName(kFrames[column]);
        if (!frame) return nullptr;  // the cache has logged why
        const float centreX = kColumn * (1.5f + float(column));

        std::string how = frame->isRotated() ? "rotated" : "";
        if (!(frame->getOriginalSizeInPixels() == frame->getRectInPixels().size)) how += how.empty() ? "trimmed" : ", trimmed";
        const float captionY = 3 * kRow + kCaptionBand * 0.5f;
        if (Label* name = caption(kFrames[column], 36, Vec2(centreX, captionY + (how.empty() ? 0 : 14)))) {
            scene->addChild(name, kCaptions);
        }
        if (Label* tag = caption(how, 26, Vec2(centreX, captionY - 24)); tag && !how.empty()) {
            tag->setTextColor({255, 210, 63, 255});
            scene->addChild(tag, kCaptions);
        }

        for (std::size_t row = 0; row < kRows.size(); ++row) {
            Sprite* sprite = Sprite::createWithSpriteFrame(frame);
            sprite->setScale(kSpriteScale);
            sprite->setPosition(centreX, kRow * (2.5f - float(row)));
            sprite->setFlippedX(row == 1);
            sprite->setFlippedY(row == 2);
            const Rect bounds = sprite->getBoundingBox();
            LayerColor* box = LayerColor::create(kBox, bounds.size.width, bounds.size.height);
            box->setPosition(bounds.origin);
            scene->addChild(box, kBoxes);
            scene->addChild(sprite, kSprites);
        }
    }
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"sprite_sheet", "sprites from sheet frames, rotated and trimmed ones too", createScene});
}
