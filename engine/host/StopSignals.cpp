/*
 * The handler only stores the signal number in a file-wide flag, which received() polls.
 * Construction clears that flag before it installs the handler, so a signal that arrives during
 * set-up is kept.
 */
#include "engine/host/StopSignals.h"

namespace engine::host {

namespace {

volatile std::sig_atomic_t stopRequest = 0;

void requestStop(int signal) { stopRequest = signal; }

}  // namespace

StopSignals::StopSignals() {
    stopRequest = 0;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets restartable system calls that the signal interrupts carry on instead of
    // failing with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

int StopSignals::received() { return stopRequest; }

const char* StopSignals::name(int signal) {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    return "a signal";
}

}  // namespace engine::host
