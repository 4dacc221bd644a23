#include "engine/scene/AttachNode.h"

#include "engine/core/Factory.h"

namespace engine {

AttachNode* AttachNode::create(int jointNode) {
    return Factory::make<AttachNode>([](AttachNode& node) { return node.init(); }, jointNode);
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
