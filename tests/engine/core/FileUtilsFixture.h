// The fixture the file-lookup tests share: a scratch folder holding "outside/a.txt" and
// "outside/secret.txt" (beside whatever resource root a test sets up), a writable folder
// in it, no search paths; the singleton's root, search paths and writable folder are put
// back afterwards, so that other suites see their own settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileUtils.h"
#include "support/TempDir.h"

namespace engine {

class FileUtilsFixture : public testing::Test {
protected:
    // Points the lookup at `resourceRoot` (a folder or an archive) once the subclass has
    // made it.
    void useResourceRoot(const std::string& resourceRoot) {
        FileUtils& f = files();
        f.setResourceRoot(resourceRoot);
        f.setSearchPaths({});
        f.setWritablePath((tmp.path() / "writable").string());
    }
    void SetUp() override {
        FileUtils& f = files();
        savedRoot = f.getResourceRoot();
        savedSearch = f.getSearchPaths();
        savedWritable = f.getWritablePath();
        ASSERT_FALSE(tmp.path().empty());
        tmp.write("outside/a.txt", "outside");
        tmp.write("outside/secret.txt", "secret");
    }
    void TearDown() override {
        FileUtils& f = files();
        f.setResourceRoot(savedRoot);
        f.setSearchPaths(savedSearch);
        f.setWritablePath(savedWritable);
    }
    static FileUtils& files() { return FileUtils::getInstance(); }
    static std::string contentsOf(std::string_view name) { return files().getStringFromFile(name); }

    test::TempDir tmp;

private:
    std::string savedRoot;
    std::vector<std::string> savedSearch;
    std::string savedWritable;
};

}  // namespace engine
