#include "game/level/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/events/EventDispatcher.h"
#include "game/level/Game.h"
#include "game/level/GameBlock.h"
#include "game/objects/AppData.h"
#include "game/objects/GameObject.h"
#include "game/app/AppScene.h"
#include "game/ui/RoundButton.h"
#include "game/ui/StartPage.h"

namespace {

constexpr float kRowHeight = 160.0f;
// Track distance a swipe takes: two frames at up to 1 800 px/s.
constexpr float kSwipeDistance = 60.0f;
// Steps in which the runner's shapes are moved past an object.
constexpr float kProbeStep = 8.0f;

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

// The runner's shapes on a node of their own: the player slides it along the track.
class RunnerProbe : public GameObject {
public:
    static RunnerProbe* create() {
        return engine::Factory::make<RunnerProbe>([](RunnerProbe& probe) {
            if (!probe.init()) return false;
            GameRunner::Parameters runner = AppData::getInstance()->getRunnerParameters(AutoPlayer::kRunnerId);
            probe.setupCollisions(std::move(runner.collisions), runner.bounds);
            return true;
        });
    }
};

// Smallest and largest x of an object's placed shapes.
void extentOf(const GameObject& object, float& low, float& high) {
    low = std::numeric_limits<float>::max();
    high = std::numeric_limits<float>::lowest();
    for (const auto& shape : object.getCollisions()) {
        if (shape->shape == Collision::Shape::Circle) {
            low = std::min(low, shape->center.x - shape->radius);
            high = std::max(high, shape->center.x + shape->radius);
        } else {
            low = std::min({low, shape->start.x, shape->end.x});
            high = std::max({high, shape->start.x, shape->end.x});
        }
    }
}

}  // namespace

AutoPlayer* AutoPlayer::create() {
    return engine::Factory::make<AutoPlayer>([](AutoPlayer& player) {
        if (!player.init()) return false;
        player.probe.reset(RunnerProbe::create());
        if (player.probe) {
            for (const auto& shape : player.probe->getCollisions()) {
                const float x = shape->shape == Collision::Shape::Circle
                                    ? std::fabs(shape->localCenter.x) + shape->localRadius
                                    : std::max(std::fabs(shape->localStart.x), std::fabs(shape->localEnd.x));
                player.probeReach = std::max(player.probeReach, x);
            }
        }
        player.setName("AUTOPLAYER");
        player.scheduleUpdate();
        return true;
    });
}

AutoPlayer::~AutoPlayer() = default;

int AutoPlayer::rowsToNextBlock(const Game& game) {
    const GameBlock* active = game.getActiveBlock();
    if (!active) return 0;
    const GameBlock* next = nextBlock(game, *active);
    if (!next) return 0;
    const float gap = next->getBlockIniPositionY() - active->getBlockEndPositionY();
    return static_cast<int>(std::lround(gap / kRowHeight));
}

bool AutoPlayer::touches(const Game& game, const GameObject& object, int rows) const {
    const GameBlock* active = game.getActiveBlock();
    if (!probe || !active || !object.getHasCollisions()) return false;
    float low = 0.0f, high = 0.0f;
    extentOf(object, low, high);
    engine::Vec2 contact;
    for (float x = low - probeReach; x <= high + probeReach; x += kProbeStep) {
        const float feet = active->getBlockPositionY(engine::Vec2(x, 0.0f)) + static_cast<float>(rows) * kRowHeight;
        probe->setPosition(x, feet);
        probe->updateCollisions();
        if (probe->collide(&object, contact)) return true;
    }
    return false;
}

int AutoPlayer::rowsToChosenRow(const Game& game) const {
    const GameBlock* active = game.getActiveBlock();
    if (!active) return 0;
    const int meet = rowsToNextBlock(game);
    const float runnerX = game.getRunner() != nullptr ? game.getRunner()->getPositionX() : 0.0f;
    const float blockEnd = active->getPositionX() + active->getSizeInPixels().width;

    // The objects still ahead on the active block, nearest first.
    std::vector<const GameObject*> ahead;
    for (const auto& object : game.getObjects()) {
        if (!object->isCollidable() || !object->getHasCollisions()) continue;
        float low = 0.0f, high = 0.0f;
        extentOf(*object, low, high);
        // Objects standing on the next block are its business: the runner meets them in
        // that block's own row whatever this block does.
        if (high + probeReach < runnerX || object->getPositionX() > blockEnd) continue;
        ahead.push_back(object.get());
    }
    std::sort(ahead.begin(), ahead.end(),
              [](const GameObject* a, const GameObject* b) { return a->getPositionX() < b->getPositionX(); });

    const auto clearsObstacles = [&](int rows, float until) {
        for (const GameObject* object : ahead) {
            if (object->getPositionX() > until) break;
            if (object->getObjectType() == GameObjectType::Obstacle && touches(game, *object, rows)) return false;
        }
        return true;
    };
    const float everything = std::numeric_limits<float>::max();

    // The nearest obstacle in the meeting row decides first: a row that clears it, the
    // one closest to the meeting row, kept until the obstacle is behind.
    for (const GameObject* object : ahead) {
        if (object->getObjectType() != GameObjectType::Obstacle || !touches(game, *object, meet)) continue;
        int best = meet;
        for (int distance = 1; distance <= 2 * kRowReach && best == meet; ++distance) {
            for (int rows : {meet + distance, meet - distance}) {
                if (std::abs(rows) > kRowReach || best != meet) continue;
                if (clearsObstacles(rows, object->getPositionX())) best = rows;
            }
        }
        return best;
    }

    // A coin in another row, if the way there is clear and there is time to come back.
    for (const GameObject* object : ahead) {
        if (object->getObjectType() != GameObjectType::Pickup) continue;
        if (touches(game, *object, meet)) break;  // the meeting row takes it anyway
        for (int rows = -kRowReach; rows <= kRowReach; ++rows) {
            if (rows == meet || !touches(game, *object, rows)) continue;
            // In that row before the runner reaches the coin, back in the meeting row
            // before the next block arrives.
            const float there = static_cast<float>(std::abs(rows)) * kSwipeDistance;
            const float back = static_cast<float>(std::abs(rows - meet)) * kSwipeDistance;
            float low = 0.0f, high = 0.0f;
            extentOf(*object, low, high);
            if (low - probeReach - runnerX < there || blockEnd - (high + probeReach) < back) continue;
            if (!clearsObstacles(rows, everything)) continue;
            return rows;
        }
        break;
    }
    return meet;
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
    const int rows = rowsToChosenRow(*game);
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
