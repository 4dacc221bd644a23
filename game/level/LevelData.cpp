#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/level/Game.h"
#include "game/objects/GameColors.h"

namespace {

constexpr float kDefaultSpeed = 1000.0f;  // pixels per second

// The speed a "speed" value gives, or the default (logged) when it would not move the
// track forward: zero, negative, not finite, or not a number at all.
float readSpeed(const engine::Value& value, std::string_view source) {
    const bool numeric = value.isNumber() || value.getType() == engine::Value::Type::String;
    const float speed = numeric ? value.asFloat() : 0.0f;
    if (numeric && std::isfinite(speed) && speed > 0.0f) return speed;
    // Built by appending: "\"" + text trips a false -Wrestrict in GCC 12.
    std::string given(numeric ? "\"" : "(a ");
    given += numeric ? value.asString() : std::string(engine::typeName(value.getType()));
    given += numeric ? "\"" : ")";
    engine::androidLog(engine::LogPriority::Warn, "game",
                       std::string(source) + ": settings.speed " + given +
                           " is not a speed above 0; the track runs at 1000 pixels per second");
    return kDefaultSpeed;
}

}  // namespace

void Game::LevelData::setData(const engine::ValueMap& settings, std::string_view source) {
    speed.x = kDefaultSpeed;
    if (const auto it = settings.find("speed"); it != settings.end()) {
        speed.x = readSpeed(it->second, source);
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
