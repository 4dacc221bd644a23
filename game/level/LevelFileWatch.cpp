/*
 * Compares the file's present state with the last one seen, and stores each difference at once so
 * that it is reported a single time.
 */
#include "game/level/LevelFileWatch.h"

#include <utility>

// look() reads path, which is declared before seen and so is already set.
LevelFileWatch::LevelFileWatch(std::string path_) : path(std::move(path_)), seen(look()) {}

LevelFileWatch::Stamp LevelFileWatch::look() const {
    Stamp stamp;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return stamp;
    stamp.time = std::filesystem::last_write_time(path, error);
    stamp.size = std::filesystem::file_size(path, error);
    stamp.exists = !error;
    return stamp;
}

bool LevelFileWatch::changed() {
    const Stamp now = look();
    if (now == seen) return false;
    seen = now;
    return true;
}
