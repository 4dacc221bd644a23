/*
 * Finds two names in one run that lead to the same file. runFiles gathers labelled paths from the
 * options and the parsed script, fileIdentity turns a path into a string that is equal for equal
 * files, and sharedFileProblem compares those strings pair by pair. The order in which files are
 * gathered decides which clash is reported.
 */
#include "engine/host/OutputFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace engine::host {

namespace fs = std::filesystem;

std::vector<RunFile> runFiles(const HostOptions& options, const std::vector<ScriptCommand>* script) {
    std::vector<RunFile> files;
    const auto add = [&files](const std::string& option, const std::optional<std::string>& path) {
        if (path) files.push_back({option + " " + *path, *path});
    };
    const auto addAtFrame = [&files](const std::string& option, const std::vector<FileAtFrame>& outputs) {
        for (const FileAtFrame& output : outputs) {
            files.push_back({option + " " + output.file + "@" + std::to_string(output.frame), output.file});
        }
    };
    add("--log", options.log);
    add("--record", options.record);
    add("--audio-out", options.audioOut);
    addAtFrame("--screenshot", options.screenshots);
    addAtFrame("--dump-tree", options.dumpTrees);
    // The false marks the script as read only, which selects the wording about a file the run
    // reads.
    if (options.script) files.push_back({"--script " + *options.script, *options.script, false});
    if (script != nullptr) {
        for (const ScriptCommand& command : *script) {
            const char* kind = command.kind == ScriptCommand::Kind::Screenshot ? "screenshot"
                               : command.kind == ScriptCommand::Kind::DumpTree ? "dump-tree"
                                                                               : nullptr;
            if (kind == nullptr) continue;
            files.push_back({"the script's line " + std::to_string(command.line) + " (" + kind + " " + command.file + ")",
                             command.file});
        }
    }
    return files;
}

std::string fileIdentity(const std::string& path) {
    std::error_code ec;
    fs::path place = fs::absolute(path, ec);
    if (ec) return path;
    // A write through a link lands where it leads, even when nothing is there yet.
    for (int hops = 0; hops < 8 && fs::is_symlink(place, ec); ++hops) {
        const fs::path target = fs::read_symlink(place, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /w/a.png leading to out/b.png
        // becomes /w/out/b.png. The hop limit ends the loop when links form a circle.
        place = target.is_absolute() ? target : place.parent_path() / target;
    }
    struct stat info {};
    if (::stat(place.c_str(), &info) == 0) {
        // Writes to a terminal or a pipe (/dev/stdout) follow one another; nothing is lost.
        if (!S_ISREG(info.st_mode)) return {};
        // Hard links share these two numbers though their paths differ. The "file " prefix keeps
        // this form apart from an absolute path, which begins with '/'.
        return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
    // Nothing exists at the path yet, so only the folders that do exist can have their links
    // resolved; the rest is tidied as text.
    const fs::path resolved = fs::weakly_canonical(place, ec);
    return (ec ? place.lexically_normal() : resolved).string();
}

std::string sharedFileProblem(const std::vector<RunFile>& files) {
    std::vector<std::string> identities;
    identities.reserve(files.size());
    for (const RunFile& file : files) identities.push_back(fileIdentity(file.path));
    // For three files the pairs are (0,1), (0,2), (1,2), so the clash whose later file comes first
    // is reported.
    for (std::size_t later = 1; later < files.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const RunFile& a = files[earlier];
            const RunFile& b = files[later];
            // An empty identity means a terminal or pipe, so two empty ones must not count as a
            // match.
            if ((!a.written && !b.written) || identities[earlier].empty() || identities[earlier] != identities[later]) {
                continue;
            }
            if (!a.written) return b.label + " would overwrite " + a.label + ", which the run reads";
            if (!b.written) return a.label + " would overwrite " + b.label + ", which the run reads";
            return a.label + " and " + b.label + " name the same file: one would overwrite the other";
        }
    }
    return {};
}

}  // namespace engine::host
