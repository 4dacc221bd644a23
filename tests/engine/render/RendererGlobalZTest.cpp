// Global z in the renderer: while some node has one, a pass's commands of every kind are
// drawn lowest global z first, within that pass only.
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

// Translucent, so that no quad hides another drawn before it at the same place.
QuadCommand quad(uint8_t tag, float x = 0.0f) {
    QuadCommand q;
    const float corners[4][2] = {{x, 1}, {x, 0}, {x + 1, 1}, {x + 1, 0}};
    for (int i = 0; i < 4; ++i) {
        q.vertices[i].x = corners[i][0];
        q.vertices[i].y = corners[i][1];
        q.vertices[i].r = tag;
        q.vertices[i].a = 200;
    }
    return q;
}

class RendererGlobalZ : public testing::Test {
protected:
    // Some node has a global z, as the scene would report.
    void SetUp() override { Renderer::countGlobalZNode(1); }
    // The count is static to Renderer and outlives this fixture's renderer, so each test has to
    // take back the one it added, or tests run later in the process would still see it.
    void TearDown() override {
        Renderer::countGlobalZNode(-1);
        AutoreleasePool::getInstance().drain();
    }

    // Opens no frame itself: the caller brackets it with beginFrame and endFrame, so that one
    // frame can hold several passes.
    void pass(const std::function<void(Renderer&)>& body) {
        Renderer& r = *rr.renderer;
        r.beginPass(glm::ortho(0.0f, 64.0f, 0.0f, 64.0f, -1.0f, 1.0f), 1);
        body(r);
        r.endPass();
    }

    // Tags of the quads drawn and the custom markers, in the order they reached the backend.
    std::vector<std::string> drawn() const {
        std::vector<std::string> out;
        std::size_t draw = 0;
        for (const std::string& event : rr.backend->events) {
            if (event != "draw") {
                out.push_back(event);
                continue;
            }
            // The backend pushes one "draw" event for each recorded draw, so the two lists advance
            // in step. A custom marker must therefore never be named "draw".
            const enginetest::RecordedDraw& d = rr.backend->draws[draw++];
            for (std::size_t i = 0; i < d.vertices.size(); i += 4) out.push_back(std::to_string(d.vertices[i].r));
        }
        return out;
    }

    RecordingRenderer rr;
};

// Equal global z keeps the order of adding: 2 and 4 at -1000, then 1, custom and 5 at 0, then 3 at
// 5.
TEST_F(RendererGlobalZ, EveryKindOfCommandTakesItsPlaceByGlobalZ) {
    rr.renderer->beginFrame(64, 64, Color4F{});
    pass([&](Renderer& r) {
        r.addQuad(quad(1));
        r.addCustom([&](Renderer&) { rr.backend->events.push_back("custom"); });
        r.setGlobalZ(-1000.0f);
        r.addQuad(quad(2));
        r.setGlobalZ(5.0f);
        r.addQuad(quad(3));
        r.setGlobalZ(-1000.0f);
        r.addQuad(quad(4));
        r.setGlobalZ(0.0f);
        r.addQuad(quad(5));
    });
    rr.renderer->endFrame();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"2", "4", "1", "custom", "5", "3"}));
}

// Sorting the whole frame at once would give 3, 1, 2 instead.
TEST_F(RendererGlobalZ, OrderingStaysWithinAPass) {
    rr.renderer->beginFrame(64, 64, Color4F{});
    pass([](Renderer& r) { r.addQuad(quad(1)); });
    pass([](Renderer& r) {
        r.addQuad(quad(2));
        r.setGlobalZ(-1.0f);
        r.addQuad(quad(3));
        r.setGlobalZ(0.0f);
    });
    rr.renderer->endFrame();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"1", "3", "2"}));
}

TEST_F(RendererGlobalZ, WorkOfACustomCommandDrawsInItsPlace) {
    rr.renderer->beginFrame(64, 64, Color4F{});
    pass([&](Renderer& r) {
        r.addQuad(quad(1));
        r.setGlobalZ(-1.0f);
        // Sorts ahead of quad 1 with its -1, and the quad it adds and flushes while running goes
        // out there too.
        r.addCustom([](Renderer& inner) {
            inner.addQuad(quad(2));
            inner.flush();
        });
        r.setGlobalZ(0.0f);
    });
    rr.renderer->endFrame();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"2", "1"}));
}

}  // namespace
