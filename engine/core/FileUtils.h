// FileUtils: finds and reads resource files. A relative name is looked up in each search
// path in order, then in the resource root. Names that come from data may not escape:
// an absolute name or a ".." that climbs out of its base is refused and treated as
// missing. Search paths are set by code (trusted) and may be absolute; every resolved file,
// symlinks followed, must lie inside the resource root, the writable directory or one of
// the absolute search paths.
//
// The resource root is a folder or a zip archive (a phone's package ships its assets in
// one). With an archive, the root and the relative search paths are looked up inside it
// under the same rules; absolute search paths and the writable directory stay folders.
// A file in the archive has the full path "<archive>/<entry>". An archive that cannot be
// opened is logged once and behaves like an empty folder.
#pragma once

#include "engine/core/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class ZipArchive;

class FileUtils {
public:
    static FileUtils& getInstance();

    // Directory of the game's resources; relative search paths are taken from it.
    void setResourceRoot(std::string path);
    const std::string& getResourceRoot() const { return resourceRoot; }

    // Replaces the search paths. Relative entries are relative to the resource root.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths; }
    void addSearchPath(std::string path, bool front = false);

    // Directory where the game may write (ends with '/'). Created on first use.
    void setWritablePath(std::string path);
    const std::string& getWritablePath() const { return writablePath; }

    // Full path of the first existing match, or "" when missing or refused.
    std::string fullPathForFilename(std::string_view name) const;
    bool isFileExist(std::string_view name) const;

    // Full path of `name` taken relative to the directory of `resolvedFile` (a full path
    // this class returned), under the same rules: a refused name, a missing file or one
    // outside the trusted directories gives "". For data files that name files beside
    // themselves, such as a sprite sheet's texture.
    std::string fullPathBesideFile(std::string_view name, std::string_view resolvedFile) const;

    // File contents; empty when the file is missing, refused or unreadable.
    std::string getStringFromFile(std::string_view name) const;
    // Contents of the file at a full path this class returned, in the archive or on disk;
    // empty when it cannot be read.
    std::string getStringFromFullPath(std::string_view fullPath) const;
    std::vector<uint8_t> getDataFromFile(std::string_view name) const;
    ValueMap getValueMapFromFile(std::string_view name) const;
    ValueVector getValueVectorFromFile(std::string_view name) const;

    // Writes into the writable directory; `name` is relative to it. False on failure.
    bool writeStringToWritableFile(std::string_view name, std::string_view contents) const;

    // True when `name` is a safe relative name: not absolute, and no ".." that climbs
    // above its start.
    static bool isSafeRelativeName(std::string_view name);

private:
    FileUtils();
    ~FileUtils();
    void clearCache() { fullPathCache.clear(); }
    // The file for `name` (already checked and with '/' separators), or "".
    std::string resolve(const std::string& name) const;

    std::string resourceRoot = ".";
    std::unique_ptr<ZipArchive> rootArchive;  // when the resource root is an archive file
    std::vector<std::string> searchPaths;
    std::string writablePath;
    // Resolved names; only hits are kept, so a file that appears later is still found.
    mutable std::unordered_map<std::string, std::string> fullPathCache;
};

}  // namespace engine
