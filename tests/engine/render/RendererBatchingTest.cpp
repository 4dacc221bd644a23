// The renderer's batching across state changes, its culling and its hiding: a command
// may join an earlier batch of its state only when that leaves the picture exactly as
// in-order drawing makes it (checked by replaying both through a software rasteriser),
// commands wholly outside the pass's view volume are dropped while partly visible ones
// stay, and what opaque quads cover of earlier ones is left out.
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/render/RecordingBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareCompositor.h"

using namespace engine;
using enginetest::RecordingRenderer;
using enginetest::SoftwareCompositor;

namespace {

constexpr int kView = 64;  // the pass shows 0..64 × 0..64 world units on 64 × 64 pixels

glm::mat4 viewOf64() { return glm::ortho(0.0f, float(kView), 0.0f, float(kView), -1.0f, 1.0f); }

Ref<Texture2D> texture() {
    Image image;
    image.width = 2;
    image.height = 2;
    image.pixels.assign(16, 255);
    return Ref<Texture2D>(Texture2D::createWithImage(std::move(image), "t.png"));
}

// An axis-aligned quad over [x0, x1] × [y0, y1], tagged by its red channel; premultiplied
// with opacity `alpha`.
QuadCommand rect(Texture2D* tex, float x0, float y0, float x1, float y1, uint8_t tag = 255, uint8_t alpha = 255) {
    QuadCommand q;
    q.texture = tex;
    const float corners[4][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}};  // tl, bl, tr, br
    for (int i = 0; i < 4; ++i) {
        Vertex& v = q.vertices[i];
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.r = static_cast<uint8_t>((tag * alpha + 127) / 255);
        v.g = static_cast<uint8_t>((96 * alpha + 127) / 255);
        v.b = static_cast<uint8_t>((160 * alpha + 127) / 255);
        v.a = alpha;
    }
    return q;
}

// `q` with every corner moved by an affine map about the quad's centre: x' = a x + b y,
// y' = c x + d y (relative to the centre).
QuadCommand transformed(QuadCommand q, float a, float b, float c, float d) {
    float cx = 0.0f, cy = 0.0f;
    for (const Vertex& v : q.vertices) {
        cx += v.x * 0.25f;
        cy += v.y * 0.25f;
    }
    for (Vertex& v : q.vertices) {
        const float x = v.x - cx;
        const float y = v.y - cy;
        v.x = cx + a * x + b * y;
        v.y = cy + c * x + d * y;
    }
    return q;
}

QuadCommand rotated(QuadCommand q, float degrees) {
    const float r = degreesToRadians(degrees);
    return transformed(q, std::cos(r), -std::sin(r), std::sin(r), std::cos(r));
}

class RendererBatchingTest : public testing::Test {
protected:
    void SetUp() override {
        for (auto& t : textures) t = texture();
    }
    void TearDown() override { AutoreleasePool::getInstance().drain(); }

    Texture2D* tex(int i) { return textures[std::size_t(i)].get(); }

    // Queues `quads` in one pass of `viewProjection` and returns the recording.
    const enginetest::RecordingBackend& draw(const std::vector<QuadCommand>& quads,
                                             const glm::mat4& viewProjection = viewOf64()) {
        Renderer& r = *rr.renderer;
        r.beginFrame(kView, kView, Color4F{});
        r.beginPass(viewProjection, 1);
        for (const QuadCommand& q : quads) r.addQuad(q);
        r.endPass();
        r.endFrame();
        return *rr.backend;
    }

    SoftwareCompositor compositor() {
        SoftwareCompositor c(kView, kView);
        for (std::size_t i = 0; i < textures.size(); ++i) c.setTint(textures[i].get(), compositorTints[i]);
        return c;
    }

    // The picture of drawing `quads` one by one, in order.
    std::vector<enginetest::Rgba> inOrder(const std::vector<QuadCommand>& quads,
                                          const glm::mat4& viewProjection = viewOf64()) {
        SoftwareCompositor c = compositor();
        for (const QuadCommand& q : quads) c.drawQuad(q, viewProjection);
        return c.getPixels();
    }

    std::vector<enginetest::Rgba> batched() {
        SoftwareCompositor c = compositor();
        c.drawRecording(*rr.backend);
        return c.getPixels();
    }

    uint32_t drawCalls() const { return rr.renderer->getLastFrameStats().drawCalls; }

    // The tags of each draw's quads, draw by draw.
    std::vector<std::vector<int>> tagsPerDraw() const {
        std::vector<std::vector<int>> out;
        for (const auto& d : rr.backend->draws) {
            std::vector<int>& tags = out.emplace_back();
            for (std::size_t i = 0; i < d.vertices.size(); i += 4) tags.push_back(d.vertices[i].r);
        }
        return out;
    }

    std::array<Ref<Texture2D>, 3> textures;
    // Tints that make every texture's quads look different.
    std::array<enginetest::Rgba, 3> compositorTints{
        {{1.0f, 0.2f, 0.2f, 1.0f}, {0.2f, 1.0f, 0.2f, 1.0f}, {0.3f, 0.3f, 1.0f, 1.0f}}};
    RecordingRenderer rr;
};

TEST_F(RendererBatchingTest, AlternatingQuadsThatOverlapNothingOfTheOtherTextureMergeIntoTwoDraws) {
    struct Layout {
        std::string name;
        std::function<QuadCommand(int i, Texture2D* t)> place;  // quad i of 12
    };
    const std::vector<Layout> layouts = {
        {"apart in a row", [](int i, Texture2D* t) { return rect(t, i * 5.0f, 0, i * 5.0f + 4, 4, uint8_t(i)); }},
        {"edge to edge", [](int i, Texture2D* t) { return rect(t, i * 5.0f, 10, i * 5.0f + 5, 20, uint8_t(i)); }},
        {"in a column", [](int i, Texture2D* t) { return rect(t, 30, i * 5.0f, 40, i * 5.0f + 5, uint8_t(i)); }},
        {"rotated, bounds apart",
         [](int i, Texture2D* t) { return rotated(rect(t, i * 5.0f, 30, i * 5.0f + 3, 33, uint8_t(i)), 30.0f); }},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        rr.backend->draws.clear();
        std::vector<QuadCommand> quads;
        for (int i = 0; i < 12; ++i) quads.push_back(layout.place(i, tex(i % 2)));
        draw(quads);
        EXPECT_EQ(drawCalls(), 2u);
        // Each texture's quads keep their own order.
        EXPECT_EQ(tagsPerDraw(), (std::vector<std::vector<int>>{{0, 2, 4, 6, 8, 10}, {1, 3, 5, 7, 9, 11}}));
        EXPECT_EQ(batched(), inOrder(quads));
    }
}

TEST_F(RendererBatchingTest, OverlappingQuadsKeepTheirOrder) {
    struct Case {
        std::string name;
        std::vector<QuadCommand> quads;
        std::vector<std::vector<int>> expected;  // tags per draw
    };
    const std::vector<Case> cases = {
        {"each overlaps the one before",
         {rect(tex(0), 0, 0, 10, 10, 1), rect(tex(1), 5, 5, 15, 15, 2), rect(tex(0), 12, 12, 20, 20, 3)},
         {{1}, {2}, {3}}},
        {"joins back past a neighbour it does not touch",
         {rect(tex(0), 0, 0, 10, 10, 1), rect(tex(1), 5, 5, 15, 15, 2), rect(tex(0), 30, 30, 40, 40, 3),
          rect(tex(1), 32, 32, 42, 42, 4)},
         {{1, 3}, {2, 4}}},
        {"stops at the first later batch it overlaps",
         {rect(tex(0), 0, 0, 10, 10, 1), rect(tex(1), 20, 0, 30, 10, 2), rect(tex(2), 40, 0, 50, 10, 3),
          rect(tex(0), 45, 5, 55, 15, 4)},
         {{1}, {2}, {3}, {4}}},
        {"joins the nearest batch of its state that it may reach",
         {rect(tex(0), 0, 0, 10, 10, 1), rect(tex(1), 5, 5, 15, 15, 2), rect(tex(0), 12, 12, 20, 20, 3),
          rect(tex(2), 40, 40, 50, 50, 4), rect(tex(0), 30, 30, 35, 35, 5)},
         {{1}, {2}, {3, 5}, {4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rr.backend->draws.clear();
        draw(c.quads);
        EXPECT_EQ(tagsPerDraw(), c.expected);
        EXPECT_EQ(batched(), inOrder(c.quads));
    }
}

TEST_F(RendererBatchingTest, ARandomPileOfTranslucentQuadsDrawsAsInOrderWithFewerCalls) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> position(-4, kView);
    std::uniform_int_distribution<int> extent(1, 12);
    std::uniform_int_distribution<int> which(0, 3);  // 3: plain colour
    std::uniform_int_distribution<int> alpha(80, 255);
    std::vector<QuadCommand> quads;
    std::size_t stateRuns = 0;  // draw calls that batching of neighbours alone would take
    for (int i = 0; i < 300; ++i) {
        const int w = which(random);
        Texture2D* t = w == 3 ? nullptr : tex(w);
        const float x = float(position(random));
        const float y = float(position(random));
        if (quads.empty() || quads.back().texture != t) ++stateRuns;
        quads.push_back(rect(t, x, y, x + float(extent(random)), y + float(extent(random)), uint8_t(i),
                             uint8_t(alpha(random))));
    }

    // The same pile seen straight, through a turned camera, and in perspective from a
    // little to the side: each pass kind bounds commands its own way.
    const glm::vec3 centre(kView / 2.0f, kView / 2.0f, 0.0f);
    const glm::mat4 turn = glm::translate(glm::rotate(glm::translate(glm::mat4(1.0f), centre), glm::radians(20.0f),
                                                      glm::vec3(0, 0, 1)),
                                          -centre);
    const glm::mat4 perspective = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 200.0f) *
                                  glm::lookAt(glm::vec3(40, 30, 34), glm::vec3(32, 32, 0), glm::vec3(0, 1, 0));
    struct View {
        const char* name;
        glm::mat4 viewProjection;
    };
    for (const View& view : {View{"straight", viewOf64()}, View{"turned", viewOf64() * turn},
                             View{"perspective", perspective}}) {
        SCOPED_TRACE(view.name);
        rr.backend->draws.clear();
        draw(quads, view.viewProjection);
        EXPECT_EQ(batched(), inOrder(quads, view.viewProjection));
        EXPECT_LT(drawCalls(), stateRuns / 2) << "merging should have saved most state changes";
        SoftwareCompositor picture = compositor();
        picture.drawRecording(*rr.backend);
        EXPECT_GT(picture.coveredPixels(), std::size_t(kView * kView / 3)) << "the pile fills much of the view";
    }
}

TEST_F(RendererBatchingTest, TurnedAndShearedQuadsAreBoundedByAllTheirCorners) {
    // The last quad's square shares only edges with its two neighbours of other textures,
    // one to its right and one above it; turned or sheared, a corner of it reaches into a
    // neighbour. Moved back before them, it would then paint under that corner instead of
    // over it.
    struct Case {
        std::string name;
        std::function<QuadCommand(QuadCommand)> change;
        uint32_t draws;
    };
    const std::vector<Case> cases = {
        {"turned 45 degrees", [](QuadCommand q) { return rotated(q, 45.0f); }, 4},
        {"sheared along x", [](QuadCommand q) { return transformed(q, 1.0f, 1.0f, 0.0f, 1.0f); }, 4},
        {"sheared along y", [](QuadCommand q) { return transformed(q, 1.0f, 0.0f, 1.0f, 1.0f); }, 4},
        {"untouched", [](QuadCommand q) { return q; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rr.backend->draws.clear();
        const std::vector<QuadCommand> quads = {
            rect(tex(0), 0, 0, 8, 8, 1),
            rect(tex(1), 30, 22, 40, 28, 2),
            rect(tex(2), 22, 30, 28, 40, 3),
            c.change(rect(tex(0), 20, 20, 30, 30, 4, 200)),
        };
        draw(quads);
        EXPECT_EQ(drawCalls(), c.draws);
        EXPECT_EQ(batched(), inOrder(quads));
    }
}

TEST_F(RendererBatchingTest, NoBatchFurtherBackThanTheWindowIsJoined) {
    std::vector<Ref<Texture2D>> many;
    for (std::size_t i = 0; i < Renderer::kMergeWindow + 1; ++i) many.push_back(texture());
    for (std::size_t distinct : {Renderer::kMergeWindow, Renderer::kMergeWindow + 1}) {
        SCOPED_TRACE(distinct);
        rr.backend->draws.clear();
        // Small quads apart from each other: only the window can stop the last one.
        std::vector<QuadCommand> quads;
        for (std::size_t i = 0; i < distinct; ++i) {
            const float x = float(i % 16) * 4.0f;
            const float y = float(i / 16) * 4.0f;
            quads.push_back(rect(many[i].get(), x, y, x + 2, y + 2));
        }
        quads.push_back(rect(many[0].get(), 60, 60, 62, 62));
        draw(quads);
        EXPECT_EQ(drawCalls(), distinct == Renderer::kMergeWindow ? distinct : distinct + 1);
    }
}

TEST_F(RendererBatchingTest, LinesStayBetweenWhatCameBeforeAndAfterThem) {
    Vertex line[2];
    line[0].x = 50;
    line[0].y = 50;
    line[1].x = 60;
    line[1].y = 60;
    Renderer& r = *rr.renderer;
    r.beginFrame(kView, kView, Color4F{});
    r.beginPass(viewOf64(), 1);
    r.addQuad(rect(tex(0), 0, 0, 4, 4, 1));
    r.addLines(line, 2, 1.0f);
    r.addQuad(rect(tex(0), 10, 10, 14, 14, 2));  // would join quad 1 but for the line
    r.addQuad(rect(nullptr, 20, 20, 24, 24, 3));
    r.addLines(line, 2, 1.0f);  // would join the first line but for the quads
    r.endPass();
    r.endFrame();
    ASSERT_EQ(rr.backend->draws.size(), 5u);
    EXPECT_EQ(rr.backend->draws[1].primitive, DrawBatch::Primitive::Lines);
    EXPECT_EQ(rr.backend->draws[4].primitive, DrawBatch::Primitive::Lines);
}

TEST_F(RendererBatchingTest, CustomCommandsAndPassesAreBarriers) {
    Renderer& r = *rr.renderer;
    r.beginFrame(kView, kView, Color4F{});
    r.beginPass(viewOf64(), 1);
    r.addQuad(rect(tex(0), 0, 0, 4, 4, 1));
    r.addQuad(rect(tex(1), 10, 10, 14, 14, 2));
    r.addCustom([&](Renderer&) { rr.backend->events.push_back("custom"); });
    r.addQuad(rect(tex(0), 20, 20, 24, 24, 3));
    r.endPass();
    r.beginPass(viewOf64(), 2);
    r.addQuad(rect(tex(0), 30, 30, 34, 34, 4));
    r.endPass();
    r.endFrame();
    EXPECT_EQ(rr.backend->events, (std::vector<std::string>{"draw", "draw", "custom", "draw", "draw"}));
    EXPECT_EQ(tagsPerDraw(), (std::vector<std::vector<int>>{{1}, {2}, {3}, {4}}));
}

TEST_F(RendererBatchingTest, QuadsWhollyOutsideTheViewAreCulledAndPartlyVisibleOnesKept) {
    struct Case {
        std::string name;
        QuadCommand quad;
        bool kept;
    };
    auto atDepth = [](QuadCommand q, float depth) {
        for (Vertex& v : q.vertices) v.z = depth;
        return q;
    };
    const std::vector<Case> cases = {
        {"inside", rect(tex(0), 10, 10, 20, 20), true},
        {"left of the view", rect(tex(0), -20, 10, -1, 20), false},
        {"right of the view", rect(tex(0), 65, 10, 80, 20), false},
        {"below the view", rect(tex(0), 10, -30, 20, -0.5f), false},
        {"above the view", rect(tex(0), 10, 64.5f, 20, 70), false},
        {"in front of the near plane", atDepth(rect(tex(0), 10, 10, 20, 20), 2.0f), false},
        {"beyond the far plane", atDepth(rect(tex(0), 10, 10, 20, 20), -2.0f), false},
        {"over the left edge", rect(tex(0), -5, 10, 1, 20), true},
        {"over the top-right corner", rect(tex(0), 60, 60, 70, 70), true},
        {"ending on the right edge", rect(tex(0), 60, 10, 64, 20), true},
        {"reaching only the left edge", rect(tex(0), -8, 10, 0, 20), false},
        {"standing on the top edge", rect(tex(0), 10, 64, 20, 70), false},
        {"on the near plane", atDepth(rect(tex(0), 10, 10, 20, 20), 1.0f), true},
        {"larger than the view", rect(tex(0), -100, -100, 200, 200), true},
        {"corners off every side, edges crossing it", rotated(rect(tex(0), -20, -20, 84, 84), 45.0f), true},
        {"turned, one corner reaching in", rotated(rect(tex(0), -8, 26, -1, 33), 45.0f), true},
        {"turned, wholly left", rotated(rect(tex(0), -30, 26, -16, 40), 45.0f), false},
        {"near the front of the depth range", atDepth(rect(tex(0), 10, 10, 20, 20), 0.99f), true},
        {"scaled to nothing across", rect(tex(0), 15, 10, 15, 20), false},
        {"scaled to nothing down", rect(tex(0), 10, 15, 20, 15), false},
        {"scaled to a point", rect(tex(0), 15, 15, 15, 15), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rr.backend->draws.clear();
        draw({c.quad});
        EXPECT_EQ(rr.backend->draws.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(rr.renderer->getLastFrameStats().culledCommands, c.kept ? 0u : 1u);
    }
}

// A quad scaled to nothing (a coin shrinking away) covers no pixel, so it stands in no
// other quad's way.
TEST_F(RendererBatchingTest, AFlatQuadDoesNotKeepLaterQuadsFromTheirBatch) {
    draw({rect(tex(0), 0, 0, 40, 40, 1), rect(tex(1), 20, 10, 20, 30, 2), rect(tex(0), 10, 10, 30, 30, 3)});
    EXPECT_EQ(tagsPerDraw(), (std::vector<std::vector<int>>{{1, 3}}));
    EXPECT_EQ(rr.renderer->getLastFrameStats().culledCommands, 1u);
}

TEST_F(RendererBatchingTest, TrianglesAreCulledAsAWholeOnly) {
    // Two glyph-like quads in one run: the run stays while any part of it can show.
    Vertex run[8];
    const float corners[8][2] = {{-20, 10}, {-20, 0}, {-10, 10}, {-10, 0}, {2, 10}, {2, 0}, {12, 10}, {12, 0}};
    for (int i = 0; i < 8; ++i) {
        run[i].x = corners[i][0];
        run[i].y = corners[i][1];
    }
    const uint16_t indices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    Renderer& r = *rr.renderer;
    r.beginFrame(kView, kView, Color4F{});
    r.beginPass(viewOf64(), 1);
    r.addTriangles(tex(0), 0, BlendFunc::premultiplied(), run, 8, indices, 12);
    r.addTriangles(tex(0), 0, BlendFunc::premultiplied(), run, 4, indices, 6);  // the left glyph only
    r.endPass();
    r.endFrame();
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    EXPECT_EQ(rr.backend->draws[0].vertices.size(), 8u);
    EXPECT_EQ(rr.renderer->getLastFrameStats().culledCommands, 1u);
}

TEST_F(RendererBatchingTest, PerspectivePassesCullBehindTheEyeAndNeverReorderAcrossIt) {
    // Eye at z = 40 looking down -z: the 0..64 square at z = 0 is all in view.
    const glm::mat4 view = glm::lookAt(glm::vec3(32, 32, 40), glm::vec3(32, 32, 0), glm::vec3(0, 1, 0));
    const glm::mat4 viewProjection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f) * view;
    QuadCommand behindTheEye = rect(tex(0), 20, 20, 40, 40, 9);
    for (Vertex& v : behindTheEye.vertices) v.z = 50.0f;
    // Upright in the x-z plane, from in front of the eye to behind it: the part in view
    // may cover any of the screen.
    QuadCommand throughTheEye = rect(tex(1), 30, 0, 34, 0, 2);
    const float corners[4][2] = {{30, 50}, {30, -20}, {34, 50}, {34, -20}};  // x, z of tl, bl, tr, br
    for (int i = 0; i < 4; ++i) {
        throughTheEye.vertices[i].x = corners[i][0];
        throughTheEye.vertices[i].y = 32.0f;
        throughTheEye.vertices[i].z = corners[i][1];
    }
    const std::vector<QuadCommand> quads = {
        rect(tex(0), 0, 0, 4, 4, 1),
        behindTheEye,
        throughTheEye,
        rect(tex(0), 60, 60, 64, 64, 3),  // apart from quad 1, yet it may not move back past quad 2
    };
    draw(quads, viewProjection);
    EXPECT_EQ(rr.renderer->getLastFrameStats().culledCommands, 1u);
    EXPECT_EQ(tagsPerDraw(), (std::vector<std::vector<int>>{{1}, {2}, {3}}));
}

// `q` textured across its whole texture: u 0..1 left to right, v 0..1 top to bottom.
QuadCommand wholeTexture(QuadCommand q) {
    const float u[4] = {0, 0, 1, 1};
    const float v[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        q.vertices[i].u = u[i];
        q.vertices[i].v = v[i];
    }
    return q;
}

// `q` telling the renderer that it paints [x0, x1] × [y0, y1] opaque.
QuadCommand hiding(QuadCommand q, float x0, float y0, float x1, float y1) {
    q.hidesMinX = x0;
    q.hidesMinY = y0;
    q.hidesMaxX = x1;
    q.hidesMaxY = y1;
    return q;
}

// Left, right, top and bottom of each drawn quad with its texture coordinates there.
struct DrawnQuad {
    float left, right, bottom, top, uLeft, uRight, vTop, vBottom;
    bool operator==(const DrawnQuad&) const = default;
};

std::vector<DrawnQuad> quadsOf(const enginetest::RecordedDraw& d) {
    std::vector<DrawnQuad> out;
    for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4) {
        const Vertex* v = d.vertices.data() + i;
        out.push_back({v[0].x, v[2].x, v[1].y, v[0].y, v[0].u, v[2].u, v[0].v, v[1].v});
    }
    return out;
}

TEST_F(RendererBatchingTest, WhatAnOpaqueQuadCoversOfEarlierQuadsIsLeftOutOrCutAway) {
    const QuadCommand under = wholeTexture(rect(tex(0), 0, 0, 20, 10, 1));
    struct Case {
        std::string name;
        QuadCommand over;
        std::vector<DrawnQuad> shown;  // of `under`, drawn first
    };
    const std::vector<Case> cases = {
        {"covered whole", hiding(rect(tex(1), -2, -2, 22, 12, 2), -1, -1, 21, 11), {}},
        {"covered at its left end", rect(nullptr, -5, -1, 5, 11, 2), {{5, 20, 0, 10, 0.25f, 1, 0, 1}}},
        {"covered at its right end", rect(nullptr, 15, -1, 25, 11, 2), {{0, 15, 0, 10, 0, 0.75f, 0, 1}}},
        {"covered across its middle", rect(nullptr, 6, -1, 14, 11, 2),
         {{0, 6, 0, 10, 0, 0.3f, 0, 1}, {14, 20, 0, 10, 0.7f, 1, 0, 1}}},
        {"covered by a strip too thin to be worth two pieces", rect(nullptr, 8, -1, 12, 11, 2),
         {{0, 20, 0, 10, 0, 1, 0, 1}}},
        {"covered at its top", hiding(rect(tex(1), -1, 6, 21, 12, 2), -1, 6, 21, 12), {{0, 20, 0, 6, 0, 1, 0.4f, 1}}},
        {"covered in a corner", rect(nullptr, -1, -1, 10, 7, 2),
         {{10, 20, 0, 10, 0.5f, 1, 0, 1}, {0, 10, 7, 10, 0, 0.5f, 0, 0.3f}}},
        {"covered inside", rect(nullptr, 4, 2, 16, 8, 2),
         {{0, 4, 0, 10, 0, 0.2f, 0, 1},
          {16, 20, 0, 10, 0.8f, 1, 0, 1},
          {4, 16, 0, 2, 0.2f, 0.8f, 0.8f, 1},
          {4, 16, 8, 10, 0.2f, 0.8f, 0, 0.2f}}},
        {"covered in too small a part to be worth the pieces", rect(nullptr, 8, 4, 10, 6, 2),
         {{0, 20, 0, 10, 0, 1, 0, 1}}},
        {"under a translucent colour", rect(nullptr, -1, -1, 21, 11, 2, 200), {{0, 20, 0, 10, 0, 1, 0, 1}}},
        {"under a textured quad that says nothing", rect(tex(1), -1, -1, 21, 11, 2), {{0, 20, 0, 10, 0, 1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rr.backend->draws.clear();
        draw({under, c.over});
        std::vector<DrawnQuad> shown;
        for (const auto& d : rr.backend->draws) {
            if (d.texture == tex(0)) shown = quadsOf(d);
        }
        ASSERT_EQ(shown.size(), c.shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_FLOAT_EQ(shown[i].left, c.shown[i].left);
            EXPECT_FLOAT_EQ(shown[i].right, c.shown[i].right);
            EXPECT_FLOAT_EQ(shown[i].bottom, c.shown[i].bottom);
            EXPECT_FLOAT_EQ(shown[i].top, c.shown[i].top);
            EXPECT_FLOAT_EQ(shown[i].uLeft, c.shown[i].uLeft);
            EXPECT_FLOAT_EQ(shown[i].uRight, c.shown[i].uRight);
            EXPECT_FLOAT_EQ(shown[i].vTop, c.shown[i].vTop);
            EXPECT_FLOAT_EQ(shown[i].vBottom, c.shown[i].vBottom);
        }
        EXPECT_EQ(rr.renderer->getLastFrameStats().hiddenQuads, c.shown.empty() ? 1u : 0u);
    }
}

// Hiding follows the order quads are drawn in, not the order they came: a quad that
// joined an earlier batch is hidden by what is drawn after that batch, and an opaque quad
// drawn first hides nothing; through a turned camera nothing is hidden.
TEST_F(RendererBatchingTest, OnlyWhatIsDrawnLaterHidesAndOnlyInAnUnturnedPass) {
    const QuadCommand first = rect(tex(0), 0, 0, 10, 10, 1);
    const QuadCommand cover = rect(nullptr, -1, -1, 11, 11, 2);
    const QuadCommand apart = rect(tex(0), 30, 30, 40, 40, 3);  // joins the first batch, drawn before `cover`
    const QuadCommand underApart = hiding(rect(tex(1), 29, 29, 41, 41, 4), 29, 29, 41, 41);

    draw({cover, first});
    EXPECT_EQ(tagsPerDraw(), (std::vector<std::vector<int>>{{2}, {1}}));

    rr.backend->draws.clear();
    draw({first, cover, apart, underApart});
    EXPECT_EQ(tagsPerDraw(), (std::vector<std::vector<int>>{{2}, {4}}));
    EXPECT_EQ(rr.renderer->getLastFrameStats().hiddenQuads, 2u);

    const glm::vec3 centre(kView / 2.0f, kView / 2.0f, 0.0f);
    const glm::mat4 turn = glm::translate(
        glm::rotate(glm::translate(glm::mat4(1.0f), centre), glm::radians(20.0f), glm::vec3(0, 0, 1)), -centre);
    rr.backend->draws.clear();
    draw({first, cover}, viewOf64() * turn);
    EXPECT_EQ(tagsPerDraw(), (std::vector<std::vector<int>>{{1}, {2}}));
}

TEST_F(RendererBatchingTest, ARandomPileWithOpaqueQuadsDrawsAsInOrderAndLeavesOutWhatTheyHide) {
    std::mt19937 random(20270101);
    std::uniform_int_distribution<int> position(-4, kView);
    std::uniform_int_distribution<int> extent(1, 24);
    std::uniform_int_distribution<int> which(0, 3);  // 3: plain colour
    std::uniform_int_distribution<int> alpha(0, 2);  // 0: translucent
    std::vector<QuadCommand> quads;
    double area = 0.0;  // of the quads as given, in world units
    for (int i = 0; i < 300; ++i) {
        const int w = which(random);
        Texture2D* t = w == 3 ? nullptr : tex(w);
        const float x = float(position(random));
        const float y = float(position(random));
        const float x1 = x + float(extent(random));
        const float y1 = y + float(extent(random));
        const bool opaque = alpha(random) != 0;
        QuadCommand q = wholeTexture(rect(t, x, y, x1, y1, uint8_t(i), opaque ? 255 : 120));
        // Opaque textured quads say they hide their middle, as a sprite of an opaque frame would.
        if (t != nullptr && opaque) q = hiding(q, x + (x1 - x) * 0.25f, y + (y1 - y) * 0.25f, x1, y1);
        quads.push_back(q);
        area += double(x1 - x) * double(y1 - y);
    }
    draw(quads);
    EXPECT_EQ(batched(), inOrder(quads));
    EXPECT_GT(rr.renderer->getLastFrameStats().hiddenQuads, 30u);
    double drawnArea = 0.0;
    for (const auto& d : rr.backend->draws) {
        for (const DrawnQuad& q : quadsOf(d)) drawnArea += double(q.right - q.left) * double(q.top - q.bottom);
    }
    EXPECT_LT(drawnArea, area * 0.8) << "a fifth or more of the pile lies under opaque quads drawn later";
}

}  // namespace
