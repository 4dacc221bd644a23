// LevelFileWatch: notices that a level file on disk has been saved again, by its change
// time and size, so that a designer's edit restarts the run with it. It reads nothing of
// the file; the game layer asks it now and then and reloads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class LevelFileWatch {
public:
    // Takes the file as it stands now as seen.
    explicit LevelFileWatch(std::string path);
    // True once for each change since the last look (also when the file appears or goes).
    bool changed();
    const std::string& getPath() const { return path; }

private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp look() const;

    std::string path;
    Stamp seen;
};
