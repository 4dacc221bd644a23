/*
 * Passes what happens in a run on to an InputRecorder, which exists only between a successful open
 * and finish; a null recorder is what turns the other calls into no-ops. The order is open, start,
 * the per-frame calls, then finish. Touches and keys do not come from the host's calls but through
 * an observer that start places on the event dispatcher.
 */
#include "engine/host/RunRecording.h"

#include "engine/app/Director.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/Log.h"

namespace engine::host {

std::string RunRecording::open() {
    if (!options.record) return {};
    const std::string& path = *options.record;
    std::string error;
    recorder = InputRecorder::open(path, &error);
    if (!recorder) return "cannot create the recording " + path + ": " + error;
    return {};
}

void RunRecording::start(int width, int height, const uint64_t* frameBeingRun) {
    if (!recorder) return;
    // Only the pointer is kept; record reads the number through it at each event, so the host's
    // counter must already hold the running frame when input is dispatched.
    frame = frameBeingRun;
    // The seed is taken from the launch record, since options.seed may be empty; the launch
    // options must therefore be applied before this.
    std::string started = "pebble-hoppers input, recorded from a run with --size " + std::to_string(width) + "x" +
                          std::to_string(height) + " --dpi " + std::to_string(options.dpi) + " --seed " +
                          std::to_string(LaunchOptions::current().seed) + " --start " +
                          std::string(LaunchOptions::startName(options.start));
    if (options.autoplay) started += " --autoplay (its touches are below: replay without it)";
    recorder->comment(started);
    recorder->comment("replay: pebble-hoppers --headless with the same options and --script THIS-FILE");
    // The observer holds this object's address until finish removes it, so the object must stay
    // alive and in place until then.
    Director::getInstance().getEventDispatcher().setDispatchObserver(
        [this](const EventDispatcher::QueuedInput& input) { record(input); });
}

void RunRecording::record(const EventDispatcher::QueuedInput& input) {
    if (input.kind == EventDispatcher::QueuedInput::Kind::Key) {
        recorder->key(*frame, input.key, input.pressed);
        return;
    }
    // The dispatcher's phase codes are a different enum from the script's, so they are mapped by
    // name.
    TouchPhase phase = TouchPhase::Cancelled;
    switch (input.phase) {
        case EventTouch::EventCode::Began: phase = TouchPhase::Began; break;
        case EventTouch::EventCode::Moved: phase = TouchPhase::Moved; break;
        case EventTouch::EventCode::Ended: phase = TouchPhase::Ended; break;
        case EventTouch::EventCode::Cancelled: phase = TouchPhase::Cancelled; break;
    }
    recorder->touch(*frame, phase, input.id, input.point);
}

void RunRecording::frameTime(uint64_t frameNumber, float seconds) {
    if (recorder) recorder->frameTime(frameNumber, seconds);
}

void RunRecording::lifecycle(uint64_t frameNumber, bool background) {
    if (recorder) recorder->lifecycle(frameNumber, background);
}

void RunRecording::resize(uint64_t frameNumber, int width, int height) {
    if (recorder) recorder->resize(frameNumber, width, height);
}

void RunRecording::endFrame() {
    if (recorder) recorder->endFrame();
}

bool RunRecording::finish(bool loopStarted, uint64_t framesRun) {
    if (!recorder) return true;
    // The observer goes first, because record uses the recorder without a null check and the
    // recorder is destroyed below.
    Director::getInstance().getEventDispatcher().setDispatchObserver(nullptr);
    if (loopStarted) recorder->comment("the run ended after frame " + std::to_string(framesRun));
    const std::string failure = recorder->finish();
    // With the recorder gone, a second finish returns true and does nothing.
    recorder.reset();
    if (failure.empty()) return true;
    androidLog(LogPriority::Error, "host", "cannot write the recording " + *options.record + ": " + failure);
    return false;
}

}  // namespace engine::host
