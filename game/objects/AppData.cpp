/*
 * Holds the definitions of runners, obstacles and pickups, read from three settings files when the
 * single instance is first asked for. Each file goes through the same steps: readSettingsList()
 * parses it to a list, fillCatalogue() checks each element and stores the good ones by id, and the
 * getters hand out copies through lookUp(). Failures are logged and narrowed: an unusable file
 * gives an empty list, a faulty element is skipped alone, and an unknown id gets a default record.
 */
#include "game/objects/AppData.h"

#include "engine/core/Excerpt.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

constexpr std::string_view kRunnersFile = "settings/runners.xml";
constexpr std::string_view kObstaclesFile = "settings/obstacles.xml";
constexpr std::string_view kPickupsFile = "settings/pickups.xml";

// Why the value under `key` cannot be read as a list of maps; empty when it can (or when
// the key is absent, which is allowed).
std::string listOfMapsProblem(const ValueMap& element, std::string_view key) {
    const auto it = element.find(key);
    if (it == element.end()) {
        return {};
    }
    if (it->second.getType() != Value::Type::Vector) {
        return engine::formatString("\"%s\" is a %s, not a list", key,
                                    engine::typeName(it->second.getType()));
    }
    const ValueVector& list = it->second.asValueVector();
    // Stops at the first entry that is not a map; the index in the message counts from 0.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].getType() != Value::Type::Map) {
            return engine::formatString("\"%s\" entry %d is a %s, not a map", key,
                                        static_cast<int>(i),
                                        engine::typeName(list[i].getType()));
        }
    }
    return {};
}

// An absent key is no problem here, just as in listOfMapsProblem(); only a value of the wrong type
// is.
std::string mapProblem(const ValueMap& element, std::string_view key) {
    const auto it = element.find(key);
    if (it == element.end() || it->second.getType() == Value::Type::Map) {
        return {};
    }
    return engine::formatString("\"%s\" is a %s, not a map", key,
                                engine::typeName(it->second.getType()));
}

// Unlike the other keys, the id is required. Any single value passes, not only a string, because
// fillCatalogue() reads it with asString().
std::string idProblem(const ValueMap& element) {
    const auto it = element.find("id");
    if (it == element.end()) {
        return "it has no \"id\"";
    }
    switch (it->second.getType()) {
        case Value::Type::Null:
        case Value::Type::Vector:
        case Value::Type::Map:
            return engine::formatString("its \"id\" is a %s",
                                        engine::typeName(it->second.getType()));
        default:
            return {};
    }
}

// The structural problems of one element, by record kind.
std::string elementProblem(const ValueMap& element, const GameRunner::Parameters*) {
    // Only the first problem is reported, as each further check runs while the text is still
    // empty. The checks come before the record's constructor, which is then given values of the
    // expected types.
    std::string problem = idProblem(element);
    if (problem.empty()) {
        problem = mapProblem(element, "animation");
    }
    if (problem.empty()) {
        problem = listOfMapsProblem(element, "collisions-running");
    }
    return problem;
}

// The overload for obstacles and pickups. Its unnamed pointer parameter is there to select it and
// is not read.
std::string elementProblem(const ValueMap& element, const GameObject::Parameters*) {
    std::string problem = idProblem(element);
    if (problem.empty()) {
        problem = listOfMapsProblem(element, "textures");
    }
    if (problem.empty()) {
        problem = listOfMapsProblem(element, "collisions");
    }
    return problem;
}

// Adds to the catalogue without clearing it, so entries already there stay unless the list has the
// same id.
template <typename Record>
void fillCatalogue(const ValueVector& list, std::string_view fileName,
                   std::map<std::string, Record>& catalogue) {
    // Runs from the last element to the first, so that with insert_or_assign the earliest of
    // several equal ids wins: if elements 0 and 3 share an id, 3 is stored first and 0 replaces
    // it. Testing before the decrement keeps the unsigned index from wrapping, and an empty list
    // runs no step.
    for (size_t n = list.size(); n-- > 0;) {
        const Value& element = list[n];
        std::string problem;
        if (element.getType() != Value::Type::Map) {
            problem = engine::formatString("it is a %s, not a map",
                                           engine::typeName(element.getType()));
        } else {
            // The null pointer carries only the type: it picks the elementProblem() overload that
            // fits Record.
            problem = elementProblem(element.asValueMap(), static_cast<const Record*>(nullptr));
        }
        if (!problem.empty()) {
            engine::debugLogf("%s: element %d skipped: %s", fileName,
                              static_cast<int>(n), problem);
            continue;
        }
        const ValueMap& map = element.asValueMap();
        // The result of find() needs no check, because idProblem() has already turned away
        // elements without an id.
        const std::string id = map.find("id")->second.asString();
        catalogue.insert_or_assign(id, Record(map));
    }
}

// The record of `id`; an id the file lacks gets the default record, named in the log the
// first time (an object built from it is invisible and collides with nothing).
template <typename Record>
Record lookUp(std::map<std::string, Record>& catalogue, const std::string& id, std::string_view fileName,
              std::string_view kind) {
    // try_emplace adds a default record only when the id is new. The record stays in the
    // catalogue, so a second request for the same id finds it and logs nothing.
    const auto [entry, added] = catalogue.try_emplace(id);
    if (added) {
        engine::debugLogf("%s: no %s \"%s\"; it has no textures and no collision shapes", fileName, kind,
                          engine::excerpt(id));
    }
    return entry->second;
}

}  // namespace

AppData* AppData::getInstance() {
    // Deliberately never destroyed: blocks, messages and the runner may still reach it
    // while static destruction runs at process exit.
    static AppData* const instance = new AppData();
    return instance;
}

// The three files are read here, within the first getInstance() call, so the definitions are in
// place before a caller gets the instance.
AppData::AppData() { loadData(); }

// A repeated call merges: records with the same id are replaced, including defaults that lookUp()
// added, and ids no longer in the files remain.
void AppData::loadData() {
    loadRunnersData();
    loadObstaclesData();
    loadPickupsData();
}

void AppData::loadRunnersData() { readCatalogue(readSettingsList(kRunnersFile), kRunnersFile, runners); }

void AppData::loadObstaclesData() {
    readCatalogue(readSettingsList(kObstaclesFile), kObstaclesFile, obstacles);
}

void AppData::loadPickupsData() { readCatalogue(readSettingsList(kPickupsFile), kPickupsFile, pickups); }

// Not const, as looking up an unknown id adds an entry. The caller gets its own copy, so changing
// it leaves the catalogue as it was.
GameRunner::Parameters AppData::getRunnerParameters(const std::string& id) {
    return lookUp(runners, id, kRunnersFile, "runner");
}

GameObstacle::Parameters AppData::getObstacleParameters(const std::string& id) {
    return lookUp(obstacles, id, kObstaclesFile, "obstacle");
}

GamePickup::Parameters AppData::getPickupParameters(const std::string& id) {
    return lookUp(pickups, id, kPickupsFile, "pickup");
}

// Every failure is logged and ends in an empty list, so a bad file costs the definitions of its
// kind and loading goes on with the next file.
ValueVector AppData::readSettingsList(std::string_view fileName) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(fileName);
    if (path.empty()) {
        const std::string why = files.whyNotFound(fileName);
        // A missing file gets its own wording; other reasons are set straight after the file name
        // as the rest of the sentence.
        if (why == "does not exist") engine::debugLogf("%s: missing; no definitions of its kind", fileName);
        else engine::debugLogf("%s %s; no definitions of its kind", fileName, why);
        return {};
    }
    const engine::FileRead read = files.readFullPath(path, engine::FileUtils::kMaxTextBytes);
    if (!read.ok()) {
        engine::debugLogf("%s %s; no definitions of its kind", fileName, read.problem);
        return {};
    }
    // Caught before parsing, so a file of nothing but spaces and line breaks is logged as empty
    // and not as a malformed list.
    if (read.contents.find_first_not_of(" \t\r\n") == std::string::npos) {
        engine::debugLogf("%s is empty; no definitions of its kind", fileName);
        return {};
    }
    std::string problem;
    Value root = engine::plist::parse(read.contents, &problem);
    if (!problem.empty()) {
        engine::debugLogf("%s: not a property list (%s); no definitions of its kind", fileName, problem);
        return {};
    }
    if (root.getType() != Value::Type::Vector) {
        engine::debugLogf("%s: the root is not a list; no definitions of its kind",
                          fileName);
        return {};
    }
    // The list is a part of root, not a local of its own, so without std::move it would be copied.
    return std::move(root.asValueVector());
}

// The three overloads differ in the catalogue's record type, which chooses the fillCatalogue()
// instance and through it the checks that apply.
void AppData::readCatalogue(const ValueVector& list, std::string_view fileName,
                            std::map<std::string, GameRunner::Parameters>& catalogue) {
    fillCatalogue(list, fileName, catalogue);
}

void AppData::readCatalogue(const ValueVector& list, std::string_view fileName,
                            std::map<std::string, GameObstacle::Parameters>& catalogue) {
    fillCatalogue(list, fileName, catalogue);
}

void AppData::readCatalogue(const ValueVector& list, std::string_view fileName,
                            std::map<std::string, GamePickup::Parameters>& catalogue) {
    fillCatalogue(list, fileName, catalogue);
}
