/*
 * Opens a shared library and looks up one exported function in it, and finds the folder of the
 * running program through Linux's /proc.
 */
#include "engine/host/GameLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace engine::host {

GameEntry loadGameEntry(const std::string& path, std::string* error) {
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails this call
    // instead of the game's first use of it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!library) {
        if (error) *error = dlerror();
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(library, kGameEntryName);
    if (!symbol) {
        if (error) *error = std::string(path) + " does not export " + kGameEntryName;
        return nullptr;
    }
    return reinterpret_cast<GameEntry>(symbol);
}

std::string executableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return ".";
    return exe.parent_path().string();
}

}  // namespace engine::host
