// Helpers for the tests of game objects: sprite frames made on the spot, definitions put
// into the catalogue for the length of a test, and a stand-in for the runner that keeps
// to the active block and carries the shipped runner's shapes, so that the game layer's
// collisions can be played before the runner itself exists.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "game/objects/GameObject.h"

namespace object_testing {

// A sprite frame `name` showing the whole PNG that the fixture has written at `png`.
inline void addFrame(const std::string& name, const std::string& png) {
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(png);
    ASSERT_NE(texture, nullptr) << png;
    const engine::Size size(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::create(texture, engine::Rect(0.0f, 0.0f, size.width, size.height)), name);
}

// Puts the catalogue back as it was when the test began.
class ScopedCatalogue {
public:
    ScopedCatalogue()
        : obstacles(AppData::getInstance()->obstacles),
          pickups(AppData::getInstance()->pickups),
          runners(AppData::getInstance()->runners) {}
    ~ScopedCatalogue() {
        AppData::getInstance()->obstacles = obstacles;
        AppData::getInstance()->pickups = pickups;
        AppData::getInstance()->runners = runners;
    }
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;

    // The shipped settings files, read from `resources`, replace the catalogue.
    static void loadShipped() {
        AppData& data = *AppData::getInstance();
        data.obstacles.clear();
        data.pickups.clear();
        data.runners.clear();
        AppData::readCatalogue(AppData::readSettingsList("settings/obstacles.xml"), "obstacles", data.obstacles);
        AppData::readCatalogue(AppData::readSettingsList("settings/pickups.xml"), "pickups", data.pickups);
        AppData::readCatalogue(AppData::readSettingsList("settings/runners.xml"), "runners", data.runners);
    }

private:
    std::map<std::string, GameObstacle::Parameters> obstacles;
    std::map<std::string, GamePickup::Parameters> pickups;
    std::map<std::string, GameRunner::Parameters> runners;
};

// A definition map with the given shapes ("collisions" entries) and parts ("textures").
inline engine::ValueMap definition(const std::string& id, engine::ValueVector shapes,
                                   engine::ValueVector parts = {}) {
    return engine::ValueMap{{"id", id}, {"collisions", std::move(shapes)}, {"textures", std::move(parts)}};
}
inline engine::Value circle(float x, float y, float r) { return engine::ValueMap{{"x", x}, {"y", y}, {"r", r}}; }
inline engine::Value segment(float x, float y, float x1, float y1) {
    return engine::ValueMap{{"x", x}, {"y", y}, {"x1", x1}, {"y1", y1}};
}

// A game object of no kind of its own, built from a definition as the factories do.
class PlainObject : public GameObject {
public:
    static PlainObject* create(const engine::ValueMap& map) {
        auto* object = new PlainObject();
        if (!object->init()) {
            object->release();
            return nullptr;
        }
        object->setup(GameObject::Parameters(map, "%s"));
        object->autorelease();
        return object;
    }
    // The turning law's state, set directly for its tests.
    void setTurning(float forward, float target, float turnRate) {
        setForwardAngle(forward);
        setGotoAngle(target);
        angularVelocity = turnRate;
    }
};

// The runner without its body: the shapes of the runner definition `id`, at x = 0 on
// the active block, following the block's height and tilt as the runner does.
class StandInRunner : public GameRunner {
public:
    static StandInRunner* create(const std::string& id = "indi") {
        auto* runner = new StandInRunner();
        if (!runner->init()) {
            runner->release();
            return nullptr;
        }
        GameRunner::Parameters parameters = AppData::getInstance()->getRunnerParameters(id);
        runner->setupCollisions(parameters.collisions, parameters.bounds);
        runner->autorelease();
        return runner;
    }
    std::string_view getTypeName() const override { return "StandInRunner"; }
};

}  // namespace object_testing
