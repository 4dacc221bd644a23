/*
 * Turns resource names into full paths and reads or writes the files behind them. A lookup checks
 * the name, turns backslashes into slashes, asks the cache, then tries the search paths in order
 * and the resource root last; the root may be a directory or an archive. A file on disk must lie,
 * with symlinks resolved, inside one of the base directories. Reads go through readFullPath, which
 * picks the archive or readRegularFile and passes on the size limit. The setters that change where
 * files are sought clear the cache, or its paths would outlive the old settings.
 */
#include "engine/core/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/ZipArchive.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty path stays empty, so that it does not turn into the root directory "/".
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// $XDG_DATA_HOME/pebbleHoppers/, else ~/.local/share/pebbleHoppers/. A relative
// XDG_DATA_HOME is ignored as the XDG rules say; without a home the temp directory serves.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + "pebbleHoppers/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return withTrailingSlash(home) + ".local/share/pebbleHoppers/";
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    return withTrailingSlash(ec ? std::string("/tmp") : temp.string()) + "pebbleHoppers/";
}

std::string normalizeSeparators(std::string_view name) {
    std::string s(name);
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

// The real location of `path` with symlinks resolved as far as it exists, or "" on error.
fs::path realPath(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and appends the rest, so a folder
    // can be checked before it is created.
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return fs::path();
    // "/a/b/" would keep an empty last element that no file path shares.
    if (!real.has_filename() && real.has_relative_path()) real = real.parent_path();
    return real;
}

// Compares whole path elements, where a plain text prefix would take /data/game2 for a part of
// /data/game. The base itself counts as within. An empty path stands for a failed realPath and
// matches nothing, on either side.
bool isWithin(const fs::path& realFile, const fs::path& realBase) {
    if (realFile.empty() || realBase.empty()) return false;
    auto file = realFile.begin();
    for (auto base = realBase.begin(); base != realBase.end(); ++base, ++file) {
        if (file == realFile.end() || *file != *base) return false;
    }
    return true;
}

// The directories a resolved file must lie in, symlinks resolved: the resource root, the
// writable directory and every absolute search path.
std::vector<fs::path> trustedBases(const std::string& resourceRoot, const std::string& writablePath,
                                   const std::vector<std::string>& searchPaths) {
    std::vector<fs::path> bases{realPath(fs::path(resourceRoot))};
    if (!writablePath.empty()) bases.push_back(realPath(writablePath));
    for (const std::string& searchPath : searchPaths) {
        // Relative search paths add no base, because resolve joins them to the resource root,
        // which is already listed.
        if (fs::path(searchPath).is_absolute()) bases.push_back(realPath(searchPath));
    }
    return bases;
}

// True when `candidate` is a regular file whose real location lies in one of `bases`.
bool isTrustedFile(const fs::path& candidate, const std::vector<fs::path>& bases) {
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) return false;
    // A symlink that leads outside every trusted directory counts as missing.
    const fs::path real = realPath(candidate);
    for (const fs::path& base : bases) {
        if (isWithin(real, base)) return true;
    }
    return false;
}

// write may take only a part: of 10 bytes it may accept 4, and the loop goes on with the other 6.
// An interrupted call is repeated; another error gives false and can leave the file partly
// written.
bool writeAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "neither a file nor a directory";
}

std::string kindOfNonRegularFile(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    return "is " + kindOfMode(mode) + ", not a regular file";
}

std::string tooLarge(uintmax_t bytes, std::size_t maxBytes) {
    return formatString("is %llu bytes, more than the %d MiB such a file may have; not read",
                        static_cast<unsigned long long>(bytes), static_cast<int>(maxBytes >> 20));
}

}  // namespace

// Reads a regular file of at most maxBytes, or gives a status and a problem phrased to follow the
// file's name. Type and size come from the open descriptor and not from the path, so they belong
// to the very file that is read, even if the path is replaced meanwhile.
FileRead FileUtils::readRegularFile(const std::string& path, std::size_t maxBytes) {
    FileRead result;
    auto fail = [&result](FileRead::Status status, std::string problem) {
        result.status = status;
        result.problem = std::move(problem);
        result.contents.clear();
        return result;
    };
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return fail(FileRead::Status::Missing, "does not exist");
        return fail(FileRead::Status::Unreadable, std::string("cannot be opened: ") + std::strerror(error));
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return fail(FileRead::Status::Unreadable, std::string("cannot be examined: ") + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) return fail(FileRead::Status::NotRegular, kindOfNonRegularFile(info.st_mode));
    if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        return fail(FileRead::Status::TooLarge, tooLarge(static_cast<uintmax_t>(info.st_size), maxBytes));
    }
    // Read straight into the result; one byte more than the size tells a file that grew.
    std::size_t length = 0;
    // For a file of 100 bytes the buffer has 101: one read can fill 100, the next finds the end,
    // and the buffer did not have to grow.
    result.contents.resize(std::min(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
    for (;;) {
        // A full buffer means the file is longer than its size said. The buffer doubles, but to no
        // more than maxBytes + 1, and that one byte past the limit proves the file too large. A
        // file that reports size 0 yet has contents starts with a buffer of 1 byte, then 2, then
        // 4.
        if (length == result.contents.size()) {
            if (length > maxBytes) return fail(FileRead::Status::TooLarge, tooLarge(length, maxBytes));
            result.contents.resize(std::min(length * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, result.contents.data() + length, result.contents.size() - length);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(FileRead::Status::Unreadable, std::string("cannot be read: ") + std::strerror(errno));
        }
        length += static_cast<std::size_t>(n);
    }
    if (length > maxBytes) return fail(FileRead::Status::TooLarge, tooLarge(length, maxBytes));
    result.contents.resize(length);
    result.status = FileRead::Status::Ok;
    return result;
}

FileUtils::FileUtils() : writablePath(defaultWritablePath()) {}

FileUtils::~FileUtils() = default;

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(std::string path) {
    resourceRoot = path.empty() ? std::string(".") : std::move(path);
    // The old archive must go before the new root is examined, or lookups under a new root
    // directory would still be answered from it.
    rootArchive.reset();
    std::error_code ec;
    // A file as the root is an archive; one that cannot be opened leaves no root files.
    if (fs::is_regular_file(resourceRoot, ec)) rootArchive = ZipArchive::open(resourceRoot);
    clearCache();
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths = std::move(paths);
    clearCache();
}

void FileUtils::addSearchPath(std::string path, bool front) {
    if (front) {
        searchPaths.insert(searchPaths.begin(), std::move(path));
    } else {
        searchPaths.push_back(std::move(path));
    }
    clearCache();
}

void FileUtils::setWritablePath(std::string path) {
    writablePath = path.empty() ? defaultWritablePath() : withTrailingSlash(std::move(path));
    clearCache();
}

// Accepts a name that stays under its starting directory, by walking its parts and counting the
// depth. "a/../b" goes 1, 0, 1 and passes; "a/../../b" goes 1, 0, -1 and is refused, whatever
// exists on disk. Both kinds of slash separate parts, because callers turn backslashes into
// slashes afterwards.
bool FileUtils::isSafeRelativeName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find('\0') != std::string_view::npos) return false;  // would cut the name short
    if (name.front() == '/' || name.front() == '\\') return false;
    // "C:..." is absolute where drive letters exist; it has no place in our data either.
    if (name.size() >= 2 && name[1] == ':') return false;
    int depth = 0;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

// Returns the first hit, or an empty string. The name must have passed isSafeRelativeName, as
// fullPathForFilename sees to: joining an absolute name to a base would discard the base.
std::string FileUtils::resolve(const std::string& name) const {
    const fs::path root(resourceRoot);
    const std::vector<fs::path> bases = trustedBases(resourceRoot, writablePath, searchPaths);
    const auto onDisk = [&bases](const fs::path& candidate) {
        return isTrustedFile(candidate, bases) ? candidate.lexically_normal().string() : std::string();
    };
    // Relative places lie under the root: inside the archive when the root is one.
    const auto underRoot = [&](const fs::path& relative) {
        if (!rootArchive) return onDisk(root / relative);
        const std::string entry = relative.generic_string();
        return rootArchive->hasFile(entry) ? rootArchive->fullPathOf(entry) : std::string();
    };

    for (const std::string& searchPath : searchPaths) {
        const fs::path base(searchPath);
        std::string found = base.is_absolute() ? onDisk(base / name) : underRoot(base / name);
        if (!found.empty()) return found;
    }
    return underRoot(name);
}

// Looks only in the folder of resolvedFile: beside the archive entry "maps/one.plist", "a.png"
// means the entry "maps/a.png". Neither the search paths nor the cache is consulted, and a file in
// the archive has its neighbours in the archive alone.
std::string FileUtils::fullPathBesideFile(std::string_view name, std::string_view resolvedFile) const {
    if (resolvedFile.empty() || !isSafeRelativeName(name)) return std::string();
    if (const auto entry = rootArchive ? rootArchive->entryOf(resolvedFile) : std::nullopt) {
        const std::string beside = (fs::path(*entry).parent_path() / normalizeSeparators(name)).generic_string();
        return rootArchive->hasFile(beside) ? rootArchive->fullPathOf(beside) : std::string();
    }
    const fs::path candidate = fs::path(resolvedFile).parent_path() / normalizeSeparators(name);
    if (!isTrustedFile(candidate, trustedBases(resourceRoot, writablePath, searchPaths))) {
        return std::string();
    }
    return candidate.lexically_normal().string();
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
    if (!isSafeRelativeName(name)) return std::string();
    std::string key = normalizeSeparators(name);
    if (const auto it = fullPathCache.find(key); it != fullPathCache.end()) return it->second;
    std::string full = resolve(key);
    // Only hits are kept. A missing name is sought again each time, so a file created later is
    // found.
    if (!full.empty()) fullPathCache.emplace(std::move(key), full);
    return full;
}

bool FileUtils::isFileExist(std::string_view name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::kindOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::string();
    return kindOfMode(info.st_mode);
}

// Explains a failed lookup by going over the disk places in the order resolve tries them; the
// first that exists decides. It makes sense only after the lookup failed: a regular file found
// here is then one that the location check turned away. With an archive as the root, relative
// places are not on disk and are left out.
std::string FileUtils::whyNotFound(std::string_view name) const {
    if (!isSafeRelativeName(name)) return "is refused: the name leads out of the resource folders";
    const std::string key = normalizeSeparators(name);
    std::vector<fs::path> onDisk;
    for (const std::string& searchPath : searchPaths) {
        const fs::path base(searchPath);
        if (base.is_absolute()) onDisk.push_back(base / key);
        else if (!rootArchive) onDisk.push_back(fs::path(resourceRoot) / base / key);
    }
    if (!rootArchive) onDisk.push_back(fs::path(resourceRoot) / key);
    for (const fs::path& candidate : onDisk) {
        struct stat info {};
        if (::stat(candidate.c_str(), &info) != 0) continue;
        return S_ISREG(info.st_mode) ? "lies outside the resource folders" : kindOfNonRegularFile(info.st_mode);
    }
    return "does not exist";
}

// A path inside the archive is read from there, another path from disk. When the archive gives no
// contents, hasFile tells a missing entry from one that is present but cannot be read.
FileRead FileUtils::readFullPath(const std::string& fullPath, std::size_t maxBytes) const {
    const auto entry = rootArchive ? rootArchive->entryOf(fullPath) : std::nullopt;
    if (!entry) return readRegularFile(fullPath, maxBytes);
    FileRead result;
    if (auto contents = rootArchive->read(*entry, maxBytes, &result.problem)) {
        result.status = FileRead::Status::Ok;
        result.contents = std::move(*contents);
    } else if (!rootArchive->hasFile(*entry)) {
        result.problem = "does not exist";
    } else {
        result.status = FileRead::Status::Unreadable;
    }
    return result;
}

// Logs the first problem of each name. A later one under the same name is dropped, even if it
// differs, so a file asked for in every frame does not fill the log.
void FileUtils::reportFileProblem(std::string_view name, std::string_view problem) const {
    if (!reportedFiles.emplace(name).second) return;
    androidLog(LogPriority::Warn, "engine", std::string(name) + ": " + std::string(problem));
}

// A missing file gives an empty string without a log line; one that is found but cannot be read
// also gives an empty string, and is logged. The result alone does not tell either from an empty
// file.
std::string FileUtils::readResource(std::string_view name, std::size_t maxBytes) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::string();
    FileRead read = readFullPath(path, maxBytes);
    if (!read.ok()) reportFileProblem(name, read.problem);
    return std::move(read.contents);
}

std::string FileUtils::getStringFromFile(std::string_view name) const { return readResource(name, kMaxTextBytes); }

std::vector<uint8_t> FileUtils::getDataFromFile(std::string_view name) const {
    const std::string contents = readResource(name, kMaxDataBytes);
    return std::vector<uint8_t>(contents.begin(), contents.end());
}

// Keeps apart what the simpler getters merge: found is false for a missing file, and problem tells
// of one that cannot be read or parsed. Nothing is logged here, so reporting is left to the
// caller.
PropertyListRead FileUtils::readPropertyList(std::string_view name) const {
    PropertyListRead result;
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return result;
    result.found = true;
    const FileRead read = readFullPath(path, kMaxTextBytes);
    if (!read.ok()) {
        result.problem = read.problem;
        return result;
    }
    std::string problem;
    result.root = plist::parse(read.contents, &problem);
    if (!problem.empty()) result.problem = "not a property list (" + problem + ")";
    return result;
}

ValueMap FileUtils::getValueMapFromFile(std::string_view name) const {
    return plist::parseMap(readResource(name, kMaxTextBytes));
}

ValueVector FileUtils::getValueVectorFromFile(std::string_view name) const {
    return plist::parseVector(readResource(name, kMaxTextBytes));
}

// Returns true only when the new contents are complete under the target name. After a failed write
// or rename the temporary file is removed and the old file stays.
bool FileUtils::writeStringToWritableFile(std::string_view name, std::string_view contents) const {
    if (!isSafeRelativeName(name) || writablePath.empty()) return false;
    const fs::path target = (fs::path(writablePath) / normalizeSeparators(name)).lexically_normal();
    if (!target.has_filename()) return false;  // "dir/" names a directory, not a file
    // A symlinked folder inside the writable directory must not carry the write elsewhere,
    // nor the folders made on the way to it: the part of the path that exists is resolved
    // and checked before anything is created, and again afterwards in case it changed.
    const fs::path realBase = realPath(writablePath);
    if (!isWithin(realPath(target.parent_path()), realBase)) return false;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return false;
    if (!isWithin(realPath(target.parent_path()), realBase)) return false;

    // Write a temporary file next to the target and rename it over: a crash leaves either
    // the old file or the new one, never half of one.
    const std::string temp = target.string() + ".tmp";
    // O_TRUNC discards what an interrupted write left under this name, and O_NOFOLLOW makes the
    // open fail if the name is a symlink.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // fsync comes before the rename, so that the target's name does not come to point at contents
    // that have not reached the disk.
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    // A statement of its own, so that the descriptor is closed after a failed write too; an error
    // from close also counts as failure.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
