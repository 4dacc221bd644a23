// Log lines and their sinks. Two streams meet here: the debug log (priority D, tag
// "game") and the Android-style log with a priority and a tag. Every line goes to every
// sink; the default sink writes "P/TAG: message" to stderr. Tests and the host's --log
// add their own sinks to capture lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Format.h"

namespace engine {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// The letter of a priority: V, D, I, W, E.
char priorityLetter(LogPriority priority);
// "P/TAG: message", the form of every sink that writes text.
std::string formatLogLine(LogPriority priority, std::string_view tag, std::string_view message);

using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view message)>;

// Adds a sink and returns its id for removeLogSink.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Turns the default stderr sink on or off (on at start).
void setStderrLogging(bool enabled);

// Android-style log line.
void androidLog(LogPriority priority, std::string_view tag, std::string_view message);
// Debug log line: priority D, tag "game".
void debugLog(std::string_view message);

// Checked printf-style versions: the format is checked against the arguments.
template <typename... Args>
void debugLogf(std::string_view format, const Args&... args) {
    debugLog(formatString(format, args...));
}
template <typename... Args>
void androidLogf(LogPriority priority, std::string_view tag, std::string_view format,
                 const Args&... args) {
    androidLog(priority, tag, formatString(format, args...));
}

// Captures every line written while it lives; for tests.
class LogCapture {
public:
    struct Line {
        LogPriority priority;
        std::string tag;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return captured; }
    // Number of lines whose message contains `text`.
    int count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }

private:
    int sinkId;
    std::vector<Line> captured;
};

}  // namespace engine
