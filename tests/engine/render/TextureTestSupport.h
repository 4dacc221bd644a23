// Helpers for the image, texture and sprite-frame tests: a throw-away resource root that
// FileUtils points at while a test runs, PNG files written into it, and the restoring of
// every process-wide setting these tests touch.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Math.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/TempDir.h"

namespace engine::texturetests {

// Straight RGBA pixels of one colour.
inline std::vector<uint8_t> solidPixels(int width, int height, Color4B color) {
    std::vector<uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = color.r;
        pixels[i + 1] = color.g;
        pixels[i + 2] = color.b;
        pixels[i + 3] = color.a;
    }
    return pixels;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh resource root in the temp directory for the test's lifetime. FileUtils, the
// caches and the content scale are put back as they were when it ends.
class TempResourceRoot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        FileUtils& files = FileUtils::getInstance();
        savedRoot = files.getResourceRoot();
        savedSearchPaths = files.getSearchPaths();
        files.setResourceRoot(root.string());
        files.setSearchPaths({});
    }

    void TearDown() override {
        SpriteFrameCache::getInstance().removeAll();
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().drain();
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

    void writePng(const std::string& name, int width, int height,
                  Color4B color = {255, 255, 255, 255}) const {
        const std::vector<uint8_t> pixels = solidPixels(width, height, color);
        const std::vector<uint8_t> png = Image::encodePng(width, height, pixels.data());
        ASSERT_FALSE(png.empty());
        writeFile(name, std::string(png.begin(), png.end()));
    }

    test::TempDir rootDir;
    const std::filesystem::path& root = rootDir.path();

private:
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
};

}  // namespace engine::texturetests
