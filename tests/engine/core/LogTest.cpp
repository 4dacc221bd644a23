/*
 * Checks how a log line is formed and who hears it. Most tests log through debugLog or androidLog
 * while a LogCapture is in scope, then read back its lines; others add a sink of their own and
 * count its calls. Captures and sinks listen to one shared log, so each test scopes or removes
 * what it adds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

TEST(LogTest, LineFormAndPriorityLetters) {
    EXPECT_EQ(formatLogLine(LogPriority::Debug, "main", "message"), "D/main: message");
    EXPECT_EQ(formatLogLine(LogPriority::Error, "", ""), "E/: ");
    const struct {
        LogPriority priority;
        char letter;
    } cases[] = {{LogPriority::Verbose, 'V'}, {LogPriority::Debug, 'D'}, {LogPriority::Info, 'I'},
                 {LogPriority::Warn, 'W'}, {LogPriority::Error, 'E'}};
    for (const auto& c : cases) EXPECT_EQ(priorityLetter(c.priority), c.letter);
}

TEST(LogTest, CaptureSeesBothStreamsWhileItLives) {
    // Outlives the inner capture, to show that two can listen at once and that one leaving does
    // not silence the other.
    LogCapture outer;
    {
        LogCapture capture;
        debugLog("first");
        androidLog(LogPriority::Warn, "net", "second first");
        debugLogf("score %d of %s", 3, "five");
        ASSERT_EQ(capture.lines().size(), 3u);
        EXPECT_EQ(capture.lines()[0].priority, LogPriority::Debug);
        EXPECT_EQ(capture.lines()[0].tag, "game");
        EXPECT_EQ(capture.lines()[1].priority, LogPriority::Warn);
        EXPECT_EQ(capture.lines()[1].tag, "net");
        EXPECT_EQ(capture.lines()[2].message, "score 3 of five");
        // Matches part of a message: "first" and "second first" both count.
        EXPECT_EQ(capture.count("first"), 2);
        EXPECT_TRUE(capture.contains("score"));
        EXPECT_FALSE(capture.contains("absent"));
    }
    // An argument that does not fit its format still yields one line, which quotes the format
    // instead of failing.
    androidLogf(LogPriority::Info, "tag", "%d", "wrong");
    ASSERT_EQ(outer.lines().size(), 4u) << "the inner capture left, the outer one still hears";
    EXPECT_EQ(outer.lines()[3].message, "<format error: %d>");
}

// Whatever a message quotes, a line stays one short line with no control characters:
// the backstop for a message that quotes a hostile input whole.
TEST(LogTest, AMessageStaysOneShortLineWithItsControlCharactersEscaped) {
    struct Case {
        std::string message;
        std::string logged;
    };
    // The last case is cut to its first 2048 bytes, and the note after them gives the full length,
    // 5000.
    const std::vector<Case> cases = {
        {"plain: a\\b", "plain: a\\b"},
        {"title \x1b]0;owned\x07 and \x1b[2J", "title \\x1b]0;owned\\x07 and \\x1b[2J"},
        {"two\nlines", "two\\nlines"},
        {std::string(5000, 'x'), std::string(2048, 'x') + "... (5000 bytes)"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        androidLog(LogPriority::Warn, "engine", c.message);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].message, c.logged);
    }
}

TEST(LogTest, RemovedSinkHearsNothing) {
    int heard = 0;
    const int id = addLogSink([&](LogPriority, std::string_view, std::string_view) { ++heard; });
    debugLog("one");
    removeLogSink(id);
    debugLog("two");
    removeLogSink(id);  // removing twice is harmless
    EXPECT_EQ(heard, 1);
}

TEST(LogTest, SinkMayRemoveItselfWhileLogging) {
    int heard = 0;
    // Declared before the sink, which captures it by reference: the id is known only once
    // addLogSink returns.
    int id = 0;
    id = addLogSink([&](LogPriority, std::string_view, std::string_view) {
        ++heard;
        removeLogSink(id);
    });
    LogCapture capture;
    debugLog("once");
    debugLog("twice");
    EXPECT_EQ(heard, 1);
    // The sink removed itself during the delivery of "once", and the capture, begun after it, must
    // still get that line.
    EXPECT_EQ(capture.count("once"), 1);
}

}  // namespace
}  // namespace engine
