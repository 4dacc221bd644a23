// The texture memory lines of --stats: how many textures are alive, their CPU and GPU
// bytes, and the largest of them.
#pragma once

#include <string>

#include "engine/render/TextureCache.h"

namespace engine::host {

// "stats: texture_memory ..." and one "stats: texture_largest ..." line per entry.
std::string textureMemoryReport(const TextureMemory& memory);

}  // namespace engine::host
