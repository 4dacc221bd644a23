// TextureCache: one texture per resolved file, refusal of unsafe names, failures logged
// once, and the dropping of textures nothing uses.
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/KtxImage.h"
#include "engine/render/TextureCache.h"
#include "TextureTestSupport.h"

namespace engine {
namespace {

using TextureCacheTest = texturetests::TempResourceRoot;

// Loads one file under two names. With graphics/3.0 as a search path, the short name and the path
// from the resource root resolve to the same file, so each later call must hand back the first
// texture.
TEST_F(TextureCacheTest, SharesOneTexturePerResolvedFile) {
    writePng("graphics/3.0/interface/icon.png", 3, 2, {255, 0, 0, 128});
    FileUtils::getInstance().setSearchPaths({"graphics/3.0"});
    TextureCache& cache = TextureCache::getInstance();

    Texture2D* viaSearchPath = cache.addImage("interface/icon.png");
    ASSERT_NE(viaSearchPath, nullptr);
    EXPECT_EQ(cache.addImage("interface/icon.png"), viaSearchPath);
    EXPECT_EQ(cache.addImage("graphics/3.0/interface/icon.png"), viaSearchPath);
    // Three loads under two names leave one entry, because the key is the resolved file and not
    // the name asked for.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.getTextureForKey("interface/icon.png"), viaSearchPath);
    EXPECT_EQ(cache.getTextureForKey(viaSearchPath->getPath()), viaSearchPath);
    EXPECT_EQ(cache.getTextureForKey("other.png"), nullptr);

    EXPECT_EQ(viaSearchPath->getPixelsWide(), 3);
    EXPECT_EQ(viaSearchPath->getPixelsHigh(), 2);
    // 3 x 2 pixels at 4 bytes each make 24 bytes. Alpha itself stays 128, while red becomes 255 *
    // 128 / 255 = 128.
    ASSERT_EQ(viaSearchPath->getImage().pixels.size(), 24u);
    EXPECT_EQ(viaSearchPath->getImage().pixels[0], 128);  // red premultiplied by half alpha
    EXPECT_EQ(viaSearchPath->getImage().pixels[3], 128);
}

// Asks for each bad name twice, with a separate log capture around each call. The first call must
// log one line and the second none, which shows that the cache remembers a failure as well as a
// success.
TEST_F(TextureCacheTest, MissingOrRefusedNamesGiveNullAndAreLoggedOnce) {
    // The resource root is a folder inside the temp root, so that files exist just
    // outside it for the names that try to climb out.
    writePng("outside.png", 1, 1);
    writePng("res/inside.png", 1, 1);
    FileUtils::getInstance().setResourceRoot((root / "res").string());
    // This file exists, so a null result for its absolute path comes from the form of the name and
    // not from a missing file.
    const std::string absolute = (root / "res" / "inside.png").string();

    for (const std::string& name :
         {std::string("missing.png"), std::string("../outside.png"), absolute,
          std::string("sub/../../outside.png"), std::string()}) {
        SCOPED_TRACE(name);
        {
            LogCapture log;
            EXPECT_EQ(TextureCache::getInstance().addImage(name), nullptr);
            EXPECT_EQ(log.lines().size(), 1u);
        }
        LogCapture again;
        EXPECT_EQ(TextureCache::getInstance().addImage(name), nullptr);
        EXPECT_TRUE(again.lines().empty());
    }
    // Remembered failures do not count as textures. The same inside.png then loads by its relative
    // name, so refusing the absolute path has not blocked the file itself.
    EXPECT_EQ(TextureCache::getInstance().size(), 0u);
    EXPECT_NE(TextureCache::getInstance().addImage("inside.png"), nullptr);
}

// The build writes "name.astc.ktx" beside "name.png"; the cache takes it only while the
// GL samples ASTC, and a broken one costs a log line and leaves the PNG.
TEST_F(TextureCacheTest, ACompressedFileBesideThePngIsTakenWhenTheGlSamplesIt) {
    writePng("a.png", 8, 4, {255, 0, 0, 255});
    writePng("b.png", 8, 4, {255, 0, 0, 255});
    CompressedImage image;
    image.width = 8;
    image.height = 4;
    // The full mip chain of an 8x4 image: 8x4, 4x2, 2x1 and 1x1. Each of the three smaller levels
    // fits in a single 4x4 block, hence 16 bytes apiece.
    image.levels = {std::vector<uint8_t>(compressedLevelBytes(8, 4), 7), std::vector<uint8_t>(16, 7),
                    std::vector<uint8_t>(16, 7), std::vector<uint8_t>(16, 7)};
    const std::vector<uint8_t> ktx = writeKtx(image);
    writeFile("a.astc.ktx", std::string(ktx.begin(), ktx.end()));
    writeFile("b.astc.ktx", "not a KTX file");
    TextureCache& cache = TextureCache::getInstance();

    // With no format supported, the PNG must be taken even though a.astc.ktx lies beside it.
    setSupportedCompressedFormats({});
    Texture2D* plain = cache.addImage("a.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isCompressed());
    // The cache has to be emptied here: a.png is already held as a plain texture, and the next
    // addImage would return that one instead of looking at the files again.
    cache.removeAllTextures();

    setSupportedCompressedFormats({CompressedFormat::Astc4x4, CompressedFormat::Etc2Rgba8});
    Texture2D* compressed = cache.addImage("a.png");
    ASSERT_NE(compressed, nullptr);
    EXPECT_TRUE(compressed->isCompressed());
    EXPECT_TRUE(compressed->getPath().ends_with("a.png"));  // named by the image it stands for
    EXPECT_TRUE(compressed->getCompressedFile().ends_with("a.astc.ktx"));
    EXPECT_EQ(compressed->getPixelsWide(), 8);
    EXPECT_EQ(compressed->getCompressedImage().levels.size(), 4u);
    EXPECT_TRUE(compressed->isReloadableFromFile());
    // A GL that refuses it gets the PNG's pixels in the same texture.
    ASSERT_TRUE(compressed->fallBackToImage());
    EXPECT_FALSE(compressed->isCompressed());
    EXPECT_TRUE(compressed->getPath().ends_with("a.png"));
    EXPECT_EQ(compressed->getImage().width, 8);
    // The first fallback replaced the compressed data, so there is nothing left to fall back from
    // and a second call reports false.
    EXPECT_FALSE(compressed->fallBackToImage());

    {
        LogCapture log;
        Texture2D* fallback = cache.addImage("b.png");
        ASSERT_NE(fallback, nullptr);
        EXPECT_FALSE(fallback->isCompressed());
        // Asserted rather than expected, because the message below reads the first captured line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("b.astc.ktx' not a KTX 1.1 file; the PNG is used")) << log.lines()[0].message;
    }
    // The fixture's TearDown does not reset the supported formats, so the empty set is put back
    // here for the tests that run later in the same process.
    setSupportedCompressedFormats({});
}

// The contents start with a correct PNG signature and only the body is bad, so the file is found
// and the failure comes from decoding it. That failure must be remembered just as a missing file
// is.
TEST_F(TextureCacheTest, BrokenFileGivesNullAndIsLoggedOnce) {
    writeFile("broken.png", "\x89PNG\r\n\x1a\nthis is not a png body");
    {
        LogCapture log;
        EXPECT_EQ(TextureCache::getInstance().addImage("broken.png"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("broken.png"), 1);
    }
    LogCapture again;
    EXPECT_EQ(TextureCache::getInstance().addImage("broken.png"), nullptr);
    EXPECT_TRUE(again.lines().empty());
    EXPECT_EQ(TextureCache::getInstance().size(), 0u);
}

TEST_F(TextureCacheTest, RemoveUnusedTexturesKeepsTheOnesStillHeld) {
    writePng("kept.png", 2, 2);
    writePng("dropped.png", 2, 2);
    TextureCache& cache = TextureCache::getInstance();
    Ref<Texture2D> kept(cache.addImage("kept.png"));
    ASSERT_TRUE(kept);
    ASSERT_NE(cache.addImage("dropped.png"), nullptr);

    // Until the frame ends, the autorelease pool still holds both.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 2u);

    // The drain must come before the second removal: it gives up the pool's hold, leaving
    // dropped.png to the cache alone.
    AutoreleasePool::getInstance().drain();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.getTextureForKey("kept.png"), kept.get());
    EXPECT_EQ(cache.getTextureForKey("dropped.png"), nullptr);
}

// Unlike removeUnusedTextures, this empties the cache whoever still holds a texture. The cache
// gives up only its own hold, so the object lives on through the Ref.
TEST_F(TextureCacheTest, RemoveAllTexturesLeavesHeldTexturesAlive) {
    writePng("a.png", 4, 1);
    TextureCache& cache = TextureCache::getInstance();
    Ref<Texture2D> held(cache.addImage("a.png"));
    AutoreleasePool::getInstance().drain();
    cache.removeAllTextures();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(held->getPixelsWide(), 4);
    Texture2D* reloaded = cache.addImage("a.png");
    ASSERT_NE(reloaded, nullptr);
    // The old texture is still alive, so the new one cannot have been given its address, and
    // different pointers do mean a fresh load.
    EXPECT_NE(reloaded, held.get());
}

}  // namespace
}  // namespace engine
