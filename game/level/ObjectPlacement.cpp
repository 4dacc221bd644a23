// The placing rules of obstacles and pickups on their block.
#include "game/level/ObjectPlacement.h"

engine::Vec2 obstaclePosition(const GameBlock& block, const GameBlock::BlockObjectData& object) {
    return block.getPosition() + engine::Vec2(object.x * block.getSizeInPixels().width, object.y);
}

engine::Vec2 pickupPosition(const GameBlock& block, const GameBlock::BlockObjectData& object) {
    const float dx = object.x * GameBlock::kTile;
    return block.getPosition() + engine::Vec2(dx, object.y * GameBlock::kTile + dx * block.getSlopeRatio());
}
