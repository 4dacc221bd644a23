/*
 * Builds the page's node tree, keeps it laid out and turns presses into a game start.
 * createStartPage runs the base init first and then setup, which adds the children back to front,
 * places the buttons, and starts the per-frame update and the key listener. Both buttons share one
 * callback into btnPress, which picks the action by the sender's tag, and the play cases end in
 * requestStartGame. A window change goes through onFrameSizeChanged, which repeats the placing
 * done in setup. Pieces that could not be made stay null, so each later use checks its pointer.
 */
#include "game/ui/StartPage.h"

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "game/app/AppLanguage.h"
#include "game/app/AppScene.h"
#include "game/level/Game.h"
#include "game/sound/GameSound.h"

namespace {

constexpr const char* kTextSection = "interface-levels";
constexpr engine::Color3B kPlayColor{255, 255, 0};
// How much of world 1 the bar shows as played.
constexpr float kWorldProgress = 31.0f;
// 31 of 250 is 12.4 percent. Both numbers are constants, so the bar reads the same whatever has
// been played.
constexpr float kWorldTotal = 250.0f;

}  // namespace

StartPage::StartPage() {
    menu = engine::Menu::create();
    if (menu != nullptr) {
        menu->retain();  // until setup adds it to the page
        // The buttons fade in and out with the page.
        menu->setCascadeOpacityEnabled(true);
    }
}

StartPage::~StartPage() {
    // Balances the retain in the constructor. That reference is held for the page's whole life,
    // beside the one the tree takes in setup.
    if (menu != nullptr) menu->release();
    // The listener's lambda captures this page, so leaving it registered would let a key call into
    // a destroyed object. It is null when init failed and setup never ran.
    if (keyListener) engine::Director::getInstance().getEventDispatcher().removeEventListener(keyListener.get());
}

StartPage* StartPage::createStartPage() {
    StartPage* page = engine::Factory::make<StartPage>([](StartPage& made) { return made.init(); });
    if (page != nullptr) page->setup();
    return page;
}

// Meant to run once per page, because each call makes and adds new children. The order of the
// addChild calls is the drawing order.
void StartPage::setup() {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    background = engine::LayerColor::create(kBackgroundColor, win.width, win.height);
    if (background != nullptr) {
        background->setPosition(0.0f, 0.0f);
        addChild(background);
    }

    outline = Outline3D::createOutline3D();
    if (outline != nullptr) addChild(outline);

    // Above its outline, below the buttons.
    headModel = GameObject3D::createGameObject3D("spy");
    if (headModel != nullptr) {
        headModel->setScale(kModelScale);
        // Shares of the window, not points: in a 960 by 640 window the character stands at (720,
        // 224). onFrameSizeChanged repeats this formula, so change both together.
        headModel->setPosition(win.width * kModelX, win.height * kModelY);
        headModel->addComponent(GameObject3D::kHeadAttachment, "3d/human/models/head/h-exp3.c3b", GameObject3D::kSkinTag);
        headModel->setAnimation(kIdleAnimation, true);
        headModel->setObjTexture("male_white");
        headModel->setRotation3D(glm::vec3(0.0f, kModelTurnY, 0.0f));
        addChild(headModel);
    }

    // Holds a plain pointer to the page, and each button gets a copy, so no button may run it
    // after the page is gone.
    const engine::MenuItem::Callback callback = [this](engine::Node* sender) { btnPress(sender); };
    if (menu != nullptr) addChild(menu);

    playButton = RoundButton::createRoundButton(callback);
    if (playButton != nullptr && menu != nullptr) {
        const std::string text = mq::AppLanguage::getInstance()->getString(kTextSection, "PLAY DEMO");
        playButton->setTag(kTagPlay);
        playButton->setText(text);
        playButton->setBtnColor(kPlayColor);
        menu->addChild(playButton);
    }

    worldButton = WorldButton::createWorldButton(callback);
    if (worldButton != nullptr && menu != nullptr) {
        const std::string text = mq::AppLanguage::getInstance()->getString(kTextSection, "World 1:Forest");
        worldButton->setTag(kTagWorldSelect);
        worldButton->setText(text);
        worldButton->setPercentage(kWorldProgress, kWorldTotal);
        // Anchored at its bottom centre, so the y given in sizeDidChange is the height of the
        // button's lower edge.
        worldButton->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        menu->addChild(worldButton);
    }

    sizeDidChange();
    scheduleUpdate();

    keyListener.reset(engine::EventListenerKeyboard::create());
    // Acting on the release gives one activation per keystroke, however long the key is held down.
    keyListener->onKeyReleased = [this](engine::KeyCode key, engine::EventKeyboard*) {
        if ((key == engine::KeyCode::Enter || key == engine::KeyCode::Space) && playButton != nullptr) {
            playButton->activate();
        }
    };
    engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(keyListener.get(), this);
    GameSound::playMusic(GameSound::Music::StartPage);
}

void StartPage::update(float /*dt*/) {
    // The model is animated, so an outline drawn once would no longer fit its pose on the next
    // frame.
    if (outline != nullptr && headModel != nullptr) outline->drawWith(headModel);
}

void StartPage::btnPress(engine::Node* sender) {
    if (sender == nullptr) return;
    // Sounds for every sender that is not null, including a press that requestStartGame then
    // ignores because the page is leaving.
    GameSound::play(GameSound::Effect::ButtonTap);
    switch (sender->getTag()) {
    case kTagPlay:
        requestStartGame();
        break;
    case kTagDailySurvival:
        engine::debugLogf("BTN_DAILY_SURVIVAL PRESS");
        break;
    case kTagWorldSelect:
        engine::debugLogf("BTN_WORLD_SELECT PRESS");
        requestStartGame();
        break;
    case kTagLevelSelection:
        engine::debugLogf("BTN_LEVEL_SELECTION PRESS");
        break;
    default:
        break;
    }
}

void StartPage::requestStartGame() {
    // The page leaves once and starts one game, however often it is pressed meanwhile.
    if (leaving) return;
    // Made before the page is touched: if this fails, leaving is still false, the page stays
    // usable and the next press tries again.
    Game* game = Game::createGameLayer();
    if (game == nullptr) {
        engine::debugLogf("Start page: no game layer could be made; the page stays");
        return;
    }
    leaving = true;
    mq::AppScene* scene = mq::AppScene::getInstance();
    scene->removeAppLayer(this);
    scene->addAppLayer(game, 1);
}

void StartPage::onFrameSizeChanged() {
    // Comes first because sizeDidChange reads layoutMargin and screenCenter, which this class
    // itself never sets.
    Interface::onFrameSizeChanged();
    const engine::Size win = engine::Director::getInstance().getWinSize();
    if (background != nullptr) background->setContentSize(win);
    if (headModel != nullptr) headModel->setPosition(win.width * kModelX, win.height * kModelY);
    if (menu != nullptr) menu->setPosition(win.width * 0.5f, win.height * 0.5f);
    sizeDidChange();
}

// Subtracting the centre turns window coordinates into menu coordinates. With the centre at (480,
// 320) and a margin of (20, 20), the left slot is at (-460, -300), the world button at (0, -300)
// and the right slot at (460, -300). The play button is not placed here: it keeps the menu's
// origin, the middle of the window.
void StartPage::sizeDidChange() {
    const engine::Vec2 m = layoutMargin;
    const engine::Vec2 c = screenCenter;
    if (cornerButtonLeft != nullptr) cornerButtonLeft->setPosition(m - c);
    if (worldButton != nullptr) worldButton->setPosition(0.0f, m.y - c.y);
    if (cornerButtonRight != nullptr) cornerButtonRight->setPosition(c.x - m.x, m.y - c.y);
}
