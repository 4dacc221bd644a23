// LevelPreview: the node tree of one level as the game layer would place it, laid out flat
// for one long picture. The blocks are the game's own GameBlock nodes (tiles, shear of a
// slope, sequence number, "LEVEL n"), tinted with the run's default block colour; the
// obstacles and pickups are the game's objects from the settings files, placed by the
// game's rules; each hint is the game's own GameMessage, drawn from the left end of the
// block whose activation shows it, above everything it spans; environment changes are
// written on their block. With `shapes`,
// the objects' placed collision shapes are drawn over them in red.
//
// It builds no runner and no scenery, scrolls nothing and activates no block: the picture
// shows the track as it comes towards the player, every block in the row its record gives.
// Build it while the render view that will draw it is set: the hints are laid out on the
// visible size, as in the game.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "game/level/Game.h"
#include "game/level/GameBlock.h"

namespace levels {

struct LevelPreview {
    engine::Ref<engine::Node> root;  // track space: design units, y up, row 0's top at y 540
    engine::Rect area;               // what the picture shows, in the root's space
    int blocks = 0;                  // blocks built
    int objects = 0;                 // obstacles and pickups placed
};

// A line written under a block by `render --timing`: the slack the proof found on it,
// coloured by how tight it is.
struct TimingNote {
    enum Tightness { Easy, Close, Tight };
    std::string text;
    Tightness tightness = Easy;
};

// The preview of `records` (one level's records from the level builder, absolute rows and
// tiles; the level-start record first) with the colours of `settings`. The area reaches from the first block's left edge to the last
// block's right edge, from a little below the lowest block top to above everything drawn.
// `timing` holds notes by record index (render --timing).
LevelPreview buildLevelPreview(const std::vector<GameBlock::BlockData>& records, const Game::LevelData& settings,
                               bool shapes, const std::map<size_t, TimingNote>& timing = {});

// A note of the environment changes (speed, zoom, turn) a block starts, or "" for none.
std::string environmentNote(const GameBlock::GameEnviroment& environment);

}  // namespace levels
