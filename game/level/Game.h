// Game: the layer on which a run is played. Each running frame it eases the speed, scrolls
// the track to the left, lets blocks notice the runner and become active (gap test, tint,
// level log line, environment changes, hints), drops blocks far behind, places records
// within reach ahead as new blocks (appending the next level when all are placed) and
// lets the track's height follow the runner. It places the obstacles and pickups of each
// new block, moves them with the track, tests the runner against them (an obstacle ends
// the run, a pickup is collected) and removes those that have finished. It turns touches
// into swipes on the active block and keeps the hint messages, scrolls the scenery with
// the world's velocity, and offers "STOP DEMO" (and "GAME OVER" once the run has ended),
// which lead back to a new start page, once; the back key (Escape on a desktop) leads
// there as "STOP DEMO" does, and Enter or Space press "GAME OVER" once it is shown. When
// the frame changes size it lays the run out again. It also holds the level settings
// (Game::LevelData) and the level builder (Game::LevelBuilder). It does not draw scenery,
// the runner, objects or buttons of its own: those are separate pieces that it drives.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/LaunchOptions.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppLayer.h"
#include "game/background/GameBg.h"
#include "game/level/GameBlock.h"
#include "game/level/GameMessage.h"
#include "game/level/GestureRecognizer.h"
#include "game/level/LevelFileWatch.h"
#include "game/objects/GameObject.h"
#include "game/runner/GameRunner.h"

class RoundButton;

class Game : public mq::AppLayer {
public:
    // Speed and block colours of a run, from the "settings" of the level it starts with.
    struct LevelData {
        engine::Vec2 speed;  // x: base track velocity, pixels per second; y stays 0
        engine::Color3B selectedBlockColor = engine::Color3B::WHITE;  // the active block
        engine::Color3B defaultBlockColor = engine::Color3B::BLACK;   // every other block

        // Keys "speed" (x, 1000 when missing), "selectedBlockColor" (white when missing
        // or not three numbers) and "defaultBlockColor" (black likewise). An empty map,
        // as a level file without "settings" gives, sets all three defaults. A speed that
        // is not a number above 0 would stop the track: it is logged, naming `source`
        // (the level file), and 1000 is kept.
        void setData(const engine::ValueMap& settings, std::string_view source = "level settings");
    };

    // The records of every level read so far in a run. After the last level file of a
    // world the files start again from level 1 while the level number keeps counting
    // (LEVEL 11 follows LEVEL 10), so a run never meets the end of the track; a world
    // without any level file gives level-start records only. A file that exists but is
    // broken (not a property list, no "world" list) gives its level's start record only,
    // and the files after it are still played; each such file is logged once by name.
    class LevelBuilder {
    public:
        // Begins a run: resets every field, reads level `level_` of world `world_` and
        // inserts the offset record at the front.
        void start(int world_, int level_);
        // Appends the records of level `level` (read from the file of `fileLevel`).
        void readLevelData();
        // Inserts before the first record a copy of it at x = -its width, flat.
        void addOffsetBlock();
        // level += 1, then readLevelData.
        void getNextLevel();
        // Begins a run with `levelBlocks` (the "world" list of a level file from outside
        // the world) as level `level_` of world `world_`; the run goes on with the world's
        // level `level_` + 1.
        void startWith(int world_, int level_, const engine::ValueVector& levelBlocks);

        // Appends a level-start record for `level` at (trackX, trackY), then one record
        // per element of `levelBlocks` (a level file's "world" list), each starting where
        // the previous one ends and moving the row by its file "y".
        void appendLevel(const engine::ValueVector& levelBlocks);

        // "world/worlds/%03d/%03d.xml" with the world and level numbers.
        static std::string levelFilePath(int world, int level);

        int64_t nextIndex = 0;       // next record to place; the game layer advances it
        int trackX = 0;              // x (tiles) at which the next appended record starts
        int trackY = 0;              // row (tiles) of the last appended record
        int world = 0;               // world of the level files; fixed for a run
        int level = 0;               // number of the level read last
        engine::Vec2 scrollOffset;   // pixels scrolled since the run began (game layer)
        std::vector<GameBlock::BlockData> records;  // absolute x and y
        // Level file that `level` was read from: equal to `level` until the files run
        // out, then counting again from 1.
        int fileLevel = 0;

        // One level file as the builder reads it: its "world" list, or why there is none.
        struct LevelFile {
            engine::ValueVector blocks;
            engine::ValueMap settings;  // its "settings", when it has them
            bool found = false;   // the file exists
            std::string problem;  // what is wrong with a file that exists; empty when good
        };
        static LevelFile readLevelFile(int world, int level);
        // A level file by its own path (not through the resource root), read as safely.
        static LevelFile readLevelFileAt(const std::string& path);
        // Level files of `world_`, from 1 up to the first number that has none.
        static int countLevels(int world_);
        // The level number a file's name gives: "137.xml" is level 137; any other name 1.
        static int levelOfFileName(const std::string& path);

    private:
        // An empty track of world_ at level_, nothing read yet: the start of both starts.
        void beginTrack(int world_, int level_);
        static LevelFile levelFileFromRoot(engine::Value& root);
    };

    // Run states.
    static constexpr int kStateIdle = 0;
    static constexpr int kStateRunning = 1;
    static constexpr int kStateOver = 3;
    // Largest height difference (pixels) at which the runner still steps onto a block.
    static constexpr float kMaxGap = 5.0f;
    // Definition id of the run's runner in "settings/runners.xml".
    static constexpr const char* kRunnerId = "indi";
    // Share of the distance to the runner that the track's height closes each frame.
    static constexpr float kFollowRate = 0.1f;
    // Window widths left of the window's left edge beyond which blocks and objects are
    // dropped (getOutputLimit).
    static constexpr float kOutputLimitWidths = 1.5f;

    // A running game layer (autoreleased), or null when it cannot be made. While it lives,
    // AppData's `game` points to it.
    static Game* createGameLayer();
    // A new scene whose only child is a game layer; null when either cannot be made.
    static engine::Scene* createScene();
    ~Game() override;

    // Builds the node tree, the touch listener and the camera, then starts the run.
    void setup();
    // gameStart, then the per-frame update.
    void test();
    // The collision drawing of --debug-collisions: a debug node that redraws every frame
    // and the node that drawTest draws the placed shapes into.
    void addCollisionDrawing();
    // Starts a run of world 1 from level 1, or from the level or with the level file the
    // host asked for (--level, --level-file).
    void gameStart();
    // What is wrong with the level or level file the host asks for, or "" (a level the
    // world lacks, a file that is missing or not a level file).
    static std::string checkLevelOptions(const engine::LaunchOptions& options);
    // Reads the "settings" of a level file into levelData; baseVelocity from its speed.
    void readLevelData(int world, int level);

    void update(float dt) override;
    void updateRunningGame(float dt);
    void populateLevel();

    GameBlock* addBlock(GameBlock::BlockData record, int64_t index);
    // An obstacle at the block's top-left corner + (x × the block's width, y pixels).
    void addObstacle(GameBlock::BlockObjectData objectRecord, GameBlock* block);
    // A pickup at the block's top-left corner + (dx, y × 160 + dx × the slope ratio),
    // dx = x × 160: in tiles, its height following the slope.
    void addPickup(GameBlock::BlockObjectData objectRecord, GameBlock* block);
    // Tests the runner's shapes against every collidable object: an obstacle ends the
    // run, a pickup is collected. Nothing while the run has no runner.
    void checkCollisions();
    // The pickup has been touched: it plays its collecting effect.
    void pickedUpItem(GameObject* object);
    // Called by a block whose left edge has passed the runner.
    void setActiveBlock(GameBlock* block);
    void speedEnviroment(float speed);
    void scaleEnviroment(float scale, float seconds);
    void rotateEnviroment(float degrees, float seconds);
    // Height of the active block under the runner; H × 0.5 without a runner or block.
    // The runner stands at it every frame.
    float getActiveBlockY() const;
    engine::Vec2 getCameraPosition() const;
    float getCameraScale() const;
    static float getOutputLimit();
    // The track's height follows the runner by kFollowRate of the distance a frame, so the
    // runner settles at the environment's height (H × 0.3 on screen).
    void updateEnviromentLocation();
    void updateCamera() {}
    // With collision drawing on, draws every object's and the runner's placed shapes in
    // the track's space (redrawn each frame by the debug node); otherwise nothing.
    void drawTest();
    // The run ends (only while running): the runner falls, once.
    void gameOver();
    // The demo's exit, from either button: back to a new start page, once.
    void exitDemo(engine::Node* sender);

    // The runner that stands on the active block and whose shapes are tested against the
    // objects, added to the runner layer in place of any earlier one (gameStart makes the
    // run's own); null takes it away. Not owning: the layer holds it.
    void setRunner(GameRunner* body);
    GameRunner* getRunner() const { return runner; }

    // Messages.
    void addMessage(std::string text);
    void removeMessage(GameMessage* message);
    void removeMessagesWithGroup(GameMessage::GameMessageGroup group);

    // Touches.
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::EventTouch* event);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::EventTouch* event);
    virtual void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::EventTouch* event);
    void touchSwipe(moonquill::gestureRecognizer::Swipe swipe);

    // Read access for the tree dump, tests and the benchmark.
    int getGameState() const { return gameState; }
    GameBlock* getActiveBlock() const { return activeBlock; }
    const std::vector<engine::Ref<GameBlock>>& getBlocks() const { return blocks; }
    const std::vector<engine::Ref<GameMessage>>& getMessages() const { return messages; }
    const std::vector<engine::Ref<GameObject>>& getObjects() const { return objects; }
    engine::Layer* getObjectLayer() const { return objectLayer; }
    // The node the placed shapes are drawn into, a child of the track; null unless the
    // host asked for collision drawing.
    engine::DrawNode* getCollisionDrawNode() const { return collisionDrawNode; }
    const LevelBuilder& getLevelBuilder() const { return levelBuilder; }
    const LevelData& getLevelData() const { return levelData; }
    float getSpeedFactor() const { return speedFactor; }
    float getTargetSpeedFactor() const { return targetSpeedFactor; }
    engine::Vec2 getVelocity() const { return velocity; }
    engine::Sprite* getEnvironmentNode() const { return environmentNode; }
    engine::Sprite* getTrackNode() const { return trackNode; }
    engine::Sprite* getBlockLayer() const { return blockLayer; }
    GameBg* getBackground() const { return background; }
    // The height (world points from the window's bottom, which both cameras show alike)
    // below which the track hides the whole width of the window now: opaque blocks side
    // by side from its left edge to its right, each reaching below its bottom, up to the
    // lowest top of their bodies (a block's top row has soft edges). 0 while any block
    // on view is turned or fading, or they leave a gap.
    float getHeightHiddenByTrack() const;
    engine::Camera* getCamera() const { return camera.get(); }
    engine::Menu* getMenu() const { return menu; }
    bool getCanExit() const { return canExit; }
    std::size_t getTouchCount() const { return touchStartTimes.size(); }

    // Lays the run out again for the new window: the runner's place, how far ahead blocks
    // are placed and behind they are dropped, the scenery camera, the buttons.
    void onFrameSizeChanged() override;
    // "STOP DEMO" towards the top-right corner of the window.
    void placeStopButton();

    std::string_view getTypeName() const override { return "Game"; }
    // Adds "gameState", "activeBlock" (its sequence number, -1 for none), "speedFactor".
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class engine::Factory;
    Game();

private:
    // A yellow half-size button that leaves the demo, labelled `text`; null when it
    // cannot be made.
    RoundButton* createExitButton(const std::string& text);

    static constexpr const char* kSheets[] = {"interface/messages.plist", "objects/objects.plist",
                                              "objects/pickup.plist"};

    int scaleActionTag = 1;
    int rotateActionTag = 2;
    float lookAhead = 0.0f;     // pixels ahead of the runner within which records are placed
    float outputLimit = 0.0f;   // blocks whose right edge lies left of this x are dropped
    std::vector<engine::Ref<GameBlock>> blocks;  // in the order of placing
    std::vector<engine::Ref<GameObject>> objects;  // live obstacles and pickups
    int gameState = kStateIdle;
    GameBlock* activeBlock = nullptr;  // not owning: `blocks` holds it
    std::vector<engine::Ref<GameMessage>> messages;
    LevelBuilder levelBuilder;
    LevelData levelData;
    GameBg* background = nullptr;               // scenery, drawn by `camera`
    // The blocks' spans across the window as getHeightHiddenByTrack finds them (reused).
    struct CoverSpan {
        float left, right, top;
    };
    mutable std::vector<CoverSpan> coverSpans;
    // getHeightHiddenByTrack as the scenery last asked for it, and in which frame.
    uint64_t coverFrame = ~uint64_t(0);
    float coverHeight = 0.0f;
    engine::Sprite* trackNode = nullptr;        // its y follows the runner
    engine::Sprite* environmentNode = nullptr;  // scaled and rotated by block environments
    engine::Sprite* runnerLayer = nullptr;
    engine::Sprite* blockLayer = nullptr;
    engine::Layer* objectLayer = nullptr;
    static constexpr int kObjectLayerZ = -1;  // below the runner and block layers (z 0)
    GameRunner* runner = nullptr;  // not owning: runnerLayer holds it
    engine::Vec2 velocity;       // pixels per second
    engine::Vec2 baseVelocity;   // the level's speed, x only
    float speedFactor = 1.0f;
    float targetSpeedFactor = 1.0f;
    engine::Ref<engine::EventListenerTouchAllAtOnce> touchListener;
    engine::Ref<engine::EventListenerKeyboard> backKeyListener;  // the back key leaves the run
    std::map<int, int64_t> touchStartTimes;  // touch id → start, milliseconds
    engine::Ref<engine::Camera> camera;      // child of the root scene, draws the scenery
    engine::Menu* menu = nullptr;  // holds the buttons
    RoundButton* stopButton = nullptr;      // children of `menu`; null when not made
    RoundButton* gameOverButton = nullptr;
    engine::DrawNode* collisionDrawNode = nullptr;  // placed shapes; only when debugging
    bool canExit = true;           // the exit to the start page has not happened yet
    // With --level-file in a window: the file, looked at twice a second; a saved change
    // restarts the run with it.
    std::unique_ptr<LevelFileWatch> levelFileWatch;
    float sinceLevelFileLook = 0.0f;  // seconds
    void reloadLevelFile();
};
