#include "game/background/GameBg.h"

#include <new>

#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "game/app/AppScene.h"
#include "game/background/GameBgDecoration.h"
#include "game/background/LayoutColor.h"

namespace {

// The list under `key`, or null when the key is missing or holds something else.
const engine::ValueVector* listAt(const engine::ValueMap& map, std::string_view key) {
    const auto it = map.find(key);
    if (it == map.end() || it->second.getType() != engine::Value::Type::Vector) return nullptr;
    return &it->second.asValueVector();
}

const engine::ValueMap& mapOf(const engine::Value& value) {
    static const engine::ValueMap empty;
    return value.getType() == engine::Value::Type::Map ? value.asValueMap() : empty;
}

}  // namespace

GameBg* GameBg::createGameBg(const std::string& layoutName) {
    auto* background = new (std::nothrow) GameBg();
    if (background == nullptr) return nullptr;
    if (!background->init()) {
        background->release();
        return nullptr;
    }
    background->autorelease();
    background->setup(layoutName);
    return background;
}

// The sheets are loaded before setup so that elements and decorations find their frames.
GameBg::GameBg() {
    for (const char* sheet : kSheets) mq::AppScene::getInstance()->loadSprites(sheet);
}

GameBg::~GameBg() {
    for (const char* sheet : kSheets) mq::AppScene::getInstance()->unloadSprites(sheet);
}

std::string GameBg::layoutFilePath(const std::string& layoutName) {
    return engine::formatString("world/layouts/%s.xml", layoutName);
}

void GameBg::setup(const std::string& layoutName) {
    const std::string path = layoutFilePath(layoutName);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    engine::ValueMap layout;
    if (!files.isFileExist(path)) {
        engine::debugLogf("Background layout %s: file not found, plain white sky", path);
    } else {
        layout = files.getValueMapFromFile(path);
        if (layout.empty()) engine::debugLogf("Background layout %s: no property-list map, plain white sky", path);
    }
    build(layout);
}

void GameBg::build(const engine::ValueMap& layout) {
    // The scenery fades in and out with the game layer, like everything on it.
    setCascadeOpacityEnabled(true);
    colorLayer = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), kSkyWidth, kSkyHeight);
    if (colorLayer != nullptr) {
        colorLayer->setPosition(0.0f, 0.0f);
        addChild(colorLayer);
        if (const auto it = layout.find("color"); it != layout.end()) {
            engine::Color3B sky = engine::Color3B::WHITE;
            if (layoutColor(it->second, sky)) colorLayer->setColor(sky);
        }
    }

    addDecorationPlane();
    if (const engine::ValueVector* records = listAt(layout, "bgPlanes")) {
        for (const engine::Value& record : *records) {
            GameBgPlane* plane = GameBgPlane::createGameBgPlane(GameBgPlane::Parameters(mapOf(record)));
            if (plane != nullptr) {
                plane->setTag(++lastPlaneTag);
                addChild(plane);
                if (!planes.empty()) planes.back()->setNearerPlane(plane);
                planes.emplace_back(plane);
            }
            addDecorationPlane();
        }
    }
    if (const engine::ValueVector* records = listAt(layout, "extras")) {
        for (const engine::Value& record : *records) addExtras(mapOf(record));
    }
    setCameraMask(kCameraMask, true);
}

void GameBg::addDecorationPlane() {
    engine::Sprite* level = engine::Sprite::create();
    if (level == nullptr) return;
    level->setTag(++decorationLevelCount);
    level->setCascadeOpacityEnabled(true);
    addChild(level);
}

void GameBg::addExtras(const engine::ValueMap& decoration) {
    GameBgDecoration* sprite = GameBgDecoration::createGameBgDecoration(decoration);
    if (sprite == nullptr) return;
    if (const auto it = decoration.find("level"); it != decoration.end()) {
        const int levelTag = it->second.asInt();
        // Untagged children (the sky) are no level.
        engine::Node* level = levelTag != engine::Node::kInvalidTag ? getChildByTag(levelTag) : nullptr;
        if (level != nullptr) {
            level->addChild(sprite);
            return;
        }
    }
    addChild(sprite);
}

void GameBg::update(float dt, engine::Vec2 offset) {
    int added = 0;
    for (const engine::Ref<GameBgPlane>& plane : planes) added += plane->update(dt, offset);
    // New elements start with the default mask; the background camera must draw them.
    if (added >= 1) setCameraMask(kCameraMask, true);
}
