#include "game/level/AutoPlayer.h"

#include <cmath>

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "game/level/Game.h"
#include "game/level/GameBlock.h"
#include "game/objects/AppData.h"

namespace {

constexpr float kRowHeight = 160.0f;

// The first block after `active` that the runner will step onto (blocks of width 0 are
// passed over, as the runner passes them).
const GameBlock* nextBlock(const Game& game, const GameBlock& active) {
    const GameBlock* best = nullptr;
    for (const auto& block : game.getBlocks()) {
        if (block->getSequenceNumber() <= active.getSequenceNumber()) continue;
        if (block->getSizeInPixels().width <= 0.0f) continue;
        if (!best || block->getSequenceNumber() < best->getSequenceNumber()) best = block.get();
    }
    return best;
}

}  // namespace

AutoPlayer* AutoPlayer::create() {
    auto* player = new AutoPlayer();
    if (!player->init()) {
        delete player;
        return nullptr;
    }
    player->setName("AUTOPLAYER");
    player->scheduleUpdate();
    player->autorelease();
    return player;
}

int AutoPlayer::rowsToNextBlock(const Game& game) {
    const GameBlock* active = game.getActiveBlock();
    if (!active) return 0;
    const GameBlock* next = nextBlock(game, *active);
    if (!next) return 0;
    const float gap = next->getBlockIniPositionY() - active->getBlockEndPositionY();
    return static_cast<int>(std::lround(gap / kRowHeight));
}

void AutoPlayer::update(float /*dt*/) {
    engine::Director& director = engine::Director::getInstance();
    const engine::Size window = director.getWinSize();
    const engine::Vec2 centre(window.width * 0.5f, window.height * 0.5f);
    engine::EventDispatcher& dispatcher = director.getEventDispatcher();

    if (fingerDown) {
        dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, kFingerId,
                              centre + engine::Vec2(0.0f, swipeDirection * kSwipeLength));
        fingerDown = false;
        return;
    }
    const Game* game = AppData::getInstance()->game;
    if (!game || game->getGameState() != Game::kStateRunning) return;
    const int rows = rowsToNextBlock(*game);
    if (rows == 0) return;
    swipeDirection = rows > 0 ? 1.0f : -1.0f;
    dispatcher.queueTouch(engine::EventTouch::EventCode::Began, kFingerId, centre);
    fingerDown = true;
}
