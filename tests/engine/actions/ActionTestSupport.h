// Shared fixture for the action tests: frames are stepped through the Director at the
// headless frame time, and every test ends with a clean Director and checks that nothing
// it created outlives it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/RefCounted.h"

namespace engine::testing {

inline constexpr float kFrameDt = 1.0f / 60.0f;  // 0.016666668, the headless dt

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance().reset();
        liveAtStart = RefCounted::liveCount();
    }
    void TearDown() override {
        Director::getInstance().reset();
        EXPECT_EQ(RefCounted::liveCount(), liveAtStart) << "objects outlived the test";
    }
    // Steps `count` frames; returns the number of the last one (frame 1 is the first).
    uint64_t frames(int count) {
        for (int i = 0; i < count; ++i) Director::getInstance().stepFrame(kFrameDt);
        return Director::getInstance().getTotalFrames();
    }
    uint64_t frameNumber() const { return Director::getInstance().getTotalFrames(); }

private:
    int64_t liveAtStart = 0;
};

}  // namespace engine::testing
