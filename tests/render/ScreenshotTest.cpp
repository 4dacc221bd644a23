// Screenshots: premultiplied frame pixels come out of the PNG as straight alpha.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/host/gl/Screenshot.h"
#include "render/HeadlessGl.h"

namespace engine::test {
namespace {

// Checks the conversion from premultiplied to straight colour on single pixels, then the whole
// path from a drawn frame to a PNG and back, and last a path that cannot be written. Each channel
// becomes value x 255 / alpha, rounded and capped at 255: 64 at alpha 128 is 127.5, so 128, and
// 200 at alpha 100 would be 510, so 255. Alpha 0 has nothing to divide by and gives zeros.
TEST(Unpremultiply, RestoresStraightColour) {
    struct Case {
        uint8_t in[4];
        uint8_t out[4];
    };
    const Case cases[] = {
        {{128, 64, 0, 128}, {255, 128, 0, 128}},  // half alpha
        {{10, 20, 30, 255}, {10, 20, 30, 255}},   // opaque: unchanged
        {{50, 60, 70, 0}, {0, 0, 0, 0}},          // transparent: no colour
        {{200, 1, 0, 100}, {255, 3, 0, 100}},     // channel above alpha saturates
        {{1, 0, 0, 1}, {255, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        uint8_t pixel[4];
        std::copy(std::begin(c.in), std::end(c.in), pixel);
        unpremultiplyRgba(pixel, 1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pixel[i], c.out[i]) << int(c.in[0]) << " channel " << i;
    }
}

class ScreenshotTest : public HeadlessGlTest {
protected:
    std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "gles3-screenshot.png";
    void TearDown() override {
        // Removing a file that was never written is not an error, so this also suits the test that
        // produces none.
        std::filesystem::remove(file);
        HeadlessGlTest::TearDown();
    }
};

TEST_F(ScreenshotTest, WritesTheWholeFrameAsStraightAlphaPng) {
    backend->clear({0, 0, 0, 0}, true, false);
    // With blending off the premultiplied values reach the frame exactly as given. This one is
    // stored in the PNG as 255, 0, 0 at alpha 128, and decoding turns it back into 128.
    drawQuad({0, 32, 32, 64, {128, 0, 0, 128}}, nullptr, BlendFunc::disabled());  // top-left
    drawQuad({32, 0, 64, 32, {0, 0, 255, 255}}, nullptr, BlendFunc::disabled());  // bottom-right
    // Drawing elsewhere afterwards must not matter: the frame is what is read.
    Texture2D* colour = Texture2D::createRenderTarget(4, 4);
    backend->bindTarget(backend->createTarget(*colour, false));

    std::string error;
    ASSERT_TRUE(writeFrameScreenshot(*backend, file.string(), &error)) << error;

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Image image = Image::decodePng(bytes.data(), bytes.size(), "screenshot");
    // These sizes must hold before the lookup below, which uses kSize as the row length.
    ASSERT_EQ(image.width, kSize);
    ASSERT_EQ(image.height, kSize);
    auto at = [&](int x, int y) {
        const uint8_t* p = &image.pixels[(std::size_t(y) * kSize + x) * 4];
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    // Decoding premultiplies again, so the drawn values come back.
    EXPECT_TRUE(colourNear(at(5, 5), {128, 0, 0, 128}));
    EXPECT_TRUE(colourNear(at(60, 60), {0, 0, 255, 255}));
    EXPECT_TRUE(colourNear(at(60, 5), {0, 0, 0, 0}));
}

TEST_F(ScreenshotTest, AnUnwritablePathIsAnErrorNotAFile) {
    std::string error;
    EXPECT_FALSE(writeFrameScreenshot(*backend, "/nonexistent-dir/shot.png", &error));
    // The message has to name the path, so that a failed screenshot can be traced to its
    // destination.
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::test
