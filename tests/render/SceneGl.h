// Fixture for drawing nodes headless: a renderer on the GLES 3 backend that the Director
// knows, a throw-away resource root holding the game's font (and whatever a test writes),
// and helpers that draw a node as one frame and look at the pixels. Skips without EGL.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "render/HeadlessGl.h"
#include "support/TempDir.h"

namespace engine::test {

inline constexpr const char* kFontFile = "fonts/LilitaOne.ttf";

// Bounding box of the pixels that are not the background, rows from the top.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

class SceneGlTest : public ::testing::Test {
protected:
    int frameWidth = 128;
    int frameHeight = 64;

    void SetUp() override {
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root / "fonts");
        std::filesystem::copy_file(std::filesystem::path(PEBBLE_RESOURCE_DIR) / kFontFile, root / kFontFile);
        FileUtils& files = FileUtils::getInstance();
        savedRoot = files.getResourceRoot();
        savedSearchPaths = files.getSearchPaths();
        files.setResourceRoot(root.string());
        files.setSearchPaths({});

        std::string reason;
        auto backend = makeHeadlessBackend(frameWidth, frameHeight, &reason);
        if (!backend) PEBBLE_NO_GL("headless OpenGL ES 3", reason);
        renderer = std::make_unique<Renderer>(std::move(backend));
        Director::getInstance().setRenderer(renderer.get());
    }

    void TearDown() override {
        Director::getInstance().reset();
        AutoreleasePool::getInstance().drain();
        renderer.reset();
        setContentScaleFactor(1.0f);
        FileUtils& files = FileUtils::getInstance();
        files.setResourceRoot(savedRoot);
        files.setSearchPaths(savedSearchPaths);
    }

    void writeFile(const std::string& name, const std::string& contents) const {
        const std::filesystem::path path = root / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    // One frame: cleared to `clear`, `node` visited under a pixel projection (y up).
    void drawFrame(Node* node, Color4F clear = {0, 0, 0, 1}) {
        renderer->beginFrame(frameWidth, frameHeight, clear);
        renderer->beginPass(pixelProjection(frameWidth, frameHeight), 1);
        if (node) node->visit(*renderer, glm::mat4(1.0f), 0);
        renderer->endPass();
        renderer->endFrame();
    }

    Color4B pixel(int x, int y) {
        uint8_t rgba[4] = {};
        EXPECT_TRUE(renderer->getBackend().readPixels(x, y, 1, 1, rgba));
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    std::vector<Color4B> frame() {
        std::vector<uint8_t> rgba(std::size_t(frameWidth) * frameHeight * 4);
        EXPECT_TRUE(renderer->getBackend().readPixels(0, 0, frameWidth, frameHeight, rgba.data()));
        std::vector<Color4B> out;
        for (std::size_t i = 0; i < rgba.size(); i += 4) out.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
        return out;
    }

    // Pixels whose red, green or blue differs from black by more than `threshold`.
    InkBox inkBox(int threshold = 40) {
        const std::vector<Color4B> pixels = frame();
        InkBox box{frameWidth, frameHeight, -1, -1};
        for (int y = 0; y < frameHeight; ++y) {
            for (int x = 0; x < frameWidth; ++x) {
                const Color4B& c = pixels[std::size_t(y) * frameWidth + x];
                if (c.r > threshold || c.g > threshold || c.b > threshold) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        }
        return box;
    }

    test::TempDir rootDir;
    const std::filesystem::path& root = rootDir.path();
    std::unique_ptr<Renderer> renderer;

private:
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
};

}  // namespace engine::test
