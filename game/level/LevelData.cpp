#include "game/level/Game.h"
#include "game/objects/GameColors.h"

void Game::LevelData::setData(const engine::ValueMap& settings) {
    speed.x = 1000.0f;
    if (const auto it = settings.find("speed"); it != settings.end()) {
        speed.x = it->second.asFloat();
    }
    selectedBlockColor = engine::Color3B::WHITE;
    if (const auto it = settings.find("selectedBlockColor"); it != settings.end()) {
        selectedBlockColor =
            GameColors::arrayToColor3B(it->second.asValueVector(), engine::Color3B::WHITE);
    }
    defaultBlockColor = engine::Color3B::BLACK;
    if (const auto it = settings.find("defaultBlockColor"); it != settings.end()) {
        defaultBlockColor =
            GameColors::arrayToColor3B(it->second.asValueVector(), engine::Color3B::BLACK);
    }
}
