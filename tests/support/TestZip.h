// Small zip archives for tests, written with libzip: entries given by name and contents
// (a name ending in '/' is a folder entry), deflated, in the order given.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Replaces a file already at `path`, and throws when the archive cannot be created or written.
inline void writeZip(const std::filesystem::path& path, const ZipEntries& entries) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, contents] : entries) {
        // A folder entry has no data, so its `contents` are ignored.
        if (name.ends_with('/')) {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The 0 leaves the buffer with the caller: libzip reads it only in zip_close, so `entries`
        // must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // Compression and writing happen here, not in the loop.
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file, byte for byte; the parent folder must exist.
inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace engine::test
