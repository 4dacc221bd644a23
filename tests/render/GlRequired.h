// What a render test does when this machine has no headless OpenGL ES 3: it fails, so
// that a machine without one cannot report green with no render coverage. A run that
// knows it has none (an ARM64 build tested under emulation) sets PEBBLE_TESTS_ALLOW_NO_GL=1,
// and the render tests are then skipped, each saying why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace engine::test {

inline constexpr const char* kAllowNoGlVariable = "PEBBLE_TESTS_ALLOW_NO_GL";

inline bool noGlAllowed() {
    const char* value = std::getenv(kAllowNoGlVariable);
    return value && std::string_view(value) == "1";
}

}  // namespace engine::test

// Ends the current test (or fixture set-up) for want of GL: skipped when the run allows
// it, failed otherwise. `what` names what could not be had, `reason` says why.
#define PEBBLE_NO_GL(what, reason)                                                                      \
    do {                                                                                                \
        if (::engine::test::noGlAllowed()) {                                                            \
            GTEST_SKIP() << "no " << (what) << ": " << (reason);                                        \
        }                                                                                               \
        FAIL() << "no " << (what) << ": " << (reason) << " (set " << ::engine::test::kAllowNoGlVariable \
               << "=1 where there is none)";                                                            \
    } while (false)
