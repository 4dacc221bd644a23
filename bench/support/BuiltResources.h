// The build's resource root, next to the benchmark's bin/ folder: the benchmarks read
// the game's real files from it.
#pragma once

#include <filesystem>

namespace bench {

std::filesystem::path builtResources();

}  // namespace bench
