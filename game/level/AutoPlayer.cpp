#include "game/level/AutoPlayer.h"

#include <cmath>

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "game/level/Game.h"
#include "game/level/GameBlock.h"
#include "game/objects/AppData.h"
#include "game/app/AppScene.h"
#include "game/ui/RoundButton.h"
#include "game/ui/StartPage.h"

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

void AutoPlayer::update(float dt) {
    engine::Director& director = engine::Director::getInstance();
    const engine::Size window = director.getWinSize();
    const engine::Vec2 centre(window.width * 0.5f, window.height * 0.5f);
    engine::EventDispatcher& dispatcher = director.getEventDispatcher();

    if (fingerDown) {
        dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, kFingerId,
                              tapping ? tapLocation : centre + engine::Vec2(0.0f, swipeDirection * kSwipeLength));
        fingerDown = false;
        tapping = false;
        return;
    }
    if (tapMenuButton(dt)) return;
    const Game* game = AppData::getInstance()->game;
    if (!game || game->getGameState() != Game::kStateRunning) return;
    const int rows = rowsToNextBlock(*game);
    if (rows == 0) return;
    swipeDirection = rows > 0 ? 1.0f : -1.0f;
    dispatcher.queueTouch(engine::EventTouch::EventCode::Began, kFingerId, centre);
    fingerDown = true;
}

AutoPlayer::Offer AutoPlayer::buttonToPress() {
    const Game* game = AppData::getInstance()->game;
    if (game != nullptr && game->getGameState() == Game::kStateOver && game->getCanExit() && game->getMenu()) {
        for (engine::Node* child : game->getMenu()->getChildren()) {
            auto* button = dynamic_cast<RoundButton*>(child);
            if (button && button->getLabel() && button->getLabel()->getString() == "GAME OVER") {
                return {button, kGameOverDelay};
            }
        }
    }
    for (engine::Node* child : mq::AppScene::getInstance()->getChildren()) {
        auto* page = dynamic_cast<StartPage*>(child);
        // A page still zooming in is not pressed yet; one that is leaving no more.
        if (page == nullptr || page->isLeaving() || page->getNumberOfRunningActions() > 0) continue;
        return {page->getPlayButton(), kStartPageDelay};
    }
    return {};
}

bool AutoPlayer::tapMenuButton(float dt) {
    const Offer offer = buttonToPress();
    const engine::MenuItem* button = offer.button;
    if (button != offeredButton) {
        offeredButton = button;
        offeredFor = 0.0f;
    }
    if (button == nullptr) return false;
    offeredFor += dt;
    if (offeredFor < offer.delay) return false;
    // The middle of the button, where a finger lands.
    const engine::Size size = button->getContentSize();
    tapLocation = button->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    engine::Director::getInstance().getEventDispatcher().queueTouch(engine::EventTouch::EventCode::Began, kFingerId,
                                                                    tapLocation);
    fingerDown = true;
    tapping = true;
    offeredButton = nullptr;
    return true;
}
