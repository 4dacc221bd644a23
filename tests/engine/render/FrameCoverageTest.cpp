// Where a frame shows: bands that hold every texel with alpha and its neighbours, none
// when they would save little, and a sprite that draws only those bands; and what a
// sprite of a frame with an opaque rectangle hides of what was drawn under it.
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/render/FrameCoverage.h"
#include "engine/render/RecordingBackend.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

#include <glm/gtc/matrix_transform.hpp>

using namespace engine;

namespace {

// A w × h RGBA image, clear but where `shows(x, y)`.
template <typename Shows>
Image image(int w, int h, Shows shows) {
    Image out;
    out.width = w;
    out.height = h;
    out.pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (shows(x, y)) out.pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] = 255;
        }
    }
    return out;
}

TEST(FrameCoverage, BandsHoldEveryTexelThatShowsWithOneToSpare) {
    // A triangle standing on its base, its apex at the top centre, in a frame at (8, 4).
    const Image picture = image(80, 72, [](int x, int y) {
        const int fx = x - 8, fy = y - 4;
        return fx >= 0 && fx < 64 && fy >= 0 && fy < 64 && std::abs(fx - 32) <= fy / 2;
    });
    const std::vector<CoverageBand> bands = frameCoverage(picture, Rect(8, 4, 64, 64));
    ASSERT_EQ(bands.size(), std::size_t(kCoverageBands));
    float area = 0.0f;
    for (int fy = 0; fy < 64; ++fy) {
        for (int fx = 0; fx < 64; ++fx) {
            // Every texel that shows, or touches one that shows, lies inside a band.
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = fx + dx, y = fy + dy;
                    near = near || (x >= 0 && x < 64 && y >= 0 && y < 64 && std::abs(x - 32) <= y / 2);
                }
            }
            if (!near) continue;
            const float cx = (fx + 0.5f) / 64.0f, cy = (fy + 0.5f) / 64.0f;
            bool inside = false;
            for (const CoverageBand& b : bands) inside = inside || (cx > b.left && cx < b.right && cy > b.top && cy < b.bottom);
            EXPECT_TRUE(inside) << fx << "," << fy;
        }
    }
    for (const CoverageBand& b : bands) area += (b.right - b.left) * (b.bottom - b.top);
    EXPECT_LT(area, 0.7f);  // the clear corners are left out
}

TEST(FrameCoverage, NoBandsWhenTheyWouldSaveLittleAnEmptyOneWhenNothingShows) {
    EXPECT_TRUE(frameCoverage(image(16, 16, [](int, int) { return true; }), Rect(0, 0, 16, 16)).empty());
    const std::vector<CoverageBand> clear = frameCoverage(image(16, 16, [](int, int) { return false; }), Rect(0, 0, 16, 16));
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear[0].right, clear[0].left);
    // Outside the image, or off whole texels: not known.
    EXPECT_TRUE(frameCoverage(image(16, 16, [](int x, int) { return x == 0; }), Rect(8, 8, 16, 16)).empty());
    EXPECT_TRUE(frameCoverage(image(16, 16, [](int x, int) { return x == 0; }), Rect(0.5f, 0, 8, 8)).empty());
}

TEST(FrameCoverage, ASpriteDrawsOnlyItsBandsWithTheWholeQuadsTextureCoordinates) {
    enginetest::RecordingRenderer rr;
    Ref<Texture2D> texture(Texture2D::createWithImage(image(64, 64, [](int x, int) { return x < 8; }), "bands.png"));
    Ref<SpriteFrame> frame(SpriteFrame::create(texture.get(), Rect(0, 0, 64, 64)));
    frame->setCoverage({{0.0f, 0.25f, 0.0f, 0.5f}, {0.0f, 0.25f, 0.5f, 1.0f}});
    Ref<Sprite> sprite(Sprite::createWithSpriteFrame(frame.get()));
    ASSERT_TRUE(sprite);
    sprite->setAnchorPoint(Vec2(0, 0));
    Renderer& r = *rr.renderer;
    r.beginFrame(100, 100, Color4F{});
    r.beginPass(glm::ortho(0.0f, 100.0f, 0.0f, 100.0f, -1.0f, 1.0f), 1);
    sprite->visit(r, glm::mat4(1.0f), Node::kFlagTransformDirty);
    r.endPass();
    r.endFrame();
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    const std::vector<Vertex>& v = rr.backend->draws[0].vertices;
    ASSERT_EQ(v.size(), 8u);  // two bands, one batch
    // The upper band: x 0..16, y 32..64, and the texture's left quarter, top half.
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].y, 64.0f);
    EXPECT_FLOAT_EQ(v[3].x, 16.0f);
    EXPECT_FLOAT_EQ(v[3].y, 32.0f);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[3].u, 0.25f);
    EXPECT_FLOAT_EQ(v[3].v, 0.5f);
    EXPECT_FLOAT_EQ(v[7].y, 0.0f);
    EXPECT_FLOAT_EQ(v[7].v, 1.0f);
    AutoreleasePool::getInstance().drain();
}

// A sprite whose frame has opaque texels at 8..56 of 64 hides what lies a texel inside
// them (filtering at their edge reads the clear texels beside them), and only while it
// is drawn plainly: translucent or mirrored it hides nothing.
TEST(FrameCoverage, ASpriteOfAnOpaqueFrameHidesWhatLiesUnderItsOpaqueTexels) {
    struct Case {
        const char* name;
        std::function<void(Sprite&)> change;
        float shownRight;  // of the quad drawn under it over x 8..50; 0: hidden whole
    };
    const std::vector<Case> cases = {
        {"drawn plainly", [](Sprite&) {}, 9.0f},
        {"translucent", [](Sprite& s) { s.setOpacity(254); }, 50.0f},
        {"mirrored", [](Sprite& s) { s.setFlippedX(true); }, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enginetest::RecordingRenderer rr;
        Ref<Texture2D> texture(Texture2D::createWithImage(image(64, 64, [](int, int) { return true; }), "opaque.png"));
        Ref<Texture2D> other(Texture2D::createWithImage(image(4, 4, [](int, int) { return true; }), "under.png"));
        Ref<SpriteFrame> frame(SpriteFrame::create(texture.get(), Rect(0, 0, 64, 64)));
        frame->setOpaqueRect(Rect(8, 8, 48, 48));
        Ref<Sprite> sprite(Sprite::createWithSpriteFrame(frame.get()));
        ASSERT_TRUE(sprite);
        sprite->setAnchorPoint(Vec2(0, 0));
        c.change(*sprite);
        QuadCommand under;
        under.texture = other.get();
        const float corners[4][2] = {{8, 50}, {8, 10}, {50, 50}, {50, 10}};
        for (int i = 0; i < 4; ++i) {
            under.vertices[i].x = corners[i][0];
            under.vertices[i].y = corners[i][1];
        }
        Renderer& r = *rr.renderer;
        r.beginFrame(100, 100, Color4F{});
        r.beginPass(glm::ortho(0.0f, 100.0f, 0.0f, 100.0f, -1.0f, 1.0f), 1);
        r.addQuad(under);
        sprite->visit(r, glm::mat4(1.0f), Node::kFlagTransformDirty);
        r.endPass();
        r.endFrame();
        ASSERT_EQ(rr.backend->draws.size(), 2u);
        const std::vector<Vertex>& v = rr.backend->draws[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].x, 8.0f);
        EXPECT_FLOAT_EQ(v[2].x, c.shownRight);
        AutoreleasePool::getInstance().drain();
    }
}

}  // namespace
