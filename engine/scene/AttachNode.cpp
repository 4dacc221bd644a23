#include "engine/scene/AttachNode.h"

#include <new>

namespace engine {

AttachNode* AttachNode::create(int jointNode) {
    auto* node = new (std::nothrow) AttachNode(jointNode);
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

void AttachNode::followJoint(const glm::mat4& jointToModel) {
    if (!transformDirty && transform == jointToModel) return;
    // The cached transform is the joint's; nothing recomputes it from position or scale
    // unless they are set, and the next pose change overrides that again.
    transform = jointToModel;
    transformDirty = false;
    transformChangedSinceVisit = true;
}

}  // namespace engine
