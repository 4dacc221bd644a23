// The frame's clear: it waits for the first draw, and an opaque plain-colour quad over
// the whole frame that comes first becomes the clear colour instead of a layer.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RecordingBackend.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Checks when the colour clear reaches the backend and which colour it carries. Each test keeps a
// reference to its backend before moving ownership into the Renderer, so the recorded lists can be
// read only while that renderer lives. The backend logs colour clears into the inherited events
// list as well as its own list of colours, so a test can check both their order and their values.
class ClearingBackend : public enginetest::RecordingBackend {
public:
    void clear(Color4F color, bool clearColor, bool clearDepthStencil) override {
        RecordingBackend::clear(color, clearColor, clearDepthStencil);
        // Clears of depth and stencil alone are not logged, so the counts in the tests are of
        // colour clears.
        if (clearColor) {
            colours.push_back(color);
            events.push_back("clear");
        }
    }
    std::vector<Color4F> colours;
};

// A plain quad over x0..x1 × y0..y1 of one colour.
QuadCommand colourQuad(float x0, float y0, float x1, float y1, Color4B c) {
    QuadCommand q;
    // Left edge first, top before bottom: 0..100 both ways gives (0,100), (0,0), (100,100),
    // (100,0).
    const float corners[4][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        q.vertices[i].x = corners[i][0];
        q.vertices[i].y = corners[i][1];
        q.vertices[i].r = c.r;
        q.vertices[i].g = c.g;
        q.vertices[i].b = c.b;
        q.vertices[i].a = c.a;
    }
    return q;
}

struct Case {
    const char* what;
    QuadCommand first;
    bool drawnFirst;  // something else reaches the frame before the quad
    Rect viewport;    // empty: the whole frame
    bool becomesClear;
};

TEST(RendererClear, AnOpaqueFullFrameColourQuadThatComesFirstBecomesTheClearColour) {
    const Color4B sky(150, 208, 242, 255);
    // The short quad starts at x = 1, leaving the column 0..1 uncovered.
    const std::vector<Case> cases = {
        {"covers the frame", colourQuad(0, 0, 100, 100, sky), false, {}, true},
        {"reaches past it", colourQuad(-50, -50, 280, 180, sky), false, {}, true},
        {"one pixel short", colourQuad(1, 0, 100, 100, sky), false, {}, false},
        {"translucent", colourQuad(0, 0, 100, 100, Color4B(75, 104, 121, 128)), false, {}, false},
        {"after another draw", colourQuad(0, 0, 100, 100, sky), true, {}, false},
        {"with a border round the viewport", colourQuad(0, 0, 100, 100, sky), false, Rect(10, 0, 80, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto owned = std::make_unique<ClearingBackend>();
        ClearingBackend& backend = *owned;
        Renderer renderer(std::move(owned));
        // An empty rect has zero width and turns into the full 100 × 100. The border case keeps x
        // from 10 to 90, narrower than the frame.
        const Rect viewport = c.viewport.size.width > 0 ? c.viewport : Rect(0, 0, 100, 100);
        renderer.beginFrame(100, 100, Color4F{0, 0, 0, 1}, viewport);
        renderer.beginPass(glm::ortho(0.0f, 100.0f, 0.0f, 100.0f, -1.0f, 1.0f), 1);
        if (c.drawnFirst) {
            renderer.addQuad(colourQuad(10, 10, 20, 20, Color4B(255, 0, 0, 255)));
            // Sends the red quad on before the candidate is added, so the candidate is no longer
            // first.
            renderer.flush();
        }
        renderer.addQuad(c.first);
        renderer.endPass();
        renderer.endFrame();
        // Fatal on mismatch, because colours[0] is read below.
        ASSERT_EQ(backend.colours.size(), 1u);
        EXPECT_EQ(backend.events.front(), "clear");  // before any draw
        if (c.becomesClear) {
            EXPECT_TRUE(backend.draws.empty());
            EXPECT_FLOAT_EQ(backend.colours[0].g, 208.0f / 255.0f);
            EXPECT_FLOAT_EQ(backend.colours[0].a, 1.0f);
        } else {
            // Green tells the colours apart: 0 in the frame's black, 208 in the sky.
            EXPECT_FLOAT_EQ(backend.colours[0].g, 0.0f);
            EXPECT_FALSE(backend.draws.empty());
        }
    }
}

TEST(RendererClear, AFrameWithNothingDrawnIsStillCleared) {
    auto owned = std::make_unique<ClearingBackend>();
    ClearingBackend& backend = *owned;
    Renderer renderer(std::move(owned));
    // No pass is opened, so no draw can prompt the clear.
    renderer.beginFrame(100, 100, Color4F{0, 0, 0, 1});
    renderer.endFrame();
    EXPECT_EQ(backend.events, std::vector<std::string>{"clear"});
}

TEST(RendererClear, TheFrameIsClearedBeforeARenderTargetIsBound) {
    auto owned = std::make_unique<ClearingBackend>();
    ClearingBackend& backend = *owned;
    Renderer renderer(std::move(owned));
    renderer.beginFrame(100, 100, Color4F{0, 0, 0, 1});
    renderer.bindTarget(7);
    // Checked before endFrame, so a clear made only there would fail.
    EXPECT_EQ(backend.events, std::vector<std::string>{"clear"});
    EXPECT_EQ(backend.getCurrentTarget(), 7u);
    renderer.bindTarget(0);
    renderer.endFrame();
    // Still one: neither returning to target 0 nor ending the frame clears colour again.
    EXPECT_EQ(backend.colours.size(), 1u);
}

}  // namespace
