// Labels in Lilita One (fonts/LilitaOne.ttf) with an outline, with a drop shadow, and
// with both. The outline is a colour and a width in points around every glyph; the
// shadow is a copy of the glyphs (outline included) in its own colour, moved by an
// offset and drawn sharp (blur 0) under them.
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr float kFontSize = 120.0f;            // points
constexpr int kOutlineWidth = 8;               // points
constexpr Size kShadowOffset{0.0f, -14.0f};    // points, straight down
constexpr Color4B kSky{120, 190, 230, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kYellow{255, 210, 63, 255};
constexpr Color4B kOutline{200, 40, 60, 255};
constexpr Color4B kShadow{30, 40, 90, 255};

struct Line {
    const char* text;
    Color4B textColor;
    bool outline;
    bool shadow;
};
// From the top: each line fills a third of the height.
constexpr Line kLines[] = {
    {"Outline", kYellow, true, false},
    {"Drop shadow", kWhite, false, true},
    {"Both at once", kWhite, true, true},
};

Scene* createScene() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kSky));
    float centreY = examples::kDesignHeight * 5.0f / 6.0f;
    for (const Line& line : kLines) {
        Label* label = Label::createWithTTF(line.text, examples::kFont, kFontSize);
        if (!label) return nullptr;  // the font has logged why
        label->setTextColor(line.textColor);
        if (line.outline) label->enableOutline(kOutline, kOutlineWidth);
        if (line.shadow) label->enableShadow(kShadow, kShadowOffset, 0);
        label->setPosition(examples::kDesignWidth * 0.5f, centreY);
        scene->addChild(label);
        centreY -= examples::kDesignHeight / 3.0f;
    }
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"label_outline_shadow", "labels with an outline and a drop shadow", createScene});
}
