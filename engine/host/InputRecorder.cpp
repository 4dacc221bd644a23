/*
 * Every record method builds one line of text and passes it to line(), the only place that writes
 * script text. Command lines start with the frame number and follow the word order LineParser
 * expects, so a change of format must be made on both sides. Once `failure` is set or the file is
 * closed, line() and endFrame() do nothing, so callers need not test each call.
 */
#include "engine/host/InputRecorder.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace engine::host {

namespace {
const char* phaseWord(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "begin";
        case TouchPhase::Moved: return "move";
        case TouchPhase::Ended: return "end";
        case TouchPhase::Cancelled: return "cancel";
    }
    // A value outside the four enumerators still gives a word the script accepts.
    return "cancel";
}
}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::open(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<InputRecorder>(new InputRecorder(f, path));
}

InputRecorder::InputRecorder(std::FILE* f, std::string p) : file(f), path(std::move(p)) {}

InputRecorder::~InputRecorder() { finish(); }

std::string InputRecorder::number(float value) {
    // The shortest text of the float widened to double reads back, through the script's
    // double parse and the narrowing to float, to the same float: no double rounding.
    std::array<char, 32> text{};
    // 0.1f becomes "0.10000000149011612", not "0.1". The shortest text of a double needs at most
    // 24 characters, so the buffer cannot run out and result.ec is not tested.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(value));
    return std::string(text.data(), result.ptr);
}

// `text` must be a single line: whatever followed a line break would be read as a command.
void InputRecorder::comment(const std::string& text) { line("# " + text); }

void InputRecorder::frameTime(uint64_t frame, float seconds) {
    // The start value 0 is no valid `dt`, so the first positive time is always written.
    if (seconds == lastFrameTime) return;
    lastFrameTime = seconds;
    line(std::to_string(frame) + " dt " + number(seconds));
}

void InputRecorder::touch(uint64_t frame, TouchPhase phase, int id, Vec2 designPoint) {
    line(std::to_string(frame) + " touch " + phaseWord(phase) + " " + std::to_string(id) + " " +
         number(designPoint.x) + " " + number(designPoint.y));
}

void InputRecorder::key(uint64_t frame, KeyCode code, bool pressed) {
    line(std::to_string(frame) + " key " + (pressed ? "down " : "up ") + std::string(keyCodeName(code)));
}

void InputRecorder::lifecycle(uint64_t frame, bool background) {
    line(std::to_string(frame) + (background ? " background" : " foreground"));
}

void InputRecorder::resize(uint64_t frame, int width, int height) {
    line(std::to_string(frame) + " resize " + std::to_string(width) + "x" + std::to_string(height));
}

void InputRecorder::line(const std::string& text) {
    if (!file || !failure.empty()) return;
    // Cleared so that an older error code is not reported for this write; fail(0) falls back to a
    // general text.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fputc('\n', file) == EOF) fail(errno);
}

void InputRecorder::endFrame() {
    if (!file || !failure.empty()) return;
    errno = 0;
    if (std::fflush(file) != 0) fail(errno);
}

void InputRecorder::fail(int error) {
    failure = error != 0 ? std::strerror(error) : "write failed";
}

std::string InputRecorder::finish() {
    // The null pointer set below lets the destructor run this again after an explicit call without
    // closing twice. The file is closed even when the flush failed, and the earliest error is
    // kept.
    if (file) {
        errno = 0;
        if (std::fflush(file) != 0 && failure.empty()) fail(errno);
        if (std::fclose(file) != 0 && failure.empty()) fail(errno);
        file = nullptr;
    }
    return failure;
}

}  // namespace engine::host
