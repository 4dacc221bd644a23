// Particle systems from the game's particle files. Left: a gold star (the coin) that bursts into
// "settings/particles/pickup-coin.plist" sparkles every 0.8 s, each burst a new system that
// removes itself when done. Right: a runner (a blue block bobbing up and down) trailing
// "settings/particles/running.plist" dust from its feet; the dust follows the runner
// (relative position type) and has the global z-order -1000, so although it is the
// runner's child it draws under the runner and the ground of the same camera, while the
// sky, drawn first by a camera of its own, stays behind it.
#include <cstdint>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/RepeatActions.h"
#include "engine/actions/Sequence.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr const char* kSheet = "examples/shapes.plist";
constexpr const char* kCoinBurst = "settings/particles/pickup-coin.plist";
constexpr const char* kRunningDust = "settings/particles/running.plist";
constexpr uint16_t kSkyFlag = static_cast<uint16_t>(CameraFlag::User3);
constexpr float kGroundHeight = 260.0f;
constexpr Vec2 kCoin{360.0f, 460.0f};
constexpr Vec2 kRunner{1040.0f, kGroundHeight + 60.0f};
constexpr float kBurstInterval = 0.8f;

Label* caption(const char* text, Vec2 position) {
    Label* label = Label::createWithTTF(text, examples::kFont, 30);
    if (label) {
        label->setPosition(position);
        label->enableShadow({20, 30, 60, 160}, Size(0, -3));
    }
    return label;
}

// A new burst on the coin, as a collected pickup makes one.
void burst(Node* coin) {
    ParticleSystem* sparkles = ParticleSystem::create(kCoinBurst);
    if (!sparkles) return;  // logged
    sparkles->setPositionType(ParticleSystem::PositionType::Relative);
    sparkles->setPosition(coin->getContentSize().width / 2, coin->getContentSize().height / 2);
    sparkles->setAutoRemoveOnFinish(true);
    coin->addChild(sparkles);
}

Scene* createScene() {
    SpriteFrameCache::getInstance().addSpriteFramesWithFile(kSheet);
    Scene* scene = Scene::create();

    LayerColor* sky = LayerColor::create({150, 205, 235, 255});
    sky->setCameraMask(kSkyFlag);
    scene->addChild(sky);
    Camera* skyCamera = Camera::create();
    skyCamera->setCameraFlag(CameraFlag::User3);
    skyCamera->setDepth(-100);
    scene->addChild(skyCamera);

    scene->addChild(LayerColor::create({120, 84, 52, 255}, examples::kDesignWidth, kGroundHeight));
    LayerColor* grass = LayerColor::create({63, 174, 90, 255}, examples::kDesignWidth, 22);
    grass->setPosition(0, kGroundHeight - 22);
    scene->addChild(grass);

    Sprite* coin = Sprite::createWithSpriteFrameName("star.png");
    Sprite* runner = Sprite::createWithSpriteFrameName("square.png");
    if (!coin || !runner) return nullptr;  // the sheet has logged why
    coin->setPosition(kCoin);
    scene->addChild(coin);
    burst(coin);
    coin->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(kBurstInterval), CallFunc::create([coin] { burst(coin); }))));

    runner->setColor({47, 111, 214});
    runner->setPosition(kRunner);
    scene->addChild(runner);
    runner->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.6f, Vec2(0, 50)), MoveBy::create(0.6f, Vec2(0, -50)))));
    if (ParticleSystem* dust = ParticleSystem::create(kRunningDust)) {
        dust->setPositionType(ParticleSystem::PositionType::Relative);
        dust->setPosition(10, 6);
        dust->setGlobalZOrder(-1000);
        dust->setScale(1.5f);
        runner->addChild(dust);
    }

    if (Label* label = caption("pickup-coin.plist: a burst every 0.8 s", Vec2(360, 720))) scene->addChild(label);
    if (Label* label = caption("running.plist: relative, global z -1000", Vec2(1040, 720))) scene->addChild(label);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"particles", "the game's coin burst and running dust", createScene});
}
