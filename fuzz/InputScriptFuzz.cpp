// Fuzz target: arbitrary bytes as a host input script. Parsing never crashes; a script
// that parses keeps its promises (commands sorted by frame, output names that stay under
// the working directory), and playing its first frames through the script player, with
// a target that only counts, never crashes either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/host/InputScript.h"
#include "engine/host/ScriptPlayer.h"

namespace {

constexpr uint64_t kFramesPlayed = 64;

class CountingTarget final : public engine::host::ScriptTarget {
public:
    void touch(engine::host::TouchPhase, int, engine::Vec2) override { ++events; }
    void key(engine::KeyCode, bool) override { ++events; }
    void enterBackground() override { ++events; }
    void enterForeground() override { ++events; }
    engine::Vec2 swipeOrigin() override { return {960.0f, 540.0f}; }
    uint64_t events = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::host::ScriptParseResult parsed = engine::host::parseInputScript(text);
    if (!parsed.ok()) {
        if (!parsed.commands.empty()) std::abort();
        return 0;
    }
    uint64_t lastFrame = 0;
    for (const engine::host::ScriptCommand& command : parsed.commands) {
        if (command.frame < lastFrame || command.frame == 0) std::abort();
        lastFrame = command.frame;
        if (!command.file.empty() && !engine::host::isSafeScriptOutputName(command.file)) std::abort();
    }
    engine::host::ScriptPlayer player(std::move(parsed.commands));
    CountingTarget target;
    for (uint64_t frame = 1; frame <= kFramesPlayed && !player.finished(); ++frame) {
        player.beforeFrame(frame, 1.0f / 60.0f, target);
    }
    return 0;
}
