// Obstacles: made from their definition, drifting with the world until they leave it.
#include "game/objects/GameObstacle.h"

#include <new>

#include "game/level/Game.h"
#include "game/objects/AppData.h"

// Creates obstacles through init, id, setup and autorelease, in that order; a failed init gives
// back the reference from new and returns null.
GameObstacle* GameObstacle::createGameObstacle(const std::string& id) {
    GameObstacle* obstacle = new (std::nothrow) GameObstacle();
    if (obstacle == nullptr) return nullptr;
    if (!obstacle->init()) {
        obstacle->release();
        return nullptr;
    }
    obstacle->id = id;
    obstacle->setup(AppData::getInstance()->getObstacleParameters(id));
    obstacle->autorelease();
    return obstacle;
}

GameObstacle::~GameObstacle() = default;

void GameObstacle::setup(Parameters parameters) {
    GameObject::setup(std::move(parameters));
    // Set after the base setup, so this type is the one that stands.
    objectType = GameObjectType::Obstacle;
}

void GameObstacle::update(float dt, engine::Vec2 offset) {
    GameObject::update(dt, offset);
    // Tests the x left by the base update; an obstacle exactly on the limit stays in play.
    if (getPositionX() < Game::getOutputLimit()) state = ObjectState::Finished;
}
