/*
 * Formats texture counts and byte totals as text lines: one summary, then one line per entry of
 * memory.largest, in the order given.
 */
#include "engine/host/TextureMemoryReport.h"

#include <cstdio>

namespace engine::host {

namespace {
// A 1024x1024 texture at 4 bytes per pixel is 4194304 bytes and prints as 4.00.
double mebibytes(std::size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }
}  // namespace

std::string textureMemoryReport(const TextureMemory& memory) {
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "stats: texture_memory textures %zu gpu_mib %.2f cpu_mib %.2f total_mib %.2f\n",
                  memory.textureCount, mebibytes(memory.gpuBytes), mebibytes(memory.cpuBytes),
                  mebibytes(memory.gpuBytes + memory.cpuBytes));
    out += line;
    for (const TextureMemory::Entry& entry : memory.largest) {
        std::snprintf(line, sizeof line, "stats: texture_largest %dx%d mib %.2f %s\n", entry.width, entry.height,
                      mebibytes(entry.bytes), entry.path.empty() ? "(made in code)" : entry.path.c_str());
        out += line;
    }
    return out;
}

}  // namespace engine::host
