// InputRecorder: writes the input of a run as an input script (the host's --record), so
// that a run a person played can be played again headless to the same frames. It writes
// what the event dispatcher took each frame, raw (`touch begin|move|end|cancel ID X Y`
// in design units, `key down|up NAME`), the lifecycle calls, frame size changes and each frame time that
// differs from the one before (`dt SECONDS`), with numbers that read back to the same
// 32-bit floats. Lines of a frame are flushed when the frame ends, so the file holds
// every finished frame even if the process dies. The first write that fails stops the
// writing and is returned by finish(). It does not decide what to record; the host does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/events/KeyCode.h"
#include "engine/host/InputScript.h"

namespace engine::host {

class InputRecorder {
public:
    // Null, with the reason in `error`, when the file cannot be created.
    static std::unique_ptr<InputRecorder> open(const std::string& path, std::string* error);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // A comment line ('#' is put in front).
    void comment(const std::string& text);
    void frameTime(uint64_t frame, float seconds);
    void touch(uint64_t frame, TouchPhase phase, int id, Vec2 designPoint);
    void key(uint64_t frame, KeyCode key, bool pressed);
    void lifecycle(uint64_t frame, bool background);
    // The window's frame became `width` × `height` pixels.
    void resize(uint64_t frame, int width, int height);
    // Flushes the lines of the frame.
    void endFrame();

    // Closes the file; returns why a write failed, or "" when every line reached it.
    std::string finish();

    // A number as the script reads it back to exactly `value`.
    static std::string number(float value);

private:
    InputRecorder(std::FILE* f, std::string path);
    void line(const std::string& text);
    void fail(int error);

    std::FILE* file;
    std::string path;
    float lastFrameTime = 0.0f;  // 0: none written yet
    std::string failure;         // the first write error; nothing is written after it
};

}  // namespace engine::host
