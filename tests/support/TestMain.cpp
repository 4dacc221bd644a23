// Test entry shared by every suite: quiet stderr logging so that test output stays
// readable; tests that look at log lines capture them with engine::LogCapture. Mesa's
// shader cache is off (unless the caller sets it): its writer thread, still busy as a
// test process exits, trips LeakSanitizer's thread tracer, and tests should not write
// into the home directory anyway. Programs the tests start inherit the setting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    testing::InitGoogleTest(&argc, argv);
    engine::setStderrLogging(false);
    return RUN_ALL_TESTS();
}
