// Fuzz target: arbitrary bytes as a resource archive. Opening never crashes; every file it
// lists can be asked for and read (or refused) without a crash, a leak or more memory
// than the entry limit, and a refused read stays refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ZipArchive.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto archive = engine::ZipArchive::openBytes(std::string(reinterpret_cast<const char*>(data), size),
                                                       "fuzz.zip");
    if (!archive) return 0;
    for (const std::string& name : archive->fileNames()) {
        if (!archive->hasFile(name)) __builtin_trap();
        const auto contents = archive->read(name);
        if (contents && contents->size() > engine::ZipArchive::kMaxEntryBytes) __builtin_trap();
        if (!contents && archive->read(name)) __builtin_trap();
        const std::string full = archive->fullPathOf(name);
        if (archive->entryOf(full) != name) __builtin_trap();
    }
    return 0;
}
