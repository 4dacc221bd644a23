// A GL context lost and replaced (a phone's EGL context, a page's WebGL context): the
// renderer takes a backend on a new context and the start page draws as before, so that
// every GL object the engine owns (sprite-sheet textures from their files, glyph atlases
// from their pixels, the outline's render target and shader, the character's meshes and
// skinned program, the streaming buffers) is made again from its source.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/FileUtils.h"
#include "game/app/GameApplication.h"
#include "render/HeadlessGl.h"
#include "support/EngineFixture.h"

namespace engine::test {
namespace {

constexpr int kWidth = 384;
constexpr int kHeight = 216;

class ContextLossTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string reason;
        auto backend = makeHeadlessBackend(kWidth, kHeight, &reason);
        if (!backend) PEBBLE_NO_GL("headless OpenGL ES 3", reason);
        renderer->replaceBackend(std::move(backend));
        FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
        Device::setDPI(480);
        view->setFrameSize(kWidth, kHeight);
        LaunchOptions::current().start = LaunchOptions::Start::StartPage;
    }
    void TearDown() override {
        LaunchOptions::current() = LaunchOptions{};
        application.reset();
        EngineFixture::TearDown();
    }

    // The frame just drawn, rows from the top.
    std::vector<uint8_t> frame() {
        std::vector<uint8_t> rgba(std::size_t(kWidth) * kHeight * 4);
        EXPECT_TRUE(renderer->getBackend().readPixels(0, 0, kWidth, kHeight, rgba.data()));
        return rgba;
    }

    std::unique_ptr<GameApplication> application;
};

// What a frame shows: how many pixels are the page's blue, the yellow button and the dark
// outline around the character.
struct Shown {
    int blue = 0, yellow = 0, dark = 0;
};
Shown shown(const std::vector<uint8_t>& rgba) {
    Shown counts;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        counts.blue += r < 80 && b > 180;
        counts.yellow += r > 200 && g > 200 && b < 80;
        counts.dark += r < 40 && g < 40 && b < 40;
    }
    return counts;
}

TEST_F(ContextLossTest, TheStartPageDrawsTheSameOnANewContext) {
    if (IsSkipped()) return;
    application = std::make_unique<GameApplication>();
    ASSERT_TRUE(application->applicationDidFinishLaunching());
    stepFrames(40);  // the page's zoom-in is over
    stepFrames(1, 0.0f);
    const std::vector<uint8_t> before = frame();
    const Shown was = shown(before);
    EXPECT_GT(was.blue, kWidth * kHeight / 2);
    EXPECT_GT(was.yellow, 500);
    EXPECT_GT(was.dark, 100);

    // As a lost context goes: the renderer lets go of it (the old context is destroyed
    // with its backend), and a new one comes.
    renderer->replaceBackend(nullptr);
    stepFrames(1, 0.0f);  // the null backend draws nothing, and nothing fails
    std::string reason;
    auto fresh = makeHeadlessBackend(kWidth, kHeight, &reason);
    ASSERT_NE(fresh, nullptr) << reason;
    renderer->replaceBackend(std::move(fresh));
    stepFrames(1, 0.0f);
    const std::vector<uint8_t> after = frame();
    int differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
    EXPECT_EQ(differing, 0) << "bytes that differ on the new context";
}

}  // namespace
}  // namespace engine::test
