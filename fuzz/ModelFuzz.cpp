// Fuzz target: arbitrary bytes as a GLB model file. Loading never crashes, and a model it
// accepts keeps its promises: parents before children, joints and indices in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/ModelData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setStderrLogging(false);  // every rejected file logs a line
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto model = engine::ModelData::loadFromMemory(data, size, "fuzz.glb");
    if (!model) return 0;
    const auto& nodes = model->getNodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].parent >= int(i)) std::abort();
    }
    for (const engine::ModelSkin& skin : model->getSkins()) {
        if (skin.joints.empty() || skin.joints.size() > engine::kMaxMeshJoints) std::abort();
        for (int joint : skin.joints) {
            if (joint < 0 || std::size_t(joint) >= nodes.size()) std::abort();
        }
    }
    const auto& vertices = model->getVertices();
    for (const engine::ModelPart& part : model->getParts()) {
        const std::size_t joints = model->getSkins()[std::size_t(part.skin)].joints.size();
        for (uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            const uint32_t index = model->getIndices()[i];
            if (index >= vertices.size()) std::abort();
            for (int k = 0; k < 4; ++k) {
                if (vertices[index].weights[k] > 0.0f && vertices[index].joints[k] >= joints) std::abort();
            }
        }
    }
    return 0;
}
