// Layer: a node that covers the window. Its content size is the window's design size,
// with a centred anchor and placed by its bottom-left corner, so position (0, 0) covers
// the window and scaling or rotating it turns about the window's centre. It draws nothing
// itself and takes no input by itself (listeners are added to it).
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();  // autoreleased
    bool init() override;

    std::string_view getTypeName() const override { return "Layer"; }

protected:
    friend class Factory;
    Layer() = default;
};

}  // namespace engine
