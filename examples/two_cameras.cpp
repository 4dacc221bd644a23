// Two cameras over one scene. The background (sky, mountains) has the camera mask User3
// and is drawn by a second camera of flag User3 at depth -100, before the default camera
// (depth 0) draws the foreground (ground, crates) over it, although that camera was added
// last. The default camera is moved 240 units right, so the foreground scrolls left while
// the background stays. The star's mask holds both flags: each camera draws it, once
// scrolled and once not. A triangle with the mask User1 is drawn by no camera at all.
#include <cstdint>

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr const char* kSheet = "examples/shapes.plist";
constexpr uint16_t kBackgroundFlag = static_cast<uint16_t>(CameraFlag::User3);
constexpr uint16_t kForegroundFlag = static_cast<uint16_t>(CameraFlag::Default);
constexpr float kScroll = 240.0f;       // units the default camera is moved right
constexpr float kGroundHeight = 190.0f;
constexpr Vec2 kStar{720.0f, 440.0f};
constexpr Vec2 kHiddenTriangle{1100.0f, 440.0f};

Sprite* shape(const char* frame, Vec2 position, float scale) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    if (sprite) {
        sprite->setPosition(position);
        sprite->setScale(scale);
    }
    return sprite;
}

Label* caption(const char* text, Vec2 position) {
    Label* label = Label::createWithTTF(text, examples::kFont, 34);
    if (label) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(position);
        label->enableShadow({20, 30, 60, 160}, Size(0, -4));
    }
    return label;
}

Node* makeBackground() {
    Node* background = Node::create();
    background->addChild(LayerColor::create({135, 200, 235, 255}));
    for (float x : {160.0f, 560.0f, 1000.0f, 1360.0f}) {
        if (Sprite* mountain = shape("square.png", Vec2(x, kGroundHeight), 3.2f)) {
            mountain->setRotation(45);
            mountain->setColor({150, 160, 170});
            background->addChild(mountain);
        }
    }
    if (Label* label = caption("background: camera User3, depth -100, still", Vec2(40, 760))) {
        background->addChild(label);
    }
    background->setCameraMask(kBackgroundFlag);  // for the whole subtree
    return background;
}

// Placed in world units; the default camera shows x from kScroll on.
Node* makeForeground() {
    Node* foreground = Node::create();
    LayerColor* ground = LayerColor::create({120, 84, 52, 255}, examples::kDesignWidth + kScroll, kGroundHeight);
    foreground->addChild(ground);
    LayerColor* grass = LayerColor::create({63, 174, 90, 255}, examples::kDesignWidth + kScroll, 24);
    grass->setPosition(0, kGroundHeight - 24);
    foreground->addChild(grass);
    for (float x : {520.0f, 600.0f, 1240.0f}) {
        if (Sprite* crate = shape("square.png", Vec2(x, kGroundHeight + 48), 1.0f)) foreground->addChild(crate);
    }
    if (Sprite* crate = shape("square.png", Vec2(560, kGroundHeight + 144), 1.0f)) foreground->addChild(crate);
    if (Label* label = caption("foreground: default camera, moved 240 right", Vec2(kScroll + 40, 90))) {
        foreground->addChild(label);
    }
    foreground->setCameraMask(kForegroundFlag);
    return foreground;
}

Scene* createScene() {
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(kSheet);
    Scene* scene = Scene::create();
    Node* background = makeBackground();
    Node* foreground = makeForeground();
    Sprite* star = shape("star.png", kStar, 1.5f);
    Sprite* hidden = shape("triangle.png", kHiddenTriangle, 1.5f);
    if (!star || !hidden) return nullptr;  // the sheet has logged why
    star->setCameraMask(kBackgroundFlag | kForegroundFlag);
    hidden->setCameraMask(static_cast<uint16_t>(CameraFlag::User1));
    scene->addChild(background);
    scene->addChild(foreground);
    scene->addChild(star);
    scene->addChild(hidden);

    Camera* backgroundCamera = Camera::create();
    backgroundCamera->setCameraFlag(CameraFlag::User3);
    backgroundCamera->setDepth(-100);
    scene->addChild(backgroundCamera);
    scene->getDefaultCamera()->setPosition(kScroll, 0);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"two_cameras", "a background camera under the default one, camera masks", createScene});
}
