// The collision debug node: a reference frame redrawn in step with the game's camera.
#include "game/objects/TestDrawNode.h"

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "game/objects/GameObject.h"

TestDrawNode* TestDrawNode::createTestDrawNode() {
    TestDrawNode* node =
        engine::Factory::make<TestDrawNode>([](TestDrawNode& made) { return made.initWithLineWidth(kLineWidth); });
    // The factory can return null when initialisation fails, so only a finished node is scheduled.
    // Scheduling is what makes update run each frame.
    if (node != nullptr) node->scheduleUpdate();
    return node;
}

TestDrawNode::~TestDrawNode() = default;

void TestDrawNode::update(float /*dt*/) {
    Game* game = AppData::getInstance()->game;
    if (game == nullptr) return;
    // Old shapes go only once a game is known to exist, so the early return above leaves the last
    // picture standing. Without the clear, every frame's shapes would pile up on the earlier ones.
    clear();
    const engine::Size area = engine::Director::getInstance().getVisibleSize();
    const float middle = area.height * 0.5f;
    drawCircle(engine::Vec2(0.0f, middle), kReferenceRadius, 0.0f, kReferenceSegments, false, 1.0f, 1.0f,
               GameObject::kDebugColor);
    drawCircle(engine::Vec2(area.width, middle), kReferenceRadius, 0.0f, kReferenceSegments, false, 1.0f, 1.0f,
               GameObject::kDebugColor);
    // Starts and ends one radius in from the sides, so it meets both rims: a visible width of 800
    // gives a line from x = 50 to x = 750.
    drawLine(engine::Vec2(kReferenceRadius, middle), engine::Vec2(area.width - kReferenceRadius, middle),
             GameObject::kDebugColor);
    game->drawTest();
    // Scale and y are copied from the camera on every update; x is not touched here.
    setScale(game->getCameraScale());
    setPositionY(game->getCameraPosition().y);
}
