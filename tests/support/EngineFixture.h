// A clean engine for each test: a fresh director with a 1920 × 1080 render view, a
// temporary resource root and writable directory, a manual clock, and the null renderer
// so that frames are drawn through the real queue without a GPU.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/core/Clock.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "support/TempDir.h"

namespace testing_support {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `count` frames of `dt` seconds (1/60 s in single precision by default).
    void stepFrames(int count, float dt = 1.0f / 60.0f);
    // Writes `contents` under the temporary resource root.
    void writeResource(const std::string& relativePath, const std::string& contents);
    // Writes a PNG of one colour under the resource root.
    void writePng(const std::string& relativePath, int width, int height);

    engine::test::TempDir resourceDir;
    const std::filesystem::path& resourceRoot = resourceDir.path();
    engine::ManualClock clock;
    engine::Ref<engine::GLView> view;
    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace testing_support
