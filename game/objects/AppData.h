// AppData: the process-wide catalogue of runner, obstacle and pickup definitions, read
// once from the three settings files when the instance is first asked for, plus two
// shared values: the screen density and the game layer that is running. It hands out
// copies of definitions by id; it does not build objects and never reloads its files.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "game/objects/GameObstacle.h"
#include "game/objects/GamePickup.h"
#include "game/runner/GameRunner.h"

class Game;

class AppData {
public:
    // Created (and its settings read through the file search paths) on the first call,
    // never destroyed. Start-up makes the first call after setting the search paths.
    static AppData* getInstance();

    AppData(const AppData&) = delete;
    AppData& operator=(const AppData&) = delete;

    // loadRunnersData, loadObstaclesData, loadPickupsData, in this order.
    void loadData();
    void loadRunnersData();    // "settings/runners.xml" into `runners`
    void loadObstaclesData();  // "settings/obstacles.xml" into `obstacles`
    void loadPickupsData();    // "settings/pickups.xml" into `pickups`

    // A copy of the definition for `id`. An id the catalogue lacks gets a default record
    // (no parts, no shapes), which is added to the catalogue and returned.
    GameRunner::Parameters getRunnerParameters(const std::string& id);
    GameObstacle::Parameters getObstacleParameters(const std::string& id);
    GamePickup::Parameters getPickupParameters(const std::string& id);

    // Reads a settings file's root list; a missing file or a root that is not a list
    // gives an empty list and one log line.
    static engine::ValueVector readSettingsList(std::string_view fileName);
    // Fills a catalogue from a settings list, walking it from last to first so that of
    // two elements with one id the earlier one stays. A malformed element (not a map, no
    // "id", or a "textures", "collisions", "collisions-running" or "animation" value of
    // the wrong container kind or with entries that are not maps) is skipped with one
    // log line naming `fileName` and the element's index; the rest still loads.
    static void readCatalogue(const engine::ValueVector& list, std::string_view fileName,
                              std::map<std::string, GameRunner::Parameters>& catalogue);
    static void readCatalogue(const engine::ValueVector& list, std::string_view fileName,
                              std::map<std::string, GameObstacle::Parameters>& catalogue);
    static void readCatalogue(const engine::ValueVector& list, std::string_view fileName,
                              std::map<std::string, GamePickup::Parameters>& catalogue);

    float dpi = 0.0f;      // screen density, dots per inch; written once at start-up
    Game* game = nullptr;  // the running game layer, not owned; null when there is none
    std::map<std::string, GameObstacle::Parameters> obstacles;
    std::map<std::string, GameRunner::Parameters> runners;
    std::map<std::string, GamePickup::Parameters> pickups;

private:
    AppData();
    ~AppData() = default;
};
