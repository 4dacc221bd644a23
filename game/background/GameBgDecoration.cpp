/*
 * Builds a scenery sprite from a layout record and keeps the record's placement keys, so one
 * calculation serves both the first placing and every later change of window size.
 */
#include "game/background/GameBgDecoration.h"

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/render/SpriteFrameCache.h"

GameBgDecoration* GameBgDecoration::createGameBgDecoration(const engine::ValueMap& decoration) {
    const auto name = decoration.find("frameName");
    if (name == decoration.end()) return nullptr;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name->second.asString());
    if (frame == nullptr) return nullptr;
    GameBgDecoration* sprite = engine::Factory::make<GameBgDecoration>(
        [&](GameBgDecoration& made) { return made.initWithSpriteFrame(frame); });
    if (sprite != nullptr) sprite->setup(decoration);
    return sprite;
}

void GameBgDecoration::setup(const engine::ValueMap& decoration) {
    for (const char* key : {"anchorX", "offsetX", "anchorY", "offsetY"}) {
        if (const auto it = decoration.find(key); it != decoration.end()) placement.emplace(key, it->second);
    }
    // Taken before the first placing: if each resize started from the placed position, an axis
    // with an offset but no anchor would drift by that offset every time.
    unplaced = getPosition();
    onFrameSizeChanged();
}

void GameBgDecoration::onFrameSizeChanged() {
    const engine::ValueMap& decoration = placement;
    const engine::Size win = engine::Director::getInstance().getWinSize();
    engine::Vec2 place = unplaced;
    // An anchor replaces the starting coordinate, while an offset adds to it: anchorX 0.5 with
    // offsetX -20 gives 380 in a window 800 wide and 480 in one 1000 wide.
    if (const auto it = decoration.find("anchorX"); it != decoration.end()) place.x = it->second.asFloat() * win.width;
    if (const auto it = decoration.find("offsetX"); it != decoration.end()) place.x += it->second.asFloat();
    if (const auto it = decoration.find("anchorY"); it != decoration.end()) place.y = it->second.asFloat() * win.height;
    if (const auto it = decoration.find("offsetY"); it != decoration.end()) place.y += it->second.asFloat();
    setPosition(place);
}
