// Fuzz target: arbitrary bytes as a settings file, loaded into each of the three
// catalogues the way start-up loads them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "game/objects/AppData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // malformed elements log a line each
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ValueVector list =
        engine::plist::parseVector(std::string_view(reinterpret_cast<const char*>(data), size));
    std::map<std::string, GameRunner::Parameters> runners;
    std::map<std::string, GameObstacle::Parameters> obstacles;
    std::map<std::string, GamePickup::Parameters> pickups;
    AppData::readCatalogue(list, "runners", runners);
    AppData::readCatalogue(list, "obstacles", obstacles);
    AppData::readCatalogue(list, "pickups", pickups);
    return 0;
}
