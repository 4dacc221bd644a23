// UserDefault: the persistent key-value store, kept as a plist file "UserDefault.xml" in
// the writable directory. Reads are served from memory; `flush()` writes the file.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine {

class UserDefault {
public:
    static UserDefault& getInstance();

    std::string getStringForKey(std::string_view key, std::string_view defaultValue = "");
    int getIntegerForKey(std::string_view key, int defaultValue = 0);
    bool getBoolForKey(std::string_view key, bool defaultValue = false);
    float getFloatForKey(std::string_view key, float defaultValue = 0.0f);
    void setStringForKey(std::string_view key, std::string_view value);
    void setIntegerForKey(std::string_view key, int value);
    void setBoolForKey(std::string_view key, bool value);
    void setFloatForKey(std::string_view key, float value);
    void deleteValueForKey(std::string_view key);
    // Writes the store to disk; false when the file could not be written.
    bool flush();
    // Forgets what is in memory so that the next read loads the file again (tests, and
    // after the writable directory changes).
    void reload();

private:
    void ensureLoaded();
    bool loaded = false;
    ValueMap values;
};

}  // namespace engine
