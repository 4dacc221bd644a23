// AttachNode: the node of a model's joint, made by Sprite3D::getAttachNode. It is a child
// of the model whose transform is the joint's pose in the model's space, set by the model
// whenever its pose changes, so its children (a head on the neck joint) move with the
// joint. Its own position, rotation and scale are not used.
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/scene/Node.h"

namespace engine {

class AttachNode : public Node {
public:
    static AttachNode* create(int jointNode);  // autoreleased

    // Index of the joint's node in the model.
    int getJointNode() const { return jointNode; }
    // Sets the transform to the joint's pose (model space ← joint space).
    void followJoint(const glm::mat4& jointToModel);

    std::string_view getTypeName() const override { return "AttachNode"; }

private:
    friend class Factory;
    explicit AttachNode(int node) : jointNode(node) {}
    int jointNode;
};

}  // namespace engine
