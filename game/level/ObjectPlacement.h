// Where the objects of a block record stand on the track: the game layer places every
// obstacle and pickup it creates by these rules, and the level previews draw them by the
// same rules. Positions are in the block's parent space, from the block's position at the
// moment of placing (its top-left corner, already offset by the scrolling). They do not
// create or move any node.
#pragma once

#include "engine/core/Math.h"
#include "game/level/GameBlock.h"

// block position + (x × the block's pixel width, y): x is a fraction of the block's width
// (0.5 is the middle), y is in pixels and does not follow a slope.
engine::Vec2 obstaclePosition(const GameBlock& block, const GameBlock::BlockObjectData& object);

// block position + (dx, y × 160 + dx × the slope ratio) with dx = x × 160: both in tiles,
// and the height follows the slope.
engine::Vec2 pickupPosition(const GameBlock& block, const GameBlock::BlockObjectData& object);
