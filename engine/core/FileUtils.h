// FileUtils: finds and reads resource files. A relative name is looked up in each search
// path in order, then in the resource root. Names that come from data may not escape:
// an absolute name or a ".." that climbs out of its base is refused and treated as
// missing. Search paths are set by code (trusted) and may be absolute; every resolved file,
// symlinks followed, must lie inside the resource root, the writable directory or one of
// the absolute search paths. Only regular files are read, and only up to a size limit
// (16 MiB for text and property lists, 64 MiB for binary data), so that a FIFO, a device
// or a runaway file cannot hang the game or fill its memory; such a file reads as empty
// and is reported once, by name, in the log. What is wrong inside a file that could be
// read (XML that does not parse, a missing key) is for the reader of its contents to say.
//
// The resource root is a folder or a zip archive (a phone's package ships its assets in
// one). With an archive, the root and the relative search paths are looked up inside it
// under the same rules and limits; absolute search paths and the writable directory stay
// folders. A file in the archive has the full path "<archive>/<entry>". An archive that
// cannot be opened is logged once and behaves like an empty folder.
#pragma once

#include "engine/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// The outcome of reading one file from disk or from the resource archive.
struct FileRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string contents;  // the whole file when ok
    std::string problem;   // why there are no contents, as a predicate ("is a FIFO, not a regular file")
    bool ok() const { return status == Status::Ok; }
};

// A property-list file read by name: its root, or what is wrong with it.
struct PropertyListRead {
    Value root;           // null unless the file was found and parsed
    bool found = false;   // a file of that name exists (and is not refused)
    std::string problem;  // why a file that was found gave no root; empty otherwise
};

class ZipArchive;

class FileUtils {
public:
    static constexpr std::size_t kMaxTextBytes = std::size_t(16) << 20;  // text, property lists, scripts
    static constexpr std::size_t kMaxDataBytes = std::size_t(64) << 20;  // images, fonts, models

    static FileUtils& getInstance();

    // Reads the file at `path` (a real path, no search) when it is a regular file of at most
    // `maxBytes`; never blocks on a FIFO or a device. Logs nothing: the caller says what
    // the file was for.
    static FileRead readRegularFile(const std::string& path, std::size_t maxBytes);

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
    // Why fullPathForFilename gives "" for `name`, as a predicate for a log line: "does
    // not exist", "is a FIFO, not a regular file", "is a directory, not a file", ...
    std::string whyNotFound(std::string_view name) const;
    // What is at `path` ("a regular file", "a directory", "a FIFO", "a device", "a
    // socket"); "" when nothing is.
    static std::string kindOf(const std::string& path);

    // Full path of `name` taken relative to the directory of `resolvedFile` (a full path
    // this class returned), under the same rules: a refused name, a missing file or one
    // outside the trusted directories gives "". For data files that name files beside
    // themselves, such as a sprite sheet's texture.
    std::string fullPathBesideFile(std::string_view name, std::string_view resolvedFile) const;

    // File contents; empty when the file is missing, refused, unreadable or larger than
    // its limit (text kMaxTextBytes, data kMaxDataBytes). A file that exists but cannot be
    // read is logged once by name; a missing one is the caller's to report.
    std::string getStringFromFile(std::string_view name) const;
    // Reads the file at a full path this class returned (fullPathForFilename,
    // fullPathBesideFile): an entry of the resource archive or a regular file on disk, at
    // most `maxBytes`. Logs nothing: the caller says what the file was for.
    FileRead readFullPath(const std::string& fullPath, std::size_t maxBytes) const;
    std::vector<uint8_t> getDataFromFile(std::string_view name) const;
    // The root of a property list (read as text); empty when the file is missing, cannot
    // be read, does not parse or has a root of the other kind.
    ValueMap getValueMapFromFile(std::string_view name) const;
    ValueVector getValueVectorFromFile(std::string_view name) const;

    // Reads a property list without logging, for callers that report problems in their
    // own words (the level builder names the level a broken file costs).
    PropertyListRead readPropertyList(std::string_view name) const;

    // Logs "NAME: problem" as a warning, once per name until the resource root or the
    // search paths change; the one place where broken files are reported.
    void reportFileProblem(std::string_view name, std::string_view problem) const;

    // Writes into the writable directory; `name` is relative to it. False on failure;
    // nothing is created when the name leads out of the directory through a link.
    bool writeStringToWritableFile(std::string_view name, std::string_view contents) const;

    // True when `name` is a safe relative name: not absolute, and no ".." that climbs
    // above its start.
    static bool isSafeRelativeName(std::string_view name);

private:
    FileUtils();
    ~FileUtils();
    void clearCache() {
        fullPathCache.clear();
        reportedFiles.clear();
    }
    // The contents of resource `name`, at most `maxBytes`; a found file that cannot be
    // read is reported.
    std::string readResource(std::string_view name, std::size_t maxBytes) const;
    // The file for `name` (already checked and with '/' separators), or "".
    std::string resolve(const std::string& name) const;

    std::string resourceRoot = ".";
    std::unique_ptr<ZipArchive> rootArchive;  // when the resource root is an archive file
    std::vector<std::string> searchPaths;
    std::string writablePath;
    // Resolved names; only hits are kept, so a file that appears later is still found.
    mutable std::unordered_map<std::string, std::string> fullPathCache;
    // Names already reported as broken, so that each is logged once.
    mutable std::set<std::string, std::less<>> reportedFiles;
};

}  // namespace engine
