/*
 * Keeps settings in one in-memory map that is filled from the file on first use. Getters, setters,
 * deletion and flush all call ensureLoaded first; changes stay in memory until flush writes the
 * whole map back. reload returns the store to its unloaded state.
 */
#include "engine/core/UserDefault.h"


#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"

namespace engine {

namespace {

constexpr const char* kStoreName = "UserDefault.xml";

}  // namespace

UserDefault& UserDefault::getInstance() {
    static UserDefault store;
    return store;
}

void UserDefault::ensureLoaded() {
    if (loaded) return;
    // Set before reading, so a missing or unreadable file is tried once and not on every access;
    // reload allows another try.
    loaded = true;
    // Read straight from the writable directory: the store is never a resource.
    const std::string path = FileUtils::getInstance().getWritablePath() + kStoreName;
    const FileRead read = FileUtils::readRegularFile(path, FileUtils::kMaxTextBytes);
    if (!read.ok()) {
        // A missing file is normal before the first flush and stays silent; other failures are
        // logged, and the store starts empty.
        if (read.status != FileRead::Status::Missing) androidLog(LogPriority::Warn, "engine", path + ": " + read.problem);
        values.clear();
        return;
    }
    values = plist::parseMap(read.contents);
}

std::string UserDefault::getStringForKey(std::string_view key, std::string_view defaultValue) {
    ensureLoaded();
    const auto it = values.find(key);
    // The default is for absent keys only. A value of another kind is converted, so asking for the
    // integer of "abc" gives 0, not the default.
    return it == values.end() ? std::string(defaultValue) : it->second.asString();
}

int UserDefault::getIntegerForKey(std::string_view key, int defaultValue) {
    ensureLoaded();
    const auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second.asInt();
}

bool UserDefault::getBoolForKey(std::string_view key, bool defaultValue) {
    ensureLoaded();
    const auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second.asBool();
}

float UserDefault::getFloatForKey(std::string_view key, float defaultValue) {
    ensureLoaded();
    const auto it = values.find(key);
    // A float saved as 0.1 comes back from the file as a double and is narrowed here to the same
    // float.
    return it == values.end() ? defaultValue : it->second.asFloat();
}

// Every setter loads first, so that a flush never drops the keys already on disk.
void UserDefault::setStringForKey(std::string_view key, std::string_view value) {
    ensureLoaded();
    values.insert_or_assign(std::string(key), Value(std::string(value)));
}

void UserDefault::setIntegerForKey(std::string_view key, int value) {
    ensureLoaded();
    // Replaces an earlier value whatever its type.
    values.insert_or_assign(std::string(key), Value(value));
}

void UserDefault::setBoolForKey(std::string_view key, bool value) {
    ensureLoaded();
    values.insert_or_assign(std::string(key), Value(value));
}

void UserDefault::setFloatForKey(std::string_view key, float value) {
    ensureLoaded();
    values.insert_or_assign(std::string(key), Value(value));
}

void UserDefault::deleteValueForKey(std::string_view key) {
    ensureLoaded();
    const auto it = values.find(key);
    // Erasing end() is undefined, so an absent key is skipped.
    if (it != values.end()) values.erase(it);
}

bool UserDefault::flush() {
    ensureLoaded();
    return FileUtils::getInstance().writeStringToWritableFile(kStoreName, plist::write(Value(values)));
}

// Changes not yet flushed are lost. The file is read at the next access, not here.
void UserDefault::reload() {
    loaded = false;
    values.clear();
}

}  // namespace engine
