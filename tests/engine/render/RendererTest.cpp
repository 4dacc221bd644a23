// The renderer's queue: batching of consecutive commands with the same state, lines,
// custom commands in order, frame calls to the backend, statistics, and the release of
// textures' GPU copies.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/render/RecordingBackend.h"
#include "engine/render/Renderer.h"

using namespace engine;
using enginetest::RecordingRenderer;

namespace {

// Runs a renderer against a recording backend and checks what reached it: the draws with their
// vertices, indices and state, the order of events, and the counters. Tests build QuadCommands by
// hand, and frame() wraps them in beginFrame, beginPass, endPass and endFrame, so the assertions
// read the record once the frame has ended. Tests that need several passes with their own
// matrices, or two renderers one after the other, make those calls themselves. Textures are
// reference counted and may also be held by the autorelease pool, which is why tests about their
// destruction drain it before dropping their own reference.
Ref<Texture2D> texture(int size = 4) {
    Image image;
    image.width = size;
    image.height = size;
    image.pixels.assign(static_cast<std::size_t>(size) * size * 4, 255);
    return Ref<Texture2D>(Texture2D::createWithImage(std::move(image), "t.png"));
}

// Translucent, so that no quad hides another drawn before it at the same place.
QuadCommand quad(Texture2D* tex, float x = 0.0f) {
    QuadCommand q;
    q.texture = tex;
    // Corners go top left, bottom left, top right, bottom right, the order that the expected
    // indices 0, 1, 2, 2, 1, 3 rely on. For x = 5 they are (5,1), (5,0), (6,1) and (6,0).
    const float corners[4][2] = {{x, 1}, {x, 0}, {x + 1, 1}, {x + 1, 0}};
    for (int i = 0; i < 4; ++i) {
        q.vertices[i].x = corners[i][0];
        q.vertices[i].y = corners[i][1];
        q.vertices[i].a = 200;
    }
    return q;
}

class RendererTest : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so a texture whose last reference is the
    // pool's goes while rr still exists, and nothing pending is carried into the next test.
    void TearDown() override { AutoreleasePool::getInstance().drain(); }

    // One frame of one pass whose view covers 0..1024 × 0..1024 world units.
    void frame(const std::function<void(Renderer&)>& body) {
        Renderer& r = *rr.renderer;
        r.beginFrame(100, 100, Color4F{});
        r.beginPass(glm::ortho(0.0f, 1024.0f, 0.0f, 1024.0f, -1.0f, 1.0f), 1);
        body(r);
        r.endPass();
        r.endFrame();
    }

    RecordingRenderer rr;
};

TEST_F(RendererTest, ThousandQuadsOfOneTextureAreOneDrawCall) {
    Ref<Texture2D> tex = texture();
    frame([&](Renderer& r) {
        for (int i = 0; i < 1000; ++i) r.addQuad(quad(tex.get(), static_cast<float>(i)));
    });
    // Four vertices and six indices a quad give 4000 and 6000, well under the 65536 vertices at
    // which a batch is full, so nothing but a change of state could split this one.
    EXPECT_EQ(rr.renderer->getLastFrameStats().drawCalls, 1u);
    EXPECT_EQ(rr.renderer->getLastFrameStats().vertices, 4000u);
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    const enginetest::RecordedDraw& d = rr.backend->draws[0];
    EXPECT_EQ(d.indices.size(), 6000u);
    // The last quad's triangles point at its own four vertices.
    EXPECT_EQ(std::vector<uint16_t>(d.indices.end() - 6, d.indices.end()),
              (std::vector<uint16_t>{3996, 3997, 3998, 3998, 3997, 3999}));
    // Vertex 3996 = 999 × 4 is the first corner of the last quad, which was placed at x = 999;
    // this shows that the quads were appended in the order they were added.
    EXPECT_FLOAT_EQ(d.vertices[3996].x, 999.0f);
}

TEST_F(RendererTest, AlternatingTexturesBreakTheBatchEveryTime) {
    Ref<Texture2D> a = texture();
    Ref<Texture2D> b = texture();
    frame([&](Renderer& r) {
        // All the quads lie at x = 0 on top of one another and are translucent, so drawing those
        // of one texture together would change the blended picture. Each switch therefore has to
        // start a new draw.
        for (int i = 0; i < 1000; ++i) r.addQuad(quad(i % 2 == 0 ? a.get() : b.get()));
    });
    EXPECT_EQ(rr.renderer->getLastFrameStats().drawCalls, 1000u);
    EXPECT_EQ(rr.backend->draws[0].texture, a.get());
    EXPECT_EQ(rr.backend->draws[1].texture, b.get());
}

TEST_F(RendererTest, EveryPieceOfStateSeparatesBatches) {
    Ref<Texture2D> tex = texture();
    const std::vector<UniformValue> uniformsA{{"u_tint", 1, {0.25f}}}, uniformsB{{"u_tint", 1, {0.5f}}};
    QuadCommand base = quad(tex.get());
    QuadCommand otherProgram = base;
    otherProgram.program = 5;
    // Copied from otherProgram rather than base, so that next to it in the queue the uniforms are
    // the one difference.
    QuadCommand withUniforms = otherProgram;
    withUniforms.uniforms = &uniformsA;
    QuadCommand otherUniforms = otherProgram;
    otherUniforms.uniforms = &uniformsB;
    QuadCommand additive = base;
    additive.blend = BlendFunc::additive();
    QuadCommand untextured = base;
    untextured.texture = nullptr;

    frame([&](Renderer& r) {
        for (const QuadCommand* q : {&base, &base, &otherProgram, &withUniforms, &withUniforms, &otherUniforms,
                                     &additive, &untextured, &untextured, &base}) {
            r.addQuad(*q);
        }
    });
    std::vector<std::size_t> quadsPerDraw;
    for (const auto& d : rr.backend->draws) quadsPerDraw.push_back(d.vertices.size() / 4);
    // The ten commands fall into runs: base twice, otherProgram, withUniforms twice,
    // otherUniforms, additive, untextured twice, base. The last base equals the first two, yet it
    // draws alone because other commands stand between them.
    EXPECT_EQ(quadsPerDraw, (std::vector<std::size_t>{2, 1, 2, 1, 1, 2, 1}));
}

TEST_F(RendererTest, UniformListsOfEqualValueBatchWhereverTheyLive) {
    Ref<Texture2D> tex = texture();
    // Each sprite has a list of its own; equal names and values are the same state.
    std::vector<std::vector<UniformValue>> lists(6, std::vector<UniformValue>{{"u_tint", 2, {0.5f, 1.0f}}});
    lists[3][0].values[1] = 0.75f;  // one differs by value
    lists[4][0].name = "u_shade";   // one by name
    frame([&](Renderer& r) {
        for (std::size_t i = 0; i < lists.size(); ++i) {
            QuadCommand q = quad(tex.get());
            q.program = 5;
            // The command holds a pointer to the list, and the recorded draw keeps it too, so
            // lists is declared outside the frame and is not resized while the pointers are in
            // use.
            q.uniforms = &lists[i];
            r.addQuad(q);
        }
    });
    std::vector<std::size_t> quadsPerDraw;
    for (const auto& d : rr.backend->draws) quadsPerDraw.push_back(d.vertices.size() / 4);
    // Lists 0 to 2 are equal and merge. List 3 differs by value and list 4 by name, so each draws
    // alone; list 5 equals the first three again but comes after the break, which makes a fourth
    // draw.
    EXPECT_EQ(quadsPerDraw, (std::vector<std::size_t>{3, 1, 1, 1}));
    ASSERT_EQ(rr.backend->draws.size(), 4u);
    EXPECT_EQ(rr.backend->draws[0].uniforms, &lists[0]) << "the batch draws with its first command's list";
}

TEST_F(RendererTest, DepthIsClearedOnlyForPassesThatAskForIt) {
    auto* backend = rr.backend;
    frame([&](Renderer& r) { r.addQuad(quad(texture().get())); });
    EXPECT_EQ(backend->getDepthClearCount(), 0u) << "a 2D frame clears colour alone";
    EXPECT_EQ(rr.renderer->getLastFrameStats().depthClears, 0u);

    frame([&](Renderer& r) {
        r.addCustom([](Renderer& inner) {
            inner.needDepth();
            inner.needDepth();  // once per pass
        });
        // A second pass in the same frame, after the one frame() began. Its needDepth() has to
        // clear again, since the clear of the first pass does not count for this one.
        r.beginPass(glm::mat4(1.0f), 2);
        r.addCustom([](Renderer& inner) { inner.needDepth(); });
    });
    // The backend's count runs over both frames and the statistics cover the last one. They agree
    // here because the first frame added none: two calls in one pass give one clear, and the
    // second pass gives another.
    EXPECT_EQ(backend->getDepthClearCount(), 2u) << "one clear for each pass that draws with depth";
    EXPECT_EQ(rr.renderer->getLastFrameStats().depthClears, 2u);
}

TEST_F(RendererTest, TrianglesMergeWithQuadsOfTheSameState) {
    Ref<Texture2D> tex = texture();
    Vertex tri[3];
    // The corners are (2,2), (3,2) and (2,3), a triangle clear of the quad, which covers 0..1 both
    // ways.
    tri[0].x = tri[0].y = tri[1].y = tri[2].x = 2.0f;
    tri[1].x = tri[2].y = 3.0f;
    const uint16_t indices[3] = {0, 1, 2};
    frame([&](Renderer& r) {
        r.addQuad(quad(tex.get()));
        r.addTriangles(tex.get(), 0, BlendFunc::premultiplied(), tri, 3, indices, 3);
        r.addTriangles(nullptr, 0, BlendFunc::premultiplied(), tri, 3, indices, 3);
    });
    ASSERT_EQ(rr.backend->draws.size(), 2u);
    // The quad's 4 vertices plus the triangle's 3. The triangle's indices 0, 1, 2 follow the
    // quad's six and become 4, 5, 6. The untextured triangle differs in texture alone and so makes
    // the second draw.
    EXPECT_EQ(rr.backend->draws[0].vertices.size(), 7u);
    EXPECT_EQ(std::vector<uint16_t>(rr.backend->draws[0].indices.begin() + 6, rr.backend->draws[0].indices.end()),
              (std::vector<uint16_t>{4, 5, 6}))
        << "indices are moved past the vertices already in the batch";
}

TEST_F(RendererTest, LinesBatchApartFromTrianglesAndByWidth) {
    Ref<Texture2D> tex = texture();
    Vertex line[2];
    frame([&](Renderer& r) {
        r.addLines(line, 2, 1.0f);
        r.addLines(line, 2, 1.0f);
        // Untextured, so that the kind of primitive is what parts it from the lines around it.
        r.addQuad(quad(nullptr));
        r.addLines(line, 2, 3.0f);
        r.addLines(line, 2, 1.0f);
    });
    ASSERT_EQ(rr.backend->draws.size(), 4u);
    EXPECT_EQ(rr.backend->draws[0].primitive, DrawBatch::Primitive::Lines);
    // Two calls of two vertices each share the first draw; the second call's indices 0, 1 are
    // moved to 2, 3.
    EXPECT_EQ(rr.backend->draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(rr.backend->draws[1].primitive, DrawBatch::Primitive::Triangles);
    EXPECT_FLOAT_EQ(rr.backend->draws[2].lineWidth, 3.0f);
    EXPECT_FLOAT_EQ(rr.backend->draws[3].lineWidth, 1.0f);
}

TEST_F(RendererTest, CustomCommandRunsAfterWhatWasQueuedBeforeIt) {
    Ref<Texture2D> tex = texture();
    frame([&](Renderer& r) {
        r.addQuad(quad(tex.get()));
        r.addQuad(quad(tex.get()));
        r.addCustom([&](Renderer&) { rr.backend->events.push_back("custom"); });
        r.addQuad(quad(tex.get()));
    });
    // The queued quads must be drawn before the callback runs, and the third quad may not join
    // them although its state is the same, or it would land beneath what the callback draws.
    EXPECT_EQ(rr.backend->events, (std::vector<std::string>{"draw", "custom", "draw"}));
    EXPECT_EQ(rr.backend->draws[0].vertices.size(), 8u);
}

TEST_F(RendererTest, EachPassDrawsWithItsViewProjection) {
    Ref<Texture2D> tex = texture();
    const glm::mat4 first(2.0f);
    const glm::mat4 second(3.0f);
    Renderer& r = *rr.renderer;
    r.beginFrame(10, 10, Color4F{});
    r.beginPass(first, 1);
    r.addQuad(quad(tex.get()));
    r.endPass();
    r.beginPass(second, 8);
    EXPECT_EQ(r.getCurrentCameraFlag(), 8);
    // Same texture and state as the quad of the first pass, but the matrix belongs to the draw as
    // a whole, so merging the two would put one of them under the wrong view.
    r.addQuad(quad(tex.get()));
    r.endPass();
    r.endFrame();
    ASSERT_EQ(rr.backend->draws.size(), 2u);
    EXPECT_EQ(rr.backend->draws[0].viewProjection, first);
    EXPECT_EQ(rr.backend->draws[1].viewProjection, second);
}

TEST_F(RendererTest, FrameCallsReachTheBackendAndStatsCoverOneFrame) {
    Ref<Texture2D> tex = texture();
    frame([&](Renderer& r) { r.addQuad(quad(tex.get())); });
    frame([&](Renderer& r) {
        r.addQuad(quad(tex.get()));
        r.addQuad(quad(nullptr));
    });
    EXPECT_EQ(rr.backend->getFrameCount(), 2u);
    EXPECT_EQ(rr.backend->getClearCount(), 2u);
    EXPECT_EQ(rr.backend->getFrameWidth(), 100);
    EXPECT_EQ(rr.backend->getCurrentTarget(), 0u);
    EXPECT_FALSE(rr.backend->isInFrame());
    EXPECT_EQ(rr.renderer->getLastFrameStats().drawCalls, 2u);
    EXPECT_EQ(rr.renderer->getLastFrameStats().vertices, 8u);
    // Draws add up over frames in the backend, 1 + 2 = 3, while the renderer's statistics above
    // hold the second frame's 2 draws and 8 vertices.
    EXPECT_EQ(rr.backend->getDrawCount(), 3u);
}

TEST_F(RendererTest, FullBatchOpensANewOneAtSixteenBitIndices) {
    Ref<Texture2D> tex = texture();
    frame([&](Renderer& r) {
        for (int i = 0; i < 16384 + 1; ++i) r.addQuad(quad(tex.get()));
    });
    ASSERT_EQ(rr.backend->draws.size(), 2u);
    // 16384 quads × 4 = 65536 vertices, whose highest index, 65535, is the largest a uint16_t
    // holds. One more quad would wrap round to 0, so it opens a batch of its own, numbered from 0
    // again.
    EXPECT_EQ(rr.backend->draws[0].vertices.size(), 65536u);
    EXPECT_EQ(rr.backend->draws[1].vertices.size(), 4u);
    EXPECT_EQ(rr.backend->draws[1].indices.front(), 0u);
}

TEST_F(RendererTest, TexturesAreUploadedOnceAndReleasedWhenDestroyed) {
    Ref<Texture2D> tex = texture();
    frame([&](Renderer& r) { r.addQuad(quad(tex.get())); });
    frame([&](Renderer& r) { r.addQuad(quad(tex.get())); });
    EXPECT_EQ(rr.backend->getUploadCount(), 1u);
    EXPECT_NE(tex->getBackendHandle(), 0u);
    EXPECT_EQ(rr.backend->getLiveTextureCount(), 1u);
    // Drained first, so that no reference pending in the pool keeps the texture alive when tex
    // lets go of it.
    AutoreleasePool::getInstance().drain();
    tex = nullptr;
    EXPECT_EQ(rr.backend->getLiveTextureCount(), 0u);
}

TEST(RendererLifetime, TexturesOutlivingTheRendererAreUploadedAgainByTheNext) {
    Ref<Texture2D> tex = texture();
    {
        RecordingRenderer first;
        first.renderer->beginFrame(1, 1, Color4F{});
        first.renderer->addQuad(quad(tex.get()));
        first.renderer->endFrame();
        ASSERT_NE(tex->getBackendHandle(), 0u);
    }
    // A handle means something to the backend that gave it out. Had it stayed set after that
    // renderer was gone, the next one would take the texture for uploaded and draw with a dead
    // handle.
    EXPECT_EQ(tex->getBackendHandle(), 0u);
    RecordingRenderer second;
    second.renderer->beginFrame(1, 1, Color4F{});
    second.renderer->addQuad(quad(tex.get()));
    second.renderer->endFrame();
    EXPECT_EQ(second.backend->getUploadCount(), 1u);
    AutoreleasePool::getInstance().drain();
    tex = nullptr;
    EXPECT_EQ(second.backend->getLiveTextureCount(), 0u);
}

TEST(NullBackendTest, HandsOutHandlesAndReadsNoPixels) {
    NullBackend backend;
    EXPECT_EQ(backend.name(), "null");
    EXPECT_FALSE(backend.drawsPixels());
    std::string error;
    const uint64_t program = backend.createProgram("void main(){}", "void main(){}", &error);
    EXPECT_NE(program, 0u);
    // An empty second source makes creation fail, which shows as handle 0 and a message in error.
    EXPECT_EQ(backend.createProgram("void main(){}", "", &error), 0u);
    EXPECT_FALSE(error.empty());
    Ref<Texture2D> colour(Texture2D::createRenderTarget(8, 8));
    const uint64_t target = backend.createTarget(*colour, true);
    EXPECT_NE(target, 0u);
    EXPECT_NE(colour->getBackendHandle(), 0u);
    EXPECT_EQ(backend.getLiveTargetCount(), 1u);
    backend.releaseTarget(target);
    backend.releaseProgram(program);
    EXPECT_EQ(backend.getLiveTargetCount(), 0u);
    EXPECT_EQ(backend.getLiveProgramCount(), 0u);
    uint8_t pixel[4];
    EXPECT_FALSE(backend.readPixels(0, 0, 1, 1, pixel));
    // Set back to 0, the value for a texture without a GPU copy, before the texture itself is let
    // go.
    colour->setBackendHandle(0);
    AutoreleasePool::getInstance().drain();
}

}  // namespace
