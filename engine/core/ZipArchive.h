// ZipArchive: files read out of a zip archive, the form in which a phone's package ships
// its assets. Entry names follow FileUtils' rules: relative, '/' or '\' as separators,
// "." and "a/.." taken lexically, and nothing absolute or climbing out of the archive is
// ever found, neither as a name asked for nor as a name stored in the archive. Folder
// entries are not files. An entry is read whole into memory, so one that unpacks to more
// than kMaxEntryBytes is refused, whatever size the archive states for it (a zip bomb
// states a small one), and one whose unpacked size or checksum differs from the stated
// one counts as damaged. Two stored names that stand for one entry name ("a/./b", "a/b"):
// the first is read, the later ones are refused, with one log line for the archive. An
// archive that cannot be opened, or lists more than kMaxEntries, gives one log line naming it;
// a file that cannot be read says why to its caller, who knows what the file was for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine {

class ZipArchive {
public:
    static constexpr uint64_t kMaxEntryBytes = uint64_t{64} << 20;
    // An archive that lists more entries is not opened: indexing them would cost more time
    // and memory than any package of the game's needs (it ships a few hundred files).
    static constexpr uint64_t kMaxEntries = 1u << 14;

    // Opens the archive file at `path`; null, with one log line, when it cannot be read or
    // is not a sound zip archive.
    static std::unique_ptr<ZipArchive> open(const std::string& path);
    // Opens an archive held in memory; `name` stands for its path in full paths and logs.
    static std::unique_ptr<ZipArchive> openBytes(std::string bytes, std::string name);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::string& getPath() const { return path; }
    // The names of every file, sorted.
    std::vector<std::string> fileNames() const;

    // True when the archive holds a file (not a folder) by that name.
    bool hasFile(std::string_view name) const;
    // The whole contents of a file; nullopt when it is missing, unpacks to more than
    // `maxBytes` (at most kMaxEntryBytes) or is damaged. `problem`, when given, receives
    // why a file that exists could not be read ("is damaged: ...").
    std::optional<std::string> read(std::string_view name, uint64_t maxBytes = kMaxEntryBytes,
                                    std::string* problem = nullptr) const;

    // "<archive path>/<entry>": how FileUtils names a file in the archive. `name` must be
    // one that hasFile accepted.
    std::string fullPathOf(std::string_view name) const;
    // The entry that a full path made by fullPathOf names, or nullopt when the path is not
    // one of this archive's.
    std::optional<std::string> entryOf(std::string_view fullPath) const;

    // The entry name that `name` stands for ("a\b/./c" -> "a/b/c"), or nullopt when it is
    // empty, absolute or climbs out.
    static std::optional<std::string> normalEntryName(std::string_view name);

private:
    ZipArchive(zip* handle, std::string path, std::string bytes);
    void indexFiles();

    zip* handle;
    std::string path;
    std::string bytes;  // the archive itself when it was opened from memory
    std::unordered_map<std::string, uint64_t> files;  // entry name -> libzip index
};

}  // namespace engine
