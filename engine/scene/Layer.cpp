/*
 * Gives a node the window's size and a centred pivot when it is created; nothing is set if
 * Node::init fails.
 */
#include "engine/scene/Layer.h"

#include "engine/app/Director.h"
#include "engine/core/Factory.h"

namespace engine {

Layer* Layer::create() {
    return Factory::make<Layer>([](Layer& layer) { return layer.init(); });
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance().getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace engine
