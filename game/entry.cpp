#include "game/entry.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/app/LaunchOptions.h"
#include "game/app/GameApplication.h"
#include "game/level/Game.h"

namespace {
// The process-wide owner. It is never destroyed itself: the application lives until the
// process ends, and tearing it down during static destruction would end the audio
// engine after the engine's own statics are gone.
std::unique_ptr<GameApplication>& owner() {
    static auto* holder = new std::unique_ptr<GameApplication>();
    return *holder;
}
}  // namespace

void pebbleHoppersMain(void* /*nativeEnv*/) {
    engine::androidLog(engine::LogPriority::Debug, "main", "pebbleHoppersMain: library entry called");
    // Storing the new object destroys the one a previous call made.
    owner() = std::make_unique<GameApplication>();
    // The host asks the game whether the level it is told to start with exists.
    engine::LaunchOptions::current().checkLevels = &Game::checkLevelOptions;
}

GameApplication* getGameApplication() { return owner().get(); }
