/*
 * Opens zip archives from a file or from bytes in memory and reads their entries through libzip.
 * Both ways of opening first look up the entry count stated at the archive's end and refuse one
 * that is too large, then let libzip open and check the archive, and last build an index from
 * normalised entry names to libzip's entry numbers. Lookups normalise the asked name in the same
 * way, so differently spelled paths meet at one key. Reading unpacks in chunks under a byte limit.
 * Failures to open are logged and give null, while failures to read an entry are handed back to
 * the caller as text.
 */
#include "engine/core/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/Excerpt.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kLogTag = "engine";
constexpr std::size_t kReadChunk = 64 * 1024;
// Room reserved up front; a stated size is not trusted for more.
constexpr uint64_t kMaxReserve = uint64_t{4} << 20;

// The text belongs to the error object, so it is copied into a string before zip_error_fini
// releases it.
std::string libzipMessage(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return message;
}

// Quotes a name for a log line, passing it through excerpt with a limit of 200 because paths and
// entry names can be arbitrarily long.
std::string quoted(std::string_view text) {
    std::string out(1, '\'');
    out.append(excerpt(text, 200));
    out.push_back('\'');
    return out;
}

// Reads a little-endian number by going from the last byte to the first: bytes 34 12 (hex) with
// width 2 give 0x1234. The caller must make sure that at + width lies within bytes, and width may
// be at most 8.
uint64_t little(std::string_view bytes, std::size_t at, std::size_t width) {
    uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The number of entries the archive's end record states, read from at most the last
// 64 KiB (and, for a zip64 archive, its zip64 end record), before libzip reads the whole
// directory; nullopt when no end record is found (libzip then says what is wrong).
// `readAt(offset, length)` gives the archive's bytes there, or fewer at its end.
template <typename ReadAt>
std::optional<uint64_t> statedEntryCount(uint64_t archiveBytes, ReadAt readAt) {
    // The fixed part of the end record is 22 bytes. A comment follows it whose length is a 16-bit
    // field, hence at most 0xffff bytes.
    constexpr std::size_t kEndRecord = 22;
    constexpr std::size_t kLongestComment = 0xffff;
    constexpr std::size_t kZip64Locator = 20;
    if (archiveBytes < kEndRecord) return std::nullopt;
    // The min keeps the unsigned subtraction from wrapping for small archives. With 100000 bytes
    // the tail starts at 100000 - 65557 = 34443; with 1000 bytes it starts at 0.
    const uint64_t tailStart = archiveBytes - std::min<uint64_t>(archiveBytes, kEndRecord + kLongestComment);
    const std::string tail = readAt(tailStart, std::size_t(archiveBytes - tailStart));
    if (tail.size() < kEndRecord) return std::nullopt;
    // Walks backwards from the last place where a whole record fits. The decrement happens in the
    // condition, so the first position tried is tail.size() - 22 and the last is 0, and the field
    // reads below stay inside the tail.
    for (std::size_t at = tail.size() - kEndRecord + 1; at-- > 0;) {
        if (little(tail, at, 4) != 0x06054b50) continue;
        // The record ends the archive: its comment runs to the last byte.
        if (at + kEndRecord + little(tail, at + 20, 2) != tail.size()) continue;
        const uint64_t entries = little(tail, at + 10, 2);
        // A count of 0xffff may mean that the real one is in the zip64 record, whose locator sits
        // directly before this record. The test on at must come before the read, or at -
        // kZip64Locator would wrap.
        if (entries != 0xffff || at < kZip64Locator || little(tail, at - kZip64Locator, 4) != 0x07064b50) {
            return entries;
        }
        // The locator holds the zip64 record's offset at byte 8. That offset comes from the
        // archive and may point nowhere; a short or unmatched read falls back to the 16-bit count.
        // The 40 bytes reach just past the 8-byte entry total at byte 32.
        const std::string zip64 = readAt(little(tail, at - kZip64Locator + 8, 8), 40);
        if (zip64.size() < 40 || little(zip64, 0, 4) != 0x06064b50) return entries;
        return little(zip64, 32, 8);
    }
    return std::nullopt;
}

// One line saying that an archive lists more entries than it may; true when it does.
template <typename ReadAt>
bool listsTooManyEntries(const std::string& path, uint64_t archiveBytes, ReadAt readAt) {
    const std::optional<uint64_t> entries = statedEntryCount(archiveBytes, readAt);
    if (!entries || *entries <= ZipArchive::kMaxEntries) return false;
    androidLog(LogPriority::Warn, kLogTag,
               "resources: cannot open archive " + quoted(path) + ": it lists " + std::to_string(*entries) +
                   " entries, more than the " + std::to_string(ZipArchive::kMaxEntries) + " an archive may have");
    return true;
}

}  // namespace

// Splits at both kinds of slash, drops empty and "." parts, and lets ".." remove the part before
// it: "a/./b\c/../d" becomes "a/b/d". A name that climbs above the root, is absolute, contains a
// null byte or leaves no parts gives nullopt.
std::optional<std::string> ZipArchive::normalEntryName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // "C:..."
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The comparison includes name.size() so that the empty part after a trailing slash is visited
    // too; start then becomes size + 1 and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string normal;
    for (const std::string_view part : parts) {
        if (!normal.empty()) normal.push_back('/');
        normal.append(part);
    }
    return normal;
}

ZipArchive::ZipArchive(zip* zipHandle, std::string archivePath, std::string archiveBytes)
    : handle(zipHandle), path(std::move(archivePath)), bytes(std::move(archiveBytes)) {}

// zip_discard closes without writing anything back. It runs before the members are destroyed, so
// bytes still exists while libzip lets go of them. The handle is null when openBytes gave up
// early.
ZipArchive::~ZipArchive() {
    if (handle) zip_discard(handle);
}

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path) {
    // Only the end of the file is read here; libzip opens it again for the rest.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    uint64_t fileBytes = 0;
    // If the size cannot be found it stays 0, the entry count is then unknown, and the decision
    // falls to libzip.
    if (file && std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long end = std::ftell(file.get());
        fileBytes = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    const auto readFileAt = [&file](uint64_t offset, std::size_t length) {
        std::string chunk(length, '\0');
        if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return std::string();
        // Shrinks the chunk to what was really read, which is how statedEntryCount notices a short
        // read.
        chunk.resize(std::fread(chunk.data(), 1, length, file.get()));
        return chunk;
    };
    // A file that could not be opened skips this check, so that zip_open below reports the reason.
    if (file && listsTooManyEntries(path, fileBytes, readFileAt)) return nullptr;
    int code = 0;
    zip* handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (handle == nullptr) {
        androidLog(LogPriority::Warn, kLogTag,
                   "resources: cannot open archive " + quoted(path) + ": " + libzipMessage(code));
        return nullptr;
    }
    std::unique_ptr<ZipArchive> archive(new ZipArchive(handle, path, std::string()));
    archive->indexFiles();
    return archive;
}

std::unique_ptr<ZipArchive> ZipArchive::openBytes(std::string bytes, std::string name) {
    // The archive object keeps the bytes; the string's buffer does not move with it.
    std::unique_ptr<ZipArchive> archive(new ZipArchive(nullptr, std::move(name), std::move(bytes)));
    // libzip would take no bytes for a new, empty archive; a file would not be one.
    if (archive->bytes.empty()) {
        androidLog(LogPriority::Warn, kLogTag, "resources: cannot open archive " + quoted(archive->path) +
                                                   ": Not a zip archive");
        return nullptr;
    }
    const std::string_view held = archive->bytes;
    const auto readHeldAt = [held](uint64_t offset, std::size_t length) {
        // The offset is checked first because substr throws when it starts past the end; a length
        // that is too long is simply cut.
        return offset >= held.size() ? std::string() : std::string(held.substr(std::size_t(offset), length));
    };
    if (listsTooManyEntries(archive->path, held.size(), readHeldAt)) return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from archive->bytes, which must
    // therefore stay unchanged for as long as the handle is open.
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    zip* handle = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (handle == nullptr) {
        // A successful open takes over the source; after a failed one it is still ours to free.
        if (source) zip_source_free(source);
        androidLog(LogPriority::Warn, kLogTag,
                   "resources: cannot open archive " + quoted(archive->path) + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    archive->handle = handle;
    archive->indexFiles();
    return archive;
}

void ZipArchive::indexFiles() {
    // The limit is applied again here, since the earlier check lets an archive through when it
    // finds no end record.
    const zip_int64_t count = std::min<zip_int64_t>(zip_get_num_entries(handle, 0), zip_int64_t(kMaxEntries));
    // Repeats are counted but only the first is spelled out, so an archive with thousands of them
    // still logs one line. Entries "a/b", "a/./b" and "a//b" give repeats = 2 and name 'a/./b' (as
    // 'a/b').
    std::size_t repeats = 0;
    std::string firstRepeat;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(handle, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (raw == nullptr) continue;
        const std::string_view stored(raw);
        if (stored.ends_with('/') || stored.ends_with('\\')) continue;  // a folder
        // Stored names that are absolute or climb out can never be asked for.
        if (const auto name = normalEntryName(stored)) {
            // Two stored names that stand for one file ("a/./b" and "a/b"): the first is
            // the file, the later ones are refused.
            if (!files.emplace(*name, static_cast<uint64_t>(i)).second && repeats++ == 0) {
                firstRepeat = quoted(stored) + " (as " + quoted(*name) + ")";
            }
        }
    }
    if (repeats > 0) {
        androidLog(LogPriority::Warn, kLogTag,
                   "resources: archive " + quoted(path) + ": " + std::to_string(repeats) +
                       (repeats == 1 ? " entry names" : " entries name") + " a file an earlier entry names, first " +
                       firstRepeat + "; only the earlier entries are read");
    }
}

// Sorted, so the result does not depend on the order in which the index is walked.
std::vector<std::string> ZipArchive::fileNames() const {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const auto& [name, index] : files) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

bool ZipArchive::hasFile(std::string_view name) const {
    const auto entry = normalEntryName(name);
    return entry && files.contains(*entry);
}

// An unknown or refused name gives nullopt and leaves problem untouched; an entry that exists but
// cannot be read gives nullopt with the reason in problem. The smaller of maxBytes and
// kMaxEntryBytes applies.
std::optional<std::string> ZipArchive::read(std::string_view name, uint64_t maxBytes, std::string* problem) const {
    const auto entry = normalEntryName(name);
    if (!entry) return std::nullopt;
    const auto found = files.find(*entry);
    if (found == files.end()) return std::nullopt;
    const uint64_t limit = std::min(maxBytes, kMaxEntryBytes);
    const std::string limitText = "more than " + std::to_string(limit) + " bytes; not read";
    const auto fail = [problem](std::string why) -> std::optional<std::string> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(handle, found->second, 0, &stat) != 0) {
        return fail(std::string("cannot be read: ") + zip_strerror(handle));
    }
    const bool sizeStated = (stat.valid & ZIP_STAT_SIZE) != 0;
    // Refuses by the stated size before unpacking anything. The size may be absent or wrong, so
    // the loop below counts the real bytes as well.
    if (sizeStated && stat.size > limit) {
        return fail("unpacks to " + std::to_string(stat.size) + " bytes, " + limitText);
    }
    zip_file_t* file = zip_fopen_index(handle, found->second, 0);
    if (file == nullptr) {
        return fail(std::string("cannot be read: ") + zip_strerror(handle));
    }
    std::string contents;
    contents.reserve(static_cast<std::size_t>(std::min(sizeStated ? stat.size : 0, kMaxReserve)));
    std::vector<char> chunk(kReadChunk);
    std::string damage;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            damage = std::string("is damaged: ") + zip_error_strerror(zip_file_get_error(file));
            break;
        }
        if (n == 0) break;
        // Checked before appending, so contents never grows past the limit. With a limit of
        // 100000, a first full chunk of 65536 bytes is kept and a second would make 131072, which
        // stops the read.
        if (contents.size() + static_cast<uint64_t>(n) > limit) {
            damage = "unpacks to " + limitText;
            break;
        }
        contents.append(chunk.data(), static_cast<std::size_t>(n));
    }
    // Every way out of the loop comes through here, so the entry is closed once. The error text
    // was copied into damage earlier because it belongs to file.
    zip_fclose(file);
    if (damage.empty() && sizeStated && contents.size() != stat.size) {
        damage = "is damaged: it unpacks to " + std::to_string(contents.size()) + " bytes, not the " +
                 std::to_string(stat.size) + " it states";
    }
    if (!damage.empty()) return fail(std::move(damage));
    return contents;
}

// A name that normalEntryName refuses gives just the archive path and a slash, which entryOf does
// not accept.
std::string ZipArchive::fullPathOf(std::string_view name) const {
    return path + "/" + normalEntryName(name).value_or(std::string());
}

// Undoes fullPathOf. For path "data.zip", "data.zip/a/b" gives "a/b", while "data.zip/" and
// "data.zipx/a" give nullopt. The size test comes first so that the index of the slash is in
// range. The rest is returned as written, not normalised.
std::optional<std::string> ZipArchive::entryOf(std::string_view fullPath) const {
    if (fullPath.size() <= path.size() + 1 || !fullPath.starts_with(path) || fullPath[path.size()] != '/') {
        return std::nullopt;
    }
    return std::string(fullPath.substr(path.size() + 1));
}

}  // namespace engine
