// Sprites from image files: loaded through the texture cache, so sprites of one image
// share one texture; the description names the texture's path.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/FileUtils.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Writes a small PNG into a temporary resource directory and loads sprites from it by relative
// path, so the whole way from file to texture is used. The resource root and the texture cache are
// shared by the process, so the fixture saves the root, points it at its own directory and puts
// everything back afterwards.
class SpriteFile : public enginetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        previousRoot = FileUtils::getInstance().getResourceRoot();
        // The process id keeps test processes running side by side out of each other's directory.
        root = std::filesystem::temp_directory_path() / ("pebble-sprite-file-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "graphics");
        const std::vector<uint8_t> rgba(6 * 3 * 4, 200);
        const std::vector<uint8_t> png = Image::encodePng(6, 3, rgba.data());
        ASSERT_FALSE(png.empty());
        std::ofstream(root / "graphics" / "box.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        FileUtils::getInstance().setResourceRoot(root.string());
    }
    void TearDown() override {
        // Cached textures are dropped so that none loaded from this directory outlives it.
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().setResourceRoot(previousRoot);
        std::filesystem::remove_all(root);
        SceneTest::TearDown();
    }
    std::filesystem::path root;
    std::string previousRoot;
};

TEST_F(SpriteFile, SpritesOfOneImageShareItsTexture) {
    Ref<Sprite> a(Sprite::create("graphics/box.png"));
    Ref<Sprite> b(Sprite::create("graphics/box.png"));
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // The same pointer, not merely equal content: the second create is served from the cache.
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getContentSize(), Size(6, 3));

    std::vector<std::pair<std::string, std::string>> fields;
    a->describe(fields);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].first, "texture");
    EXPECT_NE(fields[0].second.find("box.png"), std::string::npos) << fields[0].second;
}

}  // namespace
