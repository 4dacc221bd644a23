#include "support/NullFrames.h"

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/null/NullBackend.h"
#include "engine/scene/Node.h"

namespace bench {

// The depth range holds 3D models drawn in the 2D queue as well as flat nodes.
NullFrames::NullFrames()
    : renderer(std::make_unique<engine::NullBackend>()),
      projection(glm::ortho(0.0f, kWidth, 0.0f, kHeight, -4096.0f, 4096.0f)) {}

void NullFrames::draw(engine::Node& root) {
    begin();
    root.visit(renderer, glm::mat4(1.0f), 0);
    end();
}

void NullFrames::begin() {
    renderer.beginFrame(int(kWidth), int(kHeight), {0, 0, 0, 1});
    renderer.beginPass(projection, 1);
}

void NullFrames::end() {
    renderer.endPass();
    renderer.endFrame();
}

}  // namespace bench
