// A clean engine with the root scene running and level files written on demand, for the
// tests of the game layer, its blocks, swipes and messages. The level files are built
// from compact block descriptions so that each test shows the track it plays on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/AppScene.h"
#include "game/level/Game.h"
#include "support/EngineFixture.h"

namespace level_testing {

// One element of a level file's "world" list; zero and empty fields leave their keys out.
struct BlockSpec {
    explicit BlockSpec(int widthTiles) : width(widthTiles) {}
    BlockSpec& rise(int rows) { y = rows; return *this; }
    BlockSpec& sloping(int rows) { slope = rows; return *this; }
    BlockSpec& hint(std::string text) { message = std::move(text); return *this; }
    BlockSpec& env(std::string plist) { environment = std::move(plist); return *this; }
    // One entry of the block's "objects" list: type, id and position.
    BlockSpec& object(const std::string& type, const std::string& id, float atX, float atY) {
        objects += "<dict><key>type</key><string>" + type + "</string><key>id</key><string>" + id +
                   "</string><key>x</key><real>" + std::to_string(atX) + "</real><key>y</key><real>" +
                   std::to_string(atY) + "</real></dict>";
        return *this;
    }

    int width;
    int y = 0;      // change of row against the previous block
    int slope = 0;
    std::string message;
    std::string environment;  // the inside of a "gameEnviroment" dict, raw plist
    std::string objects;      // the inside of the "objects" list, raw plist
};

inline std::string levelFile(float speed, const std::vector<BlockSpec>& blocks) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>settings</key><dict><key>speed</key><real>" +
        std::to_string(speed) +
        "</real>"
        "<key>selectedBlockColor</key><array><integer>255</integer><integer>0</integer><integer>0</integer></array>"
        "<key>defaultBlockColor</key><array><integer>0</integer><integer>0</integer><integer>255</integer></array>"
        "</dict><key>world</key><array>";
    for (const BlockSpec& b : blocks) {
        xml += "<dict><key>width</key><integer>" + std::to_string(b.width) + "</integer>";
        if (b.y != 0) xml += "<key>y</key><integer>" + std::to_string(b.y) + "</integer>";
        if (b.slope != 0) xml += "<key>slope</key><integer>" + std::to_string(b.slope) + "</integer>";
        if (!b.message.empty()) xml += "<key>message</key><string>" + b.message + "</string>";
        if (!b.environment.empty()) xml += "<key>gameEnviroment</key><dict>" + b.environment + "</dict>";
        if (!b.objects.empty()) xml += "<key>objects</key><array>" + b.objects + "</array>";
        xml += "</dict>";
    }
    xml += "</array></dict></plist>\n";
    return xml;
}

class GameFixture : public testing_support::EngineFixture {
protected:
    // 960 px/s: 16 px per frame at 60 frames per second, so a tile passes in 10 frames.
    static constexpr float kSpeed = 960.0f;
    static constexpr float kStep = 16.0f;

    void SetUp() override {
        EngineFixture::SetUp();
        // Labels need their font; the level files and images are each test's own.
        std::filesystem::create_directories(resourceRoot / "fonts");
        std::filesystem::copy_file(PEBBLE_RESOURCE_DIR "/fonts/LilitaOne.ttf", resourceRoot / "fonts/LilitaOne.ttf");
        scene = mq::AppScene::getInstance();
        engine::Director::getInstance().runWithScene(scene);
    }

    void writeLevel(int level, const std::vector<BlockSpec>& blocks, float speed = kSpeed) {
        writeResource(Game::LevelBuilder::levelFilePath(1, level), levelFile(speed, blocks));
    }

    // A game layer on the root scene, as the start page adds it.
    Game* startGame() {
        Game* game = Game::createGameLayer();
        EXPECT_NE(game, nullptr);
        if (game != nullptr) scene->addChild(game, 1);
        return game;
    }

    // The live block made from record `sequence`, or null.
    static GameBlock* blockWithSequence(const Game* game, int64_t sequence) {
        for (const auto& block : game->getBlocks()) {
            if (block->getSequenceNumber() == sequence) return block.get();
        }
        return nullptr;
    }

    // A touch from `from` to `to` taking `ms` milliseconds, through the dispatcher's queue
    // as the host delivers it, dispatched as a frame start does but without a frame step.
    void swipeTouch(int id, engine::Vec2 from, engine::Vec2 to, int64_t ms,
                    engine::EventTouch::EventCode last = engine::EventTouch::EventCode::Ended) {
        engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
        dispatcher.queueTouch(engine::EventTouch::EventCode::Began, id, from);
        dispatcher.dispatchQueued();
        clock.advance(ms);
        dispatcher.queueTouch(engine::EventTouch::EventCode::Moved, id, to);
        dispatcher.queueTouch(last, id, to);
        dispatcher.dispatchQueued();
    }

    mq::AppScene* scene = nullptr;
};

}  // namespace level_testing
