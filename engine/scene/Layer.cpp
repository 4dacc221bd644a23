/*
 * Builds a window-sized node in two phases, allocation and then init, so that a failure in either
 * gives the caller null and not a half-built layer.
 */
#include "engine/scene/Layer.h"

#include <new>

#include "engine/app/Director.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance().getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace engine
