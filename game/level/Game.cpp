// The game layer: set-up of a run, its frame step, block streaming and activation, the
// objects on the blocks and their collisions, the environment changes, swipes and messages.
#include "game/level/Game.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/actions/RotateActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/app/LaunchOptions.h"
#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Clock.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "game/app/AppScene.h"
#include "game/level/ObjectPlacement.h"
#include "game/objects/AppData.h"
#include "game/objects/GameObstacle.h"
#include "game/objects/GamePickup.h"
#include "game/objects/TestDrawNode.h"
#include "game/sound/GameSound.h"
#include "game/ui/RoundButton.h"
#include "game/ui/StartPage.h"

namespace {

constexpr int kCameraDepth = -100;
constexpr const char* kLayout = "forest";
constexpr engine::Color3B kButtonColor{255, 255, 0};
// Applied as a node scale, so getContentSize() on a button still gives the unscaled size that
// setup() places it by.
constexpr float kButtonScale = 0.5f;

engine::Size winSize() { return engine::Director::getInstance().getWinSize(); }

}  // namespace

Game* Game::createGameLayer() {
    Game* game = engine::Factory::make<Game>([](Game& made) { return made.init(); });
    if (game != nullptr) game->setup();
    return game;
}

engine::Scene* Game::createScene() {
    engine::Scene* scene = engine::Scene::create();
    Game* game = createGameLayer();
    if (scene == nullptr || game == nullptr) return nullptr;
    scene->addChild(game);
    return scene;
}

Game::Game() {
    const engine::Size win = winSize();
    lookAhead = 3.0f * win.width;
    outputLimit = getOutputLimit();
    for (const char* sheet : kSheets) mq::AppScene::getInstance()->loadSprites(sheet);
    AppData::getInstance()->game = this;
}

Game::~Game() {
    for (const char* sheet : kSheets) mq::AppScene::getInstance()->unloadSprites(sheet);
    // A newer game layer may already have taken the pointer over.
    if (AppData::getInstance()->game == this) AppData::getInstance()->game = nullptr;
    if (touchListener) engine::Director::getInstance().getEventDispatcher().removeEventListener(touchListener.get());
    if (backKeyListener) engine::Director::getInstance().getEventDispatcher().removeEventListener(backKeyListener.get());
    if (camera) camera->removeFromParent();
    if (background != nullptr) background->setCoverHeight(nullptr);
}

void Game::setup() {
    const engine::Size win = winSize();

    touchListener.reset(engine::EventListenerTouchAllAtOnce::create());
    touchListener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches, engine::EventTouch* event) {
        onTouchesBegan(touches, event);
    };
    touchListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& touches, engine::EventTouch* event) {
        onTouchesEnded(touches, event);
    };
    touchListener->onTouchesCancelled = [this](const std::vector<engine::Touch*>& touches, engine::EventTouch* event) {
        onTouchesCancelled(touches, event);
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touchListener.get(),
                                                                                                 this);
    // The phone's back key (Escape on a desktop) leaves the run as "STOP DEMO" does.
    backKeyListener.reset(engine::EventListenerKeyboard::create());
    backKeyListener->onKeyReleased = [this](engine::KeyCode key, engine::EventKeyboard*) {
        if (key == engine::KeyCode::Back) exitDemo(this);
        if ((key == engine::KeyCode::Enter || key == engine::KeyCode::Space) && gameOverButton != nullptr) {
            gameOverButton->activate();
        }
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(backKeyListener.get(),
                                                                                                 this);

    background = GameBg::createGameBg(kLayout);

    environmentNode = engine::Sprite::create();
    environmentNode->setPosition(win.width * 0.2f, win.height * 0.3f);
    trackNode = engine::Sprite::create();
    trackNode->setPosition(0.0f, 0.0f);

    // Draws the scenery (camera mask 8) before the default camera draws the rest.
    camera.reset(engine::Camera::create());
    if (camera) {
        camera->setCameraFlag(engine::CameraFlag::User3);
        camera->setDepth(kCameraDepth);
        mq::AppScene::getInstance()->addChild(camera.get());
    }

    runnerLayer = engine::Sprite::create();
    blockLayer = engine::Sprite::create();
    objectLayer = engine::Layer::create();

    if (background != nullptr) {
        addChild(background);
        // The scenery's grounds need not be drawn where the track hides them; every plane
        // asks as it draws, so the answer is worked out once a frame.
        background->setCoverHeight([this] {
            const uint64_t frame = engine::Director::getInstance().getTotalFrames();
            if (frame != coverFrame) {
                coverFrame = frame;
                coverHeight = getHeightHiddenByTrack();
            }
            return coverHeight;
        });
    }
    addChild(environmentNode);
    environmentNode->addChild(trackNode);
    trackNode->addChild(runnerLayer);
    trackNode->addChild(blockLayer);
    // Objects are drawn before the blocks: an obstacle whose block was raised past it lies
    // inside the block, and the block's dirt hides it, as it hides one standing behind a
    // higher block's side. Standing on a block, an object is above the block and shows.
    trackNode->addChild(objectLayer, kObjectLayerZ);

    test();
    // Scheduled after the layer, the debug node draws the shapes as this frame placed them.
    if (engine::LaunchOptions::current().debugCollisions) addCollisionDrawing();

    // The exit stands towards the top-right corner, placed by its unscaled size from the
    // menu's origin at the window centre.
    menu = engine::Menu::create();
    menu->setCascadeOpacityEnabled(true);  // the buttons fade in and out with the layer
    stopButton = createExitButton("STOP DEMO");
    if (stopButton != nullptr) {
        placeStopButton();
        menu->addChild(stopButton);
    }
    addChild(menu);
    GameSound::playMusic(GameSound::Music::Run);
}

void Game::placeStopButton() {
    if (stopButton == nullptr) return;
    const engine::Size visibleSize = engine::Director::getInstance().getVisibleSize();
    const engine::Size size = stopButton->getContentSize();
    stopButton->setPosition((visibleSize.width - size.width) * 0.5f, (visibleSize.height - size.height) * 0.5f);
}

void Game::onFrameSizeChanged() {
    mq::AppLayer::onFrameSizeChanged();
    const engine::Size win = winSize();
    lookAhead = 3.0f * win.width;
    outputLimit = -1.5f * win.width;
    environmentNode->setPosition(win.width * 0.2f, win.height * 0.3f);
    if (camera) {
        camera->setProjectionMatrix(glm::ortho(0.0f, win.width, 0.0f, win.height, engine::Camera::kDefaultNearPlane,
                                               engine::Camera::kDefaultFarPlane));
    }
    if (menu != nullptr) menu->setPosition(win.width * 0.5f, win.height * 0.5f);
    placeStopButton();
}

RoundButton* Game::createExitButton(const std::string& text) {
    RoundButton* button = RoundButton::createRoundButton([this](engine::Node* sender) { exitDemo(sender); });
    if (button == nullptr) return nullptr;
    button->setText(text);
    button->setBtnColor(kButtonColor);
    button->setScale(kButtonScale);
    return button;
}

// A non-null collisionDrawNode also serves as the debug switch: checkCollisions() marks touching
// shapes, and drawTest() draws, only when it exists.
void Game::addCollisionDrawing() {
    // The shapes are drawn in the track's own space, above the objects. The debug node
    // stands in the environment, level with the track, so that its reference line marks
    // row 0 and its circle the runner's place while the world is not zoomed.
    collisionDrawNode = engine::DrawNode::create(TestDrawNode::kLineWidth);
    if (collisionDrawNode != nullptr) trackNode->addChild(collisionDrawNode);
    if (TestDrawNode* debugNode = TestDrawNode::createTestDrawNode()) environmentNode->addChild(debugNode);
}

// The level data, state and runner are in place before the first scheduled update can run.
void Game::test() {
    gameStart();
    scheduleUpdate();
}

void Game::gameStart() {
    const engine::LaunchOptions& launch = engine::LaunchOptions::current();
    if (!launch.levelFile.empty()) {
        // A designer's file: its own settings when it has them, else the world's.
        LevelBuilder::LevelFile file = LevelBuilder::readLevelFileAt(launch.levelFile);
        if (!file.problem.empty()) engine::debugLogf("Level file %s: %s; it plays as its start block only",
                                                     launch.levelFile, file.problem);
        levelBuilder.startWith(1, LevelBuilder::levelOfFileName(launch.levelFile), file.blocks);
        readLevelData(1, 1);
        if (!file.settings.empty()) {
            levelData.setData(file.settings, launch.levelFile);
            baseVelocity = levelData.speed;
        }
        if (launch.watchLevelFile && !levelFileWatch) {
            levelFileWatch = std::make_unique<LevelFileWatch>(launch.levelFile);
        }
    } else {
        levelBuilder.start(1, launch.level > 0 ? launch.level : 1);
        readLevelData(1, 1);
    }
    gameState = kStateRunning;
    targetSpeedFactor = 1.0f;
    speedFactor = 1.0f;
    velocity = baseVelocity * speedFactor;
    setRunner(GameRunner::createGameRunner(kRunnerId));
    trackNode->setPositionY(-getActiveBlockY());
}

void Game::readLevelData(int world, int level) {
    const engine::ValueMap file =
        engine::FileUtils::getInstance().getValueMapFromFile(LevelBuilder::levelFilePath(world, level));
    const auto settings = file.find("settings");
    // A level without a "settings" map plays with the default speed and colours.
    if (settings != file.end() && settings->second.getType() == engine::Value::Type::Map) {
        levelData.setData(settings->second.asValueMap(), LevelBuilder::levelFilePath(world, level));
    } else {
        levelData.setData(engine::ValueMap());
    }
    // Kept apart from velocity, which is recomputed from it each running frame, so speed factors
    // do not compound.
    baseVelocity = levelData.speed;
}

std::string Game::checkLevelOptions(const engine::LaunchOptions& options) {
    if (options.level > 0) {
        const int count = LevelBuilder::countLevels(1);
        if (options.level > count) {
            return engine::formatString("--level %d: world 1 has levels 1 to %d", options.level, count);
        }
    }
    if (!options.levelFile.empty()) {
        const LevelBuilder::LevelFile file = LevelBuilder::readLevelFileAt(options.levelFile);
        if (!file.problem.empty()) {
            return engine::formatString("--level-file %s: %s", options.levelFile,
                                        file.found ? file.problem : "it does not exist");
        }
    }
    return std::string();
}

void Game::update(float dt) {
    if (gameState == kStateRunning) updateRunningGame(dt);
    // A designer's saved file restarts the run, whether it is running or over.
    if (levelFileWatch && (sinceLevelFileLook += dt) >= 0.5f) {
        sinceLevelFileLook = 0.0f;
        if (levelFileWatch->changed()) reloadLevelFile();
    }
}

void Game::reloadLevelFile() {
    const std::string& path = levelFileWatch->getPath();
    const LevelBuilder::LevelFile file = LevelBuilder::readLevelFileAt(path);
    if (!file.problem.empty()) {
        engine::debugLogf("Level file %s did not reload: %s; the run goes on", path, file.problem);
        return;
    }
    Game* next = createGameLayer();
    if (next == nullptr) return;
    engine::debugLogf("Level file %s reloaded: the run starts again at level %d", path,
                      LevelBuilder::levelOfFileName(path));
    levelFileWatch.reset();  // the new run watches the file from here on
    replaceAppLayer(next);
    canExit = false;
}

// The frame step. Calls that come back into this layer from the pieces it drives, and
// the two that can end the run (gameOver: state 3; the rest of this step still runs, and
// from the next frame on update() does nothing):
//   block->move(step)   -> GameBlock::checkActiveBlock, once the block's left edge passes
//                          the runner -> setActiveBlock(block)
//                          -> gap test: more than kMaxGap -> gameOver()          ENDS THE RUN
//                          -> else tint, "Player reach level %d", speedEnviroment /
//                             scaleEnviroment / rotateEnviroment, addMessage
//   runner->update(dt)  -> getActiveBlockY() (reads only)
//   checkCollisions()   -> an obstacle: gameOver()                               ENDS THE RUN
//                       -> a pickup: pickedUpItem -> GamePickup::isPickedUp (collects it)
//   populateLevel()     -> addBlock / addObstacle / addPickup; the level builder reads the
//                          next level's file when every record is placed
// Objects' update(dt, step) only reads the static getOutputLimit(). Outside the step: a
// hint's fade-out callback calls removeMessage (timed actions), a swipe calls touchSwipe
// (input), and TestDrawNode's own update calls drawTest().
void Game::updateRunningGame(float dt) {
    speedFactor += (targetSpeedFactor - speedFactor) * dt;
    velocity = baseVelocity * speedFactor;
    const engine::Vec2 step = velocity * dt;
    levelBuilder.scrollOffset += step;

    for (std::size_t i = objects.size(); i-- > 0;) objects[i]->update(dt, step);

    for (std::size_t i = blocks.size(); i-- > 0;) {
        GameBlock* block = blocks[i].get();
        block->move(step);
        if (block->getPositionX() + block->getSizeInPixels().width < outputLimit) {
            // A block left active that far behind must not be asked for heights again.
            if (block == activeBlock) activeBlock = nullptr;
            block->removeFromParent();
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // The runner tilts with the world and the active block's slope, keeps to the block's
    // height and places its shapes.
    if (runner != nullptr) {
        runner->setEnviromentAngle(-engine::degreesToRadians(environmentNode->getRotation()), activeBlock);
        runner->update(dt);
    }
    checkCollisions();
    populateLevel();
    updateEnviromentLocation();
    updateCamera();
    if (background != nullptr) background->update(dt, velocity);

    for (std::size_t i = objects.size(); i-- > 0;) {
        if (objects[i]->getState() != ObjectState::Finished) continue;
        objects[i]->willBeDeleted();
        objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Stops at the first record too far ahead, which relies on the records being ordered by x. With
// lookAhead 3000 and 1500 scrolled, a record at 4400 is built and one at 4600 waits. The next
// level is requested only when the loop has used up every record.
void Game::populateLevel() {
    std::vector<GameBlock::BlockData>& records = levelBuilder.records;
    for (auto i = static_cast<std::size_t>(levelBuilder.nextIndex); i < records.size(); ++i) {
        if (static_cast<float>(records[i].x) * GameBlock::kTile - levelBuilder.scrollOffset.x > lookAhead) return;
        addBlock(records[i], levelBuilder.nextIndex);
        // Advances even when addBlock() returned null, so a record that cannot be built is skipped
        // rather than retried every frame.
        levelBuilder.nextIndex += 1;
    }
    levelBuilder.getNextLevel();
}

GameBlock* Game::addBlock(GameBlock::BlockData record, int64_t index) {
    GameBlock* block = GameBlock::createGameBlock();
    if (block == nullptr) return nullptr;
    // Copied before `record` is moved into the block, because the moved-from record can no longer
    // be relied on for its objects.
    const std::vector<GameBlock::BlockObjectData> objectRecords = record.objects;
    block->setData(std::move(record), index);
    block->build();
    // A block created in mid-run has to take up all the scrolling so far. This comes before the
    // objects are added, since their positions are worked out from the block.
    block->setScreenOffset(levelBuilder.scrollOffset);
    block->setInitialColor(levelData.defaultBlockColor);
    blocks.emplace_back(block);
    blockLayer->addChild(block);
    for (const GameBlock::BlockObjectData& object : objectRecords) {
        // Records of other object types create nothing.
        if (object.type == GameObjectType::Obstacle) {
            addObstacle(object, block);
        } else if (object.type == GameObjectType::Pickup) {
            addPickup(object, block);
        }
    }
    return block;
}

void Game::addObstacle(GameBlock::BlockObjectData objectRecord, GameBlock* block) {
    GameObstacle* obstacle = GameObstacle::createGameObstacle(objectRecord.id);
    // An obstacle that cannot be made is left out, and the block stays playable without it.
    if (obstacle == nullptr) return;
    obstacle->setPosition(obstaclePosition(*block, objectRecord));
    // Placed at once, so that the shapes are right before the object's first update.
    obstacle->updateCollisions();
    objects.emplace_back(obstacle);
    objectLayer->addChild(obstacle);
}

void Game::addPickup(GameBlock::BlockObjectData objectRecord, GameBlock* block) {
    GamePickup* pickup = GamePickup::createGamePickup(objectRecord.id);
    if (pickup == nullptr) return;
    pickup->setPosition(pickupPosition(*block, objectRecord));
    pickup->updateCollisions();
    objects.emplace_back(pickup);
    objectLayer->addChild(pickup);
}

void Game::checkCollisions() {
    if (runner == nullptr) return;
    engine::Vec2 contact;
    for (std::size_t i = objects.size(); i-- > 0;) {
        GameObject* object = objects[i].get();
        if (!object->isCollidable() || !runner->collide(object, contact)) continue;
        if (collisionDrawNode != nullptr) {
            object->showCollision();
            runner->showCollision();
        }
        switch (object->getObjectType()) {
            case GameObjectType::Obstacle:
                if (gameState == kStateRunning) GameSound::play(GameSound::Effect::CrashObstacle);
                gameOver();
                break;
            case GameObjectType::Pickup: pickedUpItem(object); break;
            case GameObjectType::Decoration:
            case GameObjectType::Secret: break;
        }
    }
}

void Game::pickedUpItem(GameObject* object) {
    if (auto* pickup = dynamic_cast<GamePickup*>(object)) {
        pickup->isPickedUp();
        GameSound::play(GameSound::Effect::Coin);
    }
}

// Passing null just takes the present runner out. The same-body check keeps a runner that is
// already in place from being detached and added again.
void Game::setRunner(GameRunner* body) {
    if (runner == body) return;
    if (runner != nullptr) runner->removeFromParent();
    runner = body;
    if (runner != nullptr) runnerLayer->addChild(runner);
}

void Game::setActiveBlock(GameBlock* block) {
    if (activeBlock != nullptr) {
        activeBlock->deactivateBlock();
        const float gap = std::fabs(block->getBlockIniPositionY() - activeBlock->getBlockEndPositionY());
        if (gap > kMaxGap) {
            if (gameState == kStateRunning) GameSound::play(GameSound::Effect::CrashStep);
            gameOver();
            return;
        }
    }
    activeBlock = block;
    block->activateBlock(levelData.selectedBlockColor);
    if (block->isNewLevel()) {
        engine::debugLogf("Player reach level %d", block->getLevel());
        GameSound::play(GameSound::Effect::LevelStart);
    }

    const GameBlock::GameEnviroment env = block->getGameEnviroment();
    if (env.speed != noValue) speedEnviroment(env.speed);
    if (env.scale != noValue) scaleEnviroment(env.scale, env.scaleTime);
    if (env.angle != noValue) rotateEnviroment(env.angle, env.angleTime);

    if (block->hasMessage()) addMessage(block->getMessage());
}

// Sets only the goal; updateRunningGame() eases speedFactor towards it.
void Game::speedEnviroment(float speed) { targetSpeedFactor = speed; }

void Game::scaleEnviroment(float scale, float seconds) {
    // A scale action still running would keep writing the scale alongside the new one, so it is
    // stopped first. Its own tag leaves a rotation in progress untouched.
    environmentNode->stopActionByTag(scaleActionTag);
    engine::Action* action = engine::ScaleTo::create(seconds, scale);
    action->setTag(scaleActionTag);
    environmentNode->runAction(action);
}

// Takes degrees, the node's own unit, and replaces only an earlier rotation, so zoom and tilt can
// run together.
void Game::rotateEnviroment(float degrees, float seconds) {
    environmentNode->stopActionByTag(rotateActionTag);
    engine::Action* action = engine::RotateTo::create(seconds, degrees);
    action->setTag(rotateActionTag);
    environmentNode->runAction(action);
}

// With no active block in a window 600 points high this gives 300, which gameStart() negates to
// place the track at -300.
float Game::getActiveBlockY() const {
    // Without a runner or a block under it the track settles at half the window's height.
    if (activeBlock != nullptr && runner != nullptr) return activeBlock->getBlockPositionY(runner->getPosition());
    return winSize().height * 0.5f;
}

void Game::updateEnviromentLocation() {
    if (runner == nullptr) return;
    // The track moves opposite to the runner, covering a fixed share of the remaining distance per
    // call. If the rate were 0.1, a track at -300 with the runner at 400 would go to -310, then
    // -319.
    trackNode->setPositionY(trackNode->getPositionY() +
                            (-runner->getPositionY() - trackNode->getPositionY()) * kFollowRate);
}

void Game::drawTest() {
    if (collisionDrawNode == nullptr) return;
    // Draw nodes accumulate shapes, so without clearing, earlier positions would remain visible.
    collisionDrawNode->clear();
    for (const auto& object : objects) object->testDrawCollisions(collisionDrawNode);
    if (runner != nullptr) runner->testDrawCollisions(collisionDrawNode);
}

namespace {

// Whether a pixel of the window shows between world x `from` and `to` (from < to): blocks
// placed one after another drift apart by less than a pixel's thousandth, and such a gap
// hides what lies behind it unless a pixel centre falls into it. A margin of the GPU's
// finest step (1/256 pixel) keeps the answer on the safe side.
bool showsBetween(float from, float to) {
    const engine::GLView* view = engine::Director::getInstance().getOpenGLView();
    if (view == nullptr) return true;
    constexpr double kSnap = 1.0 / 256.0;
    const double scale = view->getScaleX();
    const double origin = view->getViewport().origin.x;
    const double first = origin + from * scale - kSnap;
    const double last = origin + to * scale + kSnap;
    // The first pixel centre at or after `first`.
    const double centre = std::ceil(first - 0.5) + 0.5;
    return centre < last;
}

}  // namespace

float Game::getHeightHiddenByTrack() const {
    const float windowWidth = winSize().width;
    coverSpans.clear();
    for (const engine::Ref<GameBlock>& block : blocks) {
        if (!block->isVisible() || block->getDisplayedOpacity() != 255 || !block->hasOpaqueBody()) continue;
        const glm::mat4 m = block->getNodeToWorldTransform();
        // Sheared by its slope a block keeps upright sides; turned it does not.
        if (m[1][0] != 0.0f || !(m[0][0] > 0.0f) || !(m[1][1] > 0.0f)) return 0.0f;
        const engine::Size size = block->getSizeInPixels();
        const auto worldY = [&m](float x, float y) { return m[0][1] * x + m[1][1] * y + m[3][1]; };
        // The body: below the top row to the bottom, in the block's space from its top-left.
        const float bottom = std::max(worldY(0.0f, -size.height), worldY(size.width, -size.height));
        if (bottom > 0.0f) continue;
        const float left = m[3][0];
        const float right = m[0][0] * size.width + m[3][0];
        if (right <= 0.0f || left >= windowWidth) continue;
        coverSpans.push_back({left, right, std::min(worldY(0.0f, -GameBlock::kTile), worldY(size.width, -GameBlock::kTile))});
    }
    std::sort(coverSpans.begin(), coverSpans.end(), [](const CoverSpan& a, const CoverSpan& b) { return a.left < b.left; });
    float reach = 0.0f;
    float height = std::numeric_limits<float>::infinity();
    for (const CoverSpan& span : coverSpans) {
        if (span.left > reach && showsBetween(reach, span.left)) return 0.0f;
        reach = std::max(reach, span.right);
        height = std::min(height, span.top);
        if (reach >= windowWidth) return std::max(height, 0.0f);
    }
    return 0.0f;
}

// The view is described by the track's offset and the environment's scale; the `camera` member
// only draws the scenery and has no part in it.
engine::Vec2 Game::getCameraPosition() const { return trackNode->getPosition(); }

float Game::getCameraScale() const { return environmentNode->getScaleX(); }

float Game::getOutputLimit() { return -kOutputLimitWidths * winSize().width; }

void Game::gameOver() {
    if (gameState != kStateRunning) return;
    gameState = kStateOver;
    GameSound::stopMusic();
    if (runner != nullptr) runner->setAnimation(GameRunner::kDeathAnimation, false);
    // At the menu's origin, the centre of the window; "STOP DEMO" stays.
    if (RoundButton* over = createExitButton("GAME OVER"); over != nullptr && menu != nullptr) {
        menu->addChild(over);
        gameOverButton = over;
    }
}

void Game::exitDemo(engine::Node*) {
    if (!canExit) return;
    GameSound::play(GameSound::Effect::ButtonTap);
    // Without a page to go to the run stays on screen rather than leaving nothing behind.
    StartPage* page = StartPage::createStartPage();
    if (page == nullptr) {
        engine::debugLogf("Game: no start page could be made; the run stays");
        return;
    }
    replaceAppLayer(page);
    canExit = false;
}

void Game::addMessage(std::string text) {
    GameMessage* message = GameMessage::createGameMessage();
    if (message == nullptr) return;
    message->setup(std::move(text));
    message->build();
    // Runs before the new message joins the list; the other way round, the new message would be
    // animated out with its own group.
    removeMessagesWithGroup(message->getGroup());
    messages.emplace_back(message);
    addChild(message);
}

// Matches by address and ignores a message that is not listed. It drops the list's hold only and
// does not detach the node. The return straight after the erase matters, because the iterator is
// no longer valid.
void Game::removeMessage(GameMessage* message) {
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (it->get() == message) {
            messages.erase(it);
            return;
        }
    }
}

void Game::removeMessagesWithGroup(GameMessage::GameMessageGroup group) {
    for (std::size_t i = messages.size(); i-- > 0;) {
        // Only starts the exit; the entry stays listed until removeMessage() is called for it.
        // Counting down keeps the remaining indices valid if a message removes itself during the
        // call.
        if (messages[i]->getGroup() == group) messages[i]->animateOut();
    }
}

void Game::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::EventTouch*) {
    const int64_t now = engine::clock().milliseconds();
    // Keyed by touch id, so several fingers are timed independently, and a reused id overwrites
    // its old time.
    for (std::size_t i = touches.size(); i-- > 0;) touchStartTimes[touches[i]->getId()] = now;
}

void Game::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::EventTouch*) {
    const int64_t now = engine::clock().milliseconds();
    for (std::size_t i = touches.size(); i-- > 0;) {
        const engine::Touch* touch = touches[i];
        const auto started = touchStartTimes.find(touch->getId());
        // A touch whose beginning was not seen here has no duration and is ignored.
        if (started == touchStartTimes.end()) continue;
        const int64_t duration = now - started->second;
        // Judged from the two end points and the time between them: began at 1000 ms and ended at
        // 1180 gives 180. The path in between plays no part.
        touchSwipe(moonquill::gestureRecognizer::touchSwipe(touch->getStartLocation(), touch->getLocation(), duration));
        touchStartTimes.erase(started);
    }
}

void Game::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::EventTouch* event) {
    // A cancelled touch is judged like a lifted one, so it can still count as a swipe, and its
    // start time is cleared too.
    onTouchesEnded(touches, event);
}

void Game::touchSwipe(moonquill::gestureRecognizer::Swipe swipe) {
    using moonquill::gestureRecognizer::Swipe;
    if (gameState != kStateRunning) return;
    int steps = 0;
    if (swipe == Swipe::Up) {
        steps = 1;
    } else if (swipe == Swipe::Down) {
        steps = -1;
    } else {
        return;
    }
    if (activeBlock != nullptr) {
        activeBlock->swipe(steps);
        GameSound::play(GameSound::Effect::Swipe);
    }
    removeMessagesWithGroup(GameMessage::GroupSwipe);
}

void Game::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    mq::AppLayer::describe(fields);
    fields.emplace_back("gameState", std::to_string(gameState));
    // -1 stands for no active block.
    fields.emplace_back("activeBlock", std::to_string(activeBlock != nullptr ? activeBlock->getSequenceNumber() : -1));
    fields.emplace_back("speedFactor", engine::formatString("%g", static_cast<double>(speedFactor)));
}
