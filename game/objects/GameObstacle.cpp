// Obstacles: made from their definition, drifting with the world until they leave it.
#include "game/objects/GameObstacle.h"

#include "engine/core/Factory.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

// Builds an obstacle from a copy of its catalogue definition, then lets the base class scroll it
// each frame until it passes the output limit.
GameObstacle* GameObstacle::createGameObstacle(const std::string& id) {
    return engine::Factory::make<GameObstacle>([&](GameObstacle& obstacle) {
        if (!obstacle.init()) return false;
        obstacle.id = id;
        obstacle.setup(AppData::getInstance()->getObstacleParameters(id));
        return true;
    });
}

GameObstacle::~GameObstacle() = default;

void GameObstacle::setup(Parameters parameters) {
    GameObject::setup(std::move(parameters));
    objectType = GameObjectType::Obstacle;
}

void GameObstacle::update(float dt, engine::Vec2 offset) {
    GameObject::update(dt, offset);
    // Tested after the base update has moved the object; an x equal to the limit does not finish
    // it.
    if (getPositionX() < Game::getOutputLimit()) state = ObjectState::Finished;
}
