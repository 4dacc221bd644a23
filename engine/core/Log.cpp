#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/Excerpt.h"

namespace engine {

namespace {

struct SinkEntry {
    int id;
    LogSink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

void writeToStderr(LogPriority priority, std::string_view tag, std::string_view message) {
    const std::string line = formatLogLine(priority, tag, message) + "\n";
    // One write per line so that lines from several sources do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Longest message passed on whole. Messages quote their input through excerpt(); this
// is the backstop for one that does not, so that no input can write a giant line, split
// a line in two or send escape sequences to the terminal that shows the log.
constexpr std::size_t kMaxMessageBytes = 2048;

bool needsExcerpt(std::string_view message) {
    if (message.size() > kMaxMessageBytes) return true;
    return std::any_of(message.begin(), message.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

void dispatch(LogPriority priority, std::string_view tag, std::string_view fullMessage) {
    std::string safe;
    std::string_view message = fullMessage;
    if (needsExcerpt(message)) {
        safe = excerpt(message, kMaxMessageBytes);
        message = safe;
    }
    LogState& s = state();
    if (s.stderrEnabled) writeToStderr(priority, tag, message);
    // A sink may add or remove sinks while it runs, so it is called through a copy and the
    // walk resumes after its id: ids grow along the list, which keeps that well defined.
    int lastId = 0;
    while (true) {
        const auto next = std::upper_bound(s.sinks.begin(), s.sinks.end(), lastId,
                                           [](int id, const SinkEntry& e) { return id < e.id; });
        if (next == s.sinks.end()) break;
        lastId = next->id;
        const LogSink sink = next->sink;
        sink(priority, tag, message);
    }
}

}  // namespace

char priorityLetter(LogPriority priority) {
    switch (priority) {
    case LogPriority::Verbose: return 'V';
    case LogPriority::Debug: return 'D';
    case LogPriority::Info: return 'I';
    case LogPriority::Warn: return 'W';
    case LogPriority::Error: return 'E';
    }
    // Reached only by a value cast from outside the enum.
    return '?';
}

std::string formatLogLine(LogPriority priority, std::string_view tag, std::string_view message) {
    std::string line;
    // The 4 covers the letter, the slash, the colon and the space: "D/game: hi" is 4 + 2 + 4
    // characters.
    line.reserve(tag.size() + message.size() + 4);
    line += priorityLetter(priority);
    line += '/';
    line += tag;
    line += ": ";
    line += message;
    return line;
}

int addLogSink(LogSink sink) {
    LogState& s = state();
    const int id = s.nextId++;
    // Ids only grow and are appended, which keeps the list sorted for the binary search in
    // dispatch.
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

// An unknown or already removed id changes nothing.
void removeLogSink(int id) {
    auto& sinks = state().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->id == id) {
            sinks.erase(it);
            return;
        }
    }
}

void setStderrLogging(bool enabled) { state().stderrEnabled = enabled; }

void androidLog(LogPriority priority, std::string_view tag, std::string_view message) {
    dispatch(priority, tag, message);
}

void debugLog(std::string_view message) { dispatch(LogPriority::Debug, "game", message); }

LogCapture::LogCapture() {
    // The sink holds `this`, so the object must stay at its address until the destructor removes
    // the sink.
    sinkId = addLogSink([this](LogPriority priority, std::string_view tag, std::string_view message) {
        captured.push_back({priority, std::string(tag), std::string(message)});
    });
}

LogCapture::~LogCapture() { removeLogSink(sinkId); }

int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const Line& line : captured) {
        // Counts lines, not occurrences; an empty text matches every line.
        if (line.message.find(text) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace engine
