// In-game hint messages: the message table, their look and their fades.
#include "game/level/GameMessage.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/Sequence.h"
#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/scene/JsonString.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppLanguage.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

namespace {

constexpr const char* kFont = "fonts/LilitaOne.ttf";
constexpr const char* kSection = "game-messages";

}  // namespace

GameMessage* GameMessage::createGameMessage() {
    return engine::Factory::make<GameMessage>([](GameMessage& message) { return message.init(); });
}

GameMessage::~GameMessage() = default;

// Must run before build(), which draws by the group chosen here. The unchanged text is kept
// because createTextLabel() looks up the shown wording with it.
void GameMessage::setup(std::string messageText) {
    text = std::move(messageText);
    if (text == "SWIPE UP") {
        group = GroupSwipe;
        messageType = TypeSwipeUp;
    } else if (text == "SWIPE DOWN") {
        group = GroupSwipe;
        messageType = TypeSwipeDown;
    } else if (text == "NOW RUN") {
        group = GroupTimed;
        messageType = TypeNowRun;
    } else {
        group = GroupNone;
        messageType = TypeNone;
    }
}

void GameMessage::build() {
    // The fades run on the layer, not on its children; without the cascade, text and arrow would
    // stay opaque while the layer faded.
    setCascadeOpacityEnabled(true);
    switch (group) {
        case GroupSwipe: buildSwipe(); break;
        case GroupTimed: buildText(); break;
        case GroupNone: break;
    }
}

// Null when the label cannot be made, so both callers check before adding it.
engine::Node* GameMessage::createTextLabel() const {
    const std::string shown = mq::AppLanguage::getInstance()->getString(kSection, text);
    engine::Label* label = engine::Label::createWithTTF(shown, kFont, kFontSize);
    if (label == nullptr) return nullptr;
    const engine::Size screen = engine::Director::getInstance().getVisibleSize();
    label->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    label->setPosition(screen.width * 0.5f, screen.height * 0.25f);
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->enableOutline(engine::Color4B(0, 0, 0, 255), 3);
    label->enableShadow(engine::Color4B(0, 0, 0, 160), engine::Size(0.0f, -30.0f), 0);
    return label;
}

// Text and arrow are optional on their own: if one cannot be created, the other is still shown.
void GameMessage::buildSwipe() {
    engine::Node* label = createTextLabel();
    engine::Sprite* arrow =
        engine::Sprite::createWithSpriteFrameName(messageType == TypeSwipeUp ? "swipe/up.png" : "swipe/down.png");
    if (label != nullptr) addChild(label);
    if (arrow != nullptr) {
        const engine::Size screen = engine::Director::getInstance().getVisibleSize();
        // Text above the point, arrow hanging below it.
        arrow->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        // The same point as the label's: on a 1920 by 1080 view both stand at (960, 270), and only
        // their anchors keep them apart.
        arrow->setPosition(screen.width * 0.5f, screen.height * 0.25f);
        addChild(arrow);
    }
    // Starts from transparent so that the fade-in has something to raise. No delay or removal
    // follows, so the hint stays until animateOut() is called.
    setOpacity(0);
    runAction(engine::FadeIn::create(kFadeInTime));
}

// One position serves every child, because text and arrow share the point and their anchors do the
// rest. Sizes are left alone.
void GameMessage::onFrameSizeChanged() {
    const engine::Size screen = engine::Director::getInstance().getVisibleSize();
    for (engine::Node* child : getChildren()) child->setPosition(screen.width * 0.5f, screen.height * 0.25f);
}

// The timer starts even without a label, so a message that could not draw its text still removes
// itself.
void GameMessage::buildText() {
    if (engine::Node* label = createTextLabel()) addChild(label);
    animateWithTimeOut(kTimedShowTime);
}

void GameMessage::animateWithTimeOut(float seconds) {
    setOpacity(0);
    // Ends any earlier fade or countdown, which would otherwise change the opacity alongside this
    // sequence and remove the message at its own time.
    stopAllActions();
    // With the 2.0 seconds that buildText() passes, removal comes after 0.1 + 2.0 + 0.25 = 2.35
    // seconds.
    runAction(engine::Sequence::create(engine::FadeIn::create(kFadeInTime), engine::DelayTime::create(seconds),
                                       engine::FadeOut::create(kFadeOutTime),
                                       engine::CallFunc::create([this] { removeMessage(); })));
}

// Stopping the running actions first keeps an unfinished fade-in, or a timed sequence, from
// working against this fade-out.
void GameMessage::animateOut() {
    stopAllActions();
    runAction(engine::Sequence::create(engine::FadeOut::create(kFadeOutTime),
                                       engine::CallFunc::create([this] { removeMessage(); })));
}

void GameMessage::removeMessage() {
    // Kept alive until this call returns: the game's list may hold the last reference.
    engine::Ref<GameMessage> self(this);
    stopAllActions();
    // There may be no game, in which case only the node tree is left. This step can drop the
    // game's reference, so the lines after it rely on self.
    if (Game* game = AppData::getInstance()->game) game->removeMessage(this);
    removeFromParent();
}

// The base layer's fields come first. The text is quoted for JSON, while group and type are
// written as bare numbers.
void GameMessage::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Layer::describe(fields);
    fields.emplace_back("text", engine::jsonQuote(text));
    fields.emplace_back("group", std::to_string(static_cast<int>(group)));
    fields.emplace_back("messageType", std::to_string(messageType));
}
