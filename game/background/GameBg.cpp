/*
 * Builds the scenery from a layout map and then scrolls it. setup reads the file, logs what
 * exceeds the limits and passes the map to build, which creates the sky, then decoration levels
 * and planes in turn, then the decorations. Tags connect these steps, as a decoration finds its
 * level by number. update and setCoverHeight work on the list of planes that build filled. Lists
 * and records of the wrong type are read as empty, so they yield less scenery instead of a
 * failure.
 */
#include "game/background/GameBg.h"

#include <algorithm>

#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "game/app/AppScene.h"
#include "game/background/GameBgDecoration.h"
#include "game/background/LayoutColor.h"
#include "game/background/LayoutLimits.h"

namespace {

// The list under `key`, or null when the key is missing or holds something else.
const engine::ValueVector* listAt(const engine::ValueMap& map, std::string_view key) {
    // A wrong type counts as missing, so callers need just one null check before they use the
    // list.
    const auto it = map.find(key);
    if (it == map.end() || it->second.getType() != engine::Value::Type::Vector) return nullptr;
    return &it->second.asValueVector();
}

const engine::ValueMap& mapOf(const engine::Value& value) {
    // Static because the result is a reference, which must outlive the call.
    static const engine::ValueMap empty;
    return value.getType() == engine::Value::Type::Map ? value.asValueMap() : empty;
}

}  // namespace

GameBg* GameBg::createGameBg(const std::string& layoutName) {
    GameBg* background = engine::Factory::make<GameBg>([](GameBg& made) { return made.init(); });
    if (background != nullptr) background->setup(layoutName);
    return background;
}

// The sheets are loaded before setup so that elements and decorations find their frames.
GameBg::GameBg() {
    // loadSprites counts its users, so two backgrounds alive at once share the sheets; the
    // destructor's unloads balance these loads one for one.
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
    // In both failure cases the layout is empty and build still runs, which gives the white sky
    // and one empty decoration level.
    if (!files.isFileExist(path)) {
        engine::debugLogf("Background layout %s: file not found, plain white sky", path);
    } else {
        layout = files.getValueMapFromFile(path);
        if (layout.empty()) engine::debugLogf("Background layout %s: no property-list map, plain white sky", path);
    }
    logWhatIsLeftOut(path, layout);
    build(layout);
}

void GameBg::logWhatIsLeftOut(const std::string& path, const engine::ValueMap& layout) {
    std::string leftOut;
    const auto count = [&](const char* key, std::size_t limit, const char* what) {
        const engine::ValueVector* records = listAt(layout, key);
        // With a limit of 10, say, 12 records give "12 planes (only the first 10 are built)",
        // while 10 records add nothing.
        if (records == nullptr || records->size() <= limit) return;
        if (!leftOut.empty()) leftOut += ", ";
        leftOut += std::to_string(records->size()) + " " + what + " (only the first " + std::to_string(limit) +
                   " are built)";
    };
    count("bgPlanes", layout_limits::kMaxPlanes, "planes");
    count("extras", layout_limits::kMaxDecorations, "decorations");
    if (const engine::ValueVector* planeRecords = listAt(layout, "bgPlanes")) {
        for (const engine::Value& record : *planeRecords) {
            const engine::ValueVector* names = listAt(mapOf(record), "mainElements");
            if (names != nullptr && names->size() > layout_limits::kMaxFrameNamesPerPlane) {
                if (!leftOut.empty()) leftOut += ", ";
                leftOut += "a plane of " + std::to_string(names->size()) + " frame names (only the first " +
                           std::to_string(layout_limits::kMaxFrameNamesPerPlane) + " are drawn from)";
                // One such plane is enough for the log line, so the search ends here.
                break;
            }
        }
    }
    if (!leftOut.empty()) engine::debugLogf("Background layout %s: %s", path, leftOut);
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
            // When the value cannot be read as a colour, the rectangle keeps the white it was
            // created with.
            if (layoutColor(it->second, sky)) colorLayer->setColor(sky);
        }
    }

    // Two planes give the child order sky, level 1, plane 101, level 2, plane 102, level 3, so
    // level n comes just before the nth plane.
    addDecorationPlane();
    if (const engine::ValueVector* records = listAt(layout, "bgPlanes")) {
        const std::size_t kept = std::min(records->size(), layout_limits::kMaxPlanes);
        for (std::size_t i = 0; i < kept; ++i) {
            const engine::Value& record = (*records)[i];
            GameBgPlane* plane = GameBgPlane::createGameBgPlane(GameBgPlane::Parameters(mapOf(record)));
            if (plane != nullptr) {
                plane->setTag(++lastPlaneTag);
                addChild(plane);
                if (!planes.empty()) planes.back()->setNearerPlane(plane);
                planes.emplace_back(plane);
            }
            // Added even when the plane could not be made, so that the level numbers used in the
            // layout keep their meaning.
            addDecorationPlane();
        }
    }
    // Comes after the planes because addExtras looks levels up by tag, and they must all exist by
    // then.
    if (const engine::ValueVector* records = listAt(layout, "extras")) {
        const std::size_t kept = std::min(records->size(), layout_limits::kMaxDecorations);
        for (std::size_t i = 0; i < kept; ++i) addExtras(mapOf((*records)[i]));
    }
    setCameraMask(kCameraMask, true);
}

void GameBg::addDecorationPlane() {
    engine::Sprite* level = engine::Sprite::create();
    if (level == nullptr) return;
    // Counted up before use, so the first level has tag 1; a sprite that could not be made uses up
    // no number.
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
        // Planes are children with tags too: 101 can find the first plane, so level numbers in a
        // layout need to stay below that.
        if (level != nullptr) {
            level->addChild(sprite);
            return;
        }
    }
    addChild(sprite);
}

void GameBg::setCoverHeight(const GameBgPlane::CoverHeight& cover) {
    // Reaches only the planes that exist now, so it has to be called after build.
    for (const engine::Ref<GameBgPlane>& plane : planes) plane->setCoverHeight(cover);
}

void GameBg::update(float dt, engine::Vec2 offset) {
    int added = 0;
    // Each plane returns a count of added elements; the mask is set again over the whole tree only
    // when the sum is at least 1.
    for (const engine::Ref<GameBgPlane>& plane : planes) added += plane->update(dt, offset);
    // New elements start with the default mask; the background camera must draw them.
    if (added >= 1) setCameraMask(kCameraMask, true);
}
