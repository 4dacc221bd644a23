// Shared pieces of the scene tests: a fixture that leaves the engine's singletons clean,
// small solid textures, and drawing one tree through a recording renderer.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "engine/actions/ActionManager.h"
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/ContentScale.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "engine/render/RecordingBackend.h"

namespace enginetest {

class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        baselineNodes = engine::Node::liveNodeCount();
    }
    void TearDown() override {
        engine::Director::getInstance().reset();
        engine::AutoreleasePool::getInstance().drain();
    }
    int64_t baselineNodes = 0;
};

// A texture of `w` × `h` opaque white pixels (autoreleased).
inline engine::Texture2D* makeTexture(int w, int h, const char* path = "test.png") {
    engine::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<std::size_t>(w) * h * 4, 255);
    return engine::Texture2D::createWithImage(std::move(image), path);
}

// Visits `root` in one frame with one pass of `cameraFlag` whose view spans -4096..4096
// world units on both axes, so that no test tree is culled.
inline void drawTree(RecordingRenderer& rr, engine::Node* root, uint16_t cameraFlag = 1) {
    rr.renderer->beginFrame(64, 64, engine::Color4F{});
    rr.renderer->beginPass(glm::ortho(-4096.0f, 4096.0f, -4096.0f, 4096.0f, -4096.0f, 4096.0f), cameraFlag);
    root->visit(*rr.renderer, glm::mat4(1.0f), 0);
    rr.renderer->endPass();
    rr.renderer->endFrame();
}

// The red channel of the top-left vertex of every quad drawn, in order: tests tag quads
// by colour to see the drawing order.
inline std::vector<int> drawnQuadTags(const RecordingBackend& backend) {
    std::vector<int> tags;
    for (const RecordedDraw& d : backend.draws) {
        for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4) tags.push_back(d.vertices[i].r);
    }
    return tags;
}

}  // namespace enginetest
