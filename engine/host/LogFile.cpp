/*
 * Copies log lines to a file through a sink registered for as long as the object is open. Each
 * line is formatted, written and flushed in turn; the first failure stops further writing and is
 * returned when the log is finished, which the destructor also does.
 */
#include "engine/host/LogFile.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine::host {

std::unique_ptr<LogFile> LogFile::open(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<LogFile>(new LogFile(f, path));
}

LogFile::LogFile(std::FILE* f, std::string p) : file(f), path(std::move(p)) {
    // The sink holds `this`, so the object must stay at its address until finish() removes the
    // sink.
    sinkId = addLogSink([this](LogPriority priority, std::string_view tag, std::string_view message) {
        write(formatLogLine(priority, tag, message));
    });
}

LogFile::~LogFile() { finish(); }

void LogFile::write(const std::string& line) {
    if (!file || !failure.empty()) return;
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fputc('\n', file) == EOF ||
        std::fflush(file) != 0) {
        fail(errno);
    }
}

void LogFile::fail(int error) {
    failure = error != 0 ? std::strerror(error) : "write failed";
    // Said straight on stderr: a log line from inside a sink would come back here.
    std::fprintf(stderr, "pebble-hoppers: cannot write the log file %s: %s\n", path.c_str(), failure.c_str());
}

std::string LogFile::finish() {
    // The sink goes first so that no new line arrives for a closed file; -1 lets a second call
    // skip this step.
    if (sinkId >= 0) {
        removeLogSink(sinkId);
        sinkId = -1;
    }
    if (file) {
        errno = 0;
        if (std::fclose(file) != 0 && failure.empty()) fail(errno);
        file = nullptr;
    }
    return failure;
}

}  // namespace engine::host
