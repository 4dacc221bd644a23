// Points the file lookup at a test's resource folder for the lifetime of the object and
// puts the previous resource root and search paths back afterwards, so that tests which
// read level or settings files do not leak their folder into the next test.
#pragma once

#include <string>
#include <vector>

#include "engine/core/FileUtils.h"

namespace testing_support {

class ScopedResourceRoot {
public:
    explicit ScopedResourceRoot(std::string root)
        : savedRoot(engine::FileUtils::getInstance().getResourceRoot()),
          savedPaths(engine::FileUtils::getInstance().getSearchPaths()) {
        engine::FileUtils::getInstance().setResourceRoot(std::move(root));
        engine::FileUtils::getInstance().setSearchPaths({});
    }
    ~ScopedResourceRoot() {
        engine::FileUtils::getInstance().setResourceRoot(savedRoot);
        engine::FileUtils::getInstance().setSearchPaths(savedPaths);
    }
    ScopedResourceRoot(const ScopedResourceRoot&) = delete;
    ScopedResourceRoot& operator=(const ScopedResourceRoot&) = delete;

private:
    std::string savedRoot;
    std::vector<std::string> savedPaths;
};

// The resource folder of the source tree: the shipped settings and level files.
inline std::string shippedResources() { return PEBBLE_TEST_DATA_DIR "/../../Resources"; }

}  // namespace testing_support
