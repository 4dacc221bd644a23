#include "game/entry.h"

#include <memory>

#include "engine/core/Log.h"
#include "game/app/GameApplication.h"

namespace {
std::unique_ptr<GameApplication> application;
}

void pebbleHoppersMain(void* /*nativeEnv*/) {
    engine::androidLog(engine::LogPriority::Debug, "main", "pebbleHoppersMain: library entry called");
    // Storing the new object destroys the one a previous call made.
    application = std::make_unique<GameApplication>();
}

GameApplication* getGameApplication() { return application.get(); }
