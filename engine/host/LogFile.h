// LogFile: a log sink that writes every log line, as "P/TAG: message", to a file (the
// host's --log). Lines are flushed as they come so that the file is complete even if the
// process dies. A write that fails (a full disk, /dev/full) is said once on stderr and
// remembered, so that the run can end with an error instead of a log that silently
// stopped. It does not rotate or filter; the stderr sink goes on as before.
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

    // Stops taking lines and closes the file; returns why a line or the close failed,
    // or "" when every line reached the file.
    std::string finish();

private:
    LogFile(std::FILE* f, std::string path);
    void write(const std::string& line);
    void fail(int error);

    std::FILE* file;
    std::string path;
    int sinkId = -1;
    std::string failure;  // the first write error; no more lines are written after it
};

}  // namespace engine::host
