// Test entry shared by every suite: quiet stderr logging so that test output stays
// readable; tests that look at log lines capture them with engine::LogCapture.
#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    engine::setStderrLogging(false);
    return RUN_ALL_TESTS();
}
