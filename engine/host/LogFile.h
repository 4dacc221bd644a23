// LogFile: a log sink that writes every log line, as "P/TAG: message", to a file (the
// host's --log). Lines are flushed as they come so that the file is complete even if the
// process dies. It does not rotate or filter; the stderr sink goes on as before.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace engine::host {

class LogFile {
public:
    // Null, with the reason in `error`, when the file cannot be created.
    static std::unique_ptr<LogFile> open(const std::string& path, std::string* error);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

private:
    explicit LogFile(std::FILE* f);
    std::FILE* file;
    int sinkId = -1;
};

}  // namespace engine::host
