// GameLibrary: loads the game the way the phone does: the shared library
// libpebble-game.so from the host's own directory, and its exported C entry
// `pebbleHoppersMain(void* nativeEnv)`. The library stays loaded for the life of the
// process (its objects live until the end). It does not create the application object
// itself; calling the entry does.
#pragma once

#include <string>

namespace engine::host {

using GameEntry = void (*)(void* nativeEnv);

inline constexpr const char* kGameLibraryName = "libpebble-game.so";
inline constexpr const char* kGameEntryName = "pebbleHoppersMain";

// The entry of the library at `path`; null, with the reason in `error`, when the library
// cannot be loaded or does not export the entry.
GameEntry loadGameEntry(const std::string& path, std::string* error);

// Directory of the running executable (no trailing '/'), or "." when unknown.
std::string executableDirectory();

}  // namespace engine::host
