// The runner: its shapes, body and dust, the tilt step, the height from the active block
// and the fall at game over.
#include "game/runner/GameRunner.h"

#include "engine/core/Factory.h"
#include "engine/core/Format.h"
#include "engine/scene/JsonString.h"
#include "game/level/Game.h"
#include "game/level/GameBlock.h"
#include "game/objects/AppData.h"

GameRunner* GameRunner::createGameRunner(const std::string& id) {
    GameRunner* runner = engine::Factory::make<GameRunner>([](GameRunner& made) { return made.init(); });
    if (runner == nullptr) return nullptr;
    // The id must be set before build, which looks up the definition by it.
    runner->runnerId = id;
    runner->setupDefaultParameters();
    runner->build();
    return runner;
}

GameRunner::~GameRunner() = default;

void GameRunner::setupDefaultParameters() { setPosition(0.0f, 0.0f); }

void GameRunner::build() {
    const Parameters parameters = AppData::getInstance()->getRunnerParameters(runnerId);
    // Shapes are set before the body is made, so a runner whose model fails to load can still
    // collide.
    setupCollisions(parameters.collisions, parameters.bounds);

    model = GameObject3D::createGameObject3D(kBodyName);
    if (model == nullptr) return;
    // The scale has to follow creation, because GameObject3D resets it to 1 while loading.
    model->setScale(kModelScale);
    // The head must be added before the texture is set: setObjTexture only visits components
    // already in the list, and a head hung later would keep its own skin.
    model->addComponent(kHeadAttachment, kHeadModel, kHeadTag);
    model->setObjTexture(kTexture);
    model->setPositionY(kModelY);
    model->setRotation3D(glm::vec3(0.0f, kModelTurnY, 0.0f));
    model->setAnimation(kRunAnimation, true);
    addChild(model);

    if (runningParticles != nullptr) return;
    runningParticles = engine::ParticleSystem::create(kParticleFile);
    if (runningParticles == nullptr) return;
    runningParticles->setPositionType(engine::ParticleSystem::PositionType::Relative);
    runningParticles->setPosition(kParticlePosition);
    runningParticles->setRotation3D(glm::vec3(0.0f, -kModelTurnY, 0.0f));
    runningParticles->setGlobalZOrder(kParticleGlobalZ);
    // The dust is a child of the model and inherits its scale, so that factor is divided out: 1.5
    // / 3 = 0.5 here, and 0.5 times the model's 3 gives 1.5 relative to the runner.
    runningParticles->setScale(kParticleScreenScale / model->getScaleX());
    model->addChild(runningParticles);
}

void GameRunner::setEnviromentAngle(float environmentAngle, const GameBlock* activeBlock) {
    const float blockAngle = activeBlock != nullptr ? activeBlock->getAngle() : 0.0f;
    const auto total = static_cast<float>(Geometrics::angleSum(blockAngle, environmentAngle));
    const float current = getRotationRadians();
    targetAngle = -total;
    // Wrapping the difference gives the short way round. With a target of 3.1 and a current angle
    // of -3.1 the raw difference is 6.2, which wraps to about -0.083; a tenth of that moves the
    // runner to about -3.108 instead of swinging it through zero.
    const double step = Geometrics::angleDiff(targetAngle, current);
    setRotationRadians(static_cast<float>(Geometrics::angleSum(current, step * turnFactor)));
}

void GameRunner::update(float /*dt*/) {
    // The height is set before the shapes are updated, so they use this frame's position. Without
    // a game the runner keeps its y, and the shapes are still updated.
    if (const Game* game = AppData::getInstance()->game) setPositionY(game->getActiveBlockY());
    updateCollisions();
}

void GameRunner::setAnimation(int index, bool loop) {
    if (model == nullptr) return;
    model->setAnimation(index, loop);
    // Starting another animation later does not restart the dust, as nothing here turns it on
    // again.
    if (runningParticles != nullptr && index == kDeathAnimation) runningParticles->stopSystem();
}

void GameRunner::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    GameObject::describe(fields);
    // The id is text and needs quoting, unlike the bare numbers below.
    fields.emplace_back("runnerId", engine::jsonQuote(runnerId));
    fields.emplace_back("targetAngle", engine::formatString("%g", static_cast<double>(targetAngle)));
    fields.emplace_back("animationIndex", std::to_string(model != nullptr ? model->getAnimationIndex() : 0));
}
