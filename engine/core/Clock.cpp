#include "engine/core/Clock.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <limits>

namespace engine {

int64_t SystemClock::milliseconds() const {
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ManualClock::advanceSeconds(double seconds) {
    assert(seconds >= 0.0 && "the clock never goes back");
    if (!(seconds > 0.0)) return;  // also refuses NaN
    remainderMs += seconds * 1000.0;
    // A frame of 1/60 s is 16.666... ms; sixty of them must add up to 1000 ms even though
    // the binary sum lands a hair below, hence the small tolerance before flooring.
    double whole = std::floor(remainderMs + 1e-6);
    constexpr double kMaxStep = 9.0e15;  // keeps the conversion below exactly representable
    if (whole > kMaxStep) whole = kMaxStep;
    nowMs += static_cast<int64_t>(whole);
    remainderMs -= whole;
    if (remainderMs < 0.0) remainderMs = 0.0;
}

namespace {
SystemClock systemClock;
Clock* currentClock = &systemClock;
}  // namespace

Clock& clock() { return *currentClock; }

void setClock(Clock* c) { currentClock = c ? c : &systemClock; }

}  // namespace engine
