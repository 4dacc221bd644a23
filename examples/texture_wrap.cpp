// One tile picture (examples/wrap_tile.png) shown through texture rectangles three times
// its size, with three wrap modes: repeat tiles it, mirrored repeat flips every other
// copy, clamp draws it once and stretches its edge pixels over the rest. The wrap mode
// belongs to the texture, not to the sprite, so each mode gets its own texture of the
// same decoded picture.
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr const char* kTile = "examples/wrap_tile.png";
constexpr float kRepeats = 3.0f;  // texture rectangle side, in tiles
constexpr float kGap = 90.0f;     // units between and beside the panels
constexpr float kPanelY = 360.0f; // centre of the panels

struct Panel {
    const char* caption;
    TextureWrap wrap;
};
constexpr Panel kPanels[] = {
    {"repeat", TextureWrap::Repeat},
    {"mirrored repeat", TextureWrap::MirroredRepeat},
    {"clamp", TextureWrap::Clamp},
};

Scene* createScene() {
    const std::vector<uint8_t> png = FileUtils::getInstance().getDataFromFile(kTile);
    const Image tile = Image::decodePng(png.data(), png.size(), kTile);
    if (tile.empty()) return nullptr;  // the decoder has logged why

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({30, 33, 42, 255}));
    float left = kGap;
    for (const Panel& panel : kPanels) {
        Texture2D* texture = Texture2D::createWithImage(tile, kTile);
        texture->setWrap(panel.wrap, panel.wrap);
        const Size tileSize = texture->getContentSize();
        // A rectangle from the image's top-left corner, kRepeats tiles each way.
        Sprite* sprite = Sprite::createWithTexture(
            texture, Rect(0, 0, tileSize.width * kRepeats, tileSize.height * kRepeats));
        const float side = tileSize.width * kRepeats;
        sprite->setPosition(left + side * 0.5f, kPanelY);
        scene->addChild(sprite);

        if (Label* label = Label::createWithTTF(panel.caption, examples::kFont, 48)) {
            label->setPosition(left + side * 0.5f, kPanelY + side * 0.5f + 60);
            scene->addChild(label);
        }
        left += side + kGap;
    }
    if (Label* note = Label::createWithTTF("one tile, a texture rectangle three tiles wide and high",
                                           examples::kFont, 34)) {
        note->setPosition(examples::kDesignWidth * 0.5f, 80);
        note->setTextColor({170, 178, 196, 255});
        scene->addChild(note);
    }
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"texture_wrap", "repeat, mirrored repeat and clamp through large texture rectangles", createScene});
}
