// pebble-archive --output FILE.zip DIR
//
// Packs every regular file under DIR into FILE.zip, entries named by their path below DIR
// with '/' separators. The archive depends on the files alone: entries in byte order of
// their names, every time stamp 1980-01-01 00:00 (the first a zip entry can hold), every
// mode 0644, deflated. An archive whose bytes would not change is left untouched, so
// that an unchanged resource root costs no rewrite. Exit 0 on success, 1 on a failure
// (with a message naming the file), 2 on a bad command line.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::time_t kEntryTime = 315532800;  // 1980-01-01 00:00:00 UTC
constexpr zip_uint32_t kEntryMode = 0100644;   // a regular file, rw-r--r--

int fail(const std::string& message) {
    std::cerr << "pebble-archive: " << message << '\n';
    return 1;
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The files under `dir` by their '/'-separated relative names, sorted.
bool listFiles(const fs::path& dir, std::vector<std::string>& names, std::string& error) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) names.push_back(fs::relative(it->path(), dir, ec).generic_string());
        if (ec) break;
    }
    if (ec) {
        error = "cannot list " + dir.string() + ": " + ec.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

// Writes the archive of `names` (below `dir`) to `target`.
bool writeArchive(const fs::path& dir, const std::vector<std::string>& names, const fs::path& target,
                  std::string& error) {
    if (names.empty()) {
        // libzip writes no file for an archive without entries; this is the empty one: its
        // end-of-central-directory record alone.
        static constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(kEmptyZip, sizeof kEmptyZip);
        if (!out.flush()) error = "cannot write " + target.string();
        return error.empty();
    }
    int code = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = "cannot create " + target.string() + ": " + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    for (const std::string& name : names) {
        const fs::path file = dir / name;
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            error = "cannot add " + file.string() + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        const auto entry = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_mtime(archive, entry, kEntryTime, 0) != 0 ||
            zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, kEntryMode << 16) != 0) {
            error = "cannot set up " + name + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        error = "cannot write " + target.string() + ": " + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    std::string input;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else if (input.empty() && !arg.starts_with("-")) {
            input = arg;
        } else {
            input.clear();
            break;
        }
    }
    if (output.empty() || input.empty()) {
        std::cerr << "usage: pebble-archive --output FILE.zip DIR\n";
        return 2;
    }
    // Zip entries keep local time; in UTC the fixed time reads the same everywhere.
    setenv("TZ", "UTC0", 1);
    tzset();

    std::string error;
    std::vector<std::string> names;
    if (!fs::is_directory(input)) return fail(input + " is not a folder");
    if (!listFiles(input, names, error)) return fail(error);

    const fs::path target(output);
    const fs::path temp = target.string() + ".tmp";
    if (!writeArchive(input, names, temp, error)) {
        std::error_code ec;
        fs::remove(temp, ec);
        return fail(error);
    }
    std::error_code ec;
    if (fs::exists(target, ec) && readWhole(target) == readWhole(temp)) {
        fs::remove(temp, ec);
        return 0;
    }
    fs::rename(temp, target, ec);
    if (ec) return fail("cannot replace " + target.string() + ": " + ec.message());
    return 0;
}
