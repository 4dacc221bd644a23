// StopSignals: turns SIGINT and SIGTERM into a request to stop, which the host's frame
// loop reads between frames, so that both a window and a headless run finish the frame
// under way, write what is due and exit normally. A second signal of either kind ends
// the process at once (the default action comes back after the first), so a run that
// hangs while stopping can still be interrupted. It does not catch any other signal.
#pragma once

#include <csignal>

namespace engine::host {

class StopSignals {
public:
    // Installs the handlers; the destructor puts the earlier ones back.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked to stop (SIGINT or SIGTERM), or 0.
    static int received();
    // "SIGINT", "SIGTERM" or "signal N".
    static const char* name(int signal);

private:
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
};

}  // namespace engine::host
