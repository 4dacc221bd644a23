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
    return std::unique_ptr<LogFile>(new LogFile(f));
}

LogFile::LogFile(std::FILE* f) : file(f) {
    sinkId = addLogSink([this](LogPriority priority, std::string_view tag, std::string_view message) {
        const std::string line = formatLogLine(priority, tag, message);
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fflush(file);
    });
}

LogFile::~LogFile() {
    removeLogSink(sinkId);
    std::fclose(file);
}

}  // namespace engine::host
