/*
 * Carries a run's screenshots and tree dumps through each frame in three steps that must keep
 * their order. Scheduling fills the pending list before the frame, presenting writes and empties
 * it, and the step after the frame warns about whatever is still pending, then writes the dumps.
 * Failures are logged and latch one flag, so the run goes on and the host turns the flag into its
 * exit code at the end.
 */
#include "engine/host/FrameOutputs.h"

#include <chrono>

#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "engine/core/Log.h"
#include "engine/host/InputScript.h"
#include "engine/host/TreeDump.h"
#include "engine/host/gl/Screenshot.h"

namespace engine::host {

namespace {

constexpr const char* kTag = "host";

}  // namespace

std::vector<FrameOutputs::ScheduledOutput> FrameOutputs::due(const std::vector<FileAtFrame>& fromOptions,
                                                             uint64_t frame,
                                                             const std::vector<std::string>& fromScript) {
    std::vector<ScheduledOutput> outputs;
    for (const FileAtFrame& output : fromOptions) {
        if (output.frame == frame) outputs.push_back({output.file, output.file});
    }
    for (const std::string& name : fromScript) {
        std::string error;
        // Only script names are resolved; paths from the command line are used as given. An empty
        // result means refusal, which skips this output but keeps the others.
        std::string path = resolveScriptOutputPath(name, &error);
        if (path.empty()) {
            androidLog(LogPriority::Error, kTag, "refused the script's output " + name + ": " + error);
            failed = true;
            continue;
        }
        outputs.push_back({name, std::move(path)});
    }
    return outputs;
}

void FrameOutputs::scheduleScreenshots(uint64_t frame, const std::vector<std::string>& fromScript) {
    pendingScreenshots = due(options.screenshots, frame, fromScript);
    // Reset here, so a frame that is never presented reports 0 ms and the host subtracts nothing
    // from its work time.
    screenshotMs = 0.0;
}

void FrameOutputs::takeScreenshots(Gles3Backend& backend) {
    const auto start = std::chrono::steady_clock::now();
    for (const ScheduledOutput& shot : pendingScreenshots) {
        std::string error;
        if (writeFrameScreenshot(backend, shot.path, &error)) {
            androidLog(LogPriority::Info, kTag, "screenshot " + shot.name);
        } else {
            androidLog(LogPriority::Error, kTag, "cannot write the screenshot " + shot.name + ": " + error);
            failed = true;
        }
    }
    // Failed shots are dropped too; otherwise writeAfterFrame would report them again as not
    // drawn.
    pendingScreenshots.clear();
    screenshotMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void FrameOutputs::writeAfterFrame(uint64_t frame, const std::vector<std::string>& dumpsFromScript,
                                   bool drawsPixels) {
    // Anything left here was never presented. That is only a warning and leaves `failed` alone.
    for (const ScheduledOutput& shot : pendingScreenshots) {
        if (!drawsPixels) {
            androidLog(LogPriority::Warn, kTag, "no screenshot " + shot.name + ": the null backend draws no pixels");
        } else {
            androidLog(LogPriority::Warn, kTag,
                       "no screenshot " + shot.name + ": frame " + std::to_string(frame) + " was not drawn");
        }
    }
    pendingScreenshots.clear();

    for (const ScheduledOutput& dump : due(options.dumpTrees, frame, dumpsFromScript)) {
        std::string error;
        if (!writeTreeDump(Director::getInstance().getRunningScene(), dump.path, &error)) {
            androidLog(LogPriority::Error, kTag, "cannot write the tree dump " + dump.name + ": " + error);
            failed = true;
        }
    }
}

void FrameOutputs::warnUnwritten(uint64_t framesRun, const ScriptPlayer* script) const {
    auto warn = [](const std::string& name, uint64_t frame) {
        androidLog(LogPriority::Warn, kTag, "no " + name + ": the run ended before frame " + std::to_string(frame));
    };
    // Pointers, so the braced list does not copy the two vectors.
    for (const auto* outputs : {&options.screenshots, &options.dumpTrees}) {
        for (const FileAtFrame& output : *outputs) {
            // With 10 frames completed, an output for frame 10 has had its turn, while one for
            // frame 11 is warned about.
            if (output.frame > framesRun) warn(output.file, output.frame);
        }
    }
    if (script) {
        for (const ScriptCommand* output : script->unplayedOutputs()) warn(output->file, output->frame);
    }
}

}  // namespace engine::host
