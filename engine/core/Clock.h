// The millisecond clock. Game code reads time only through `engine::clock()`; the
// Director installs a simulated clock for headless runs so that time advances with the
// frames, and tests install a ManualClock.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never decreases.
    virtual int64_t milliseconds() const = 0;
};

// Wall time from std::chrono::steady_clock.
class SystemClock final : public Clock {
public:
    int64_t milliseconds() const override;
};

// Time that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMs = 0) : nowMs(startMs) {}
    int64_t milliseconds() const override { return nowMs; }
    void advance(int64_t ms) { nowMs += ms; }
    void advanceSeconds(double seconds);  // keeps sub-millisecond remainders
    void set(int64_t ms) { nowMs = ms; }

private:
    int64_t nowMs;
    double remainderMs = 0.0;
};

// The clock in use (a SystemClock until another is installed).
Clock& clock();
// Installs `c` (not owned; must outlive its use) or, with nullptr, the system clock again.
void setClock(Clock* c);

}  // namespace engine
