/*
 * Runs a screen's entry and exit as pairs of actions: a zoom beside a fade, with a callback queued
 * behind the fade to report the end. Coming in ends in layerDidAppear, which turns input on; going
 * out ends in layerDidDisappear, which detaches the layer and asks the root scene to drop unused
 * textures.
 */
#include "game/app/AppLayer.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/app/Director.h"
#include "engine/actions/Sequence.h"
#include "game/app/AppScene.h"

namespace mq {

namespace {
constexpr float kHiddenScale = 5.0f;
constexpr float kInDuration = 0.5f;
constexpr float kOutDuration = 0.25f;
constexpr float kFadeEaseRate = 1.0f;
}  // namespace

// With cascading on, the fades set on the layer reach its children too.
AppLayer::AppLayer() { setCascadeOpacityEnabled(true); }

AppLayer::~AppLayer() = default;

void AppLayer::layerDidAppear() { activateEvents(); }

void AppLayer::onFrameSizeChanged() { setContentSize(engine::Director::getInstance().getWinSize()); }

void AppLayer::layerDidDisappear() {
    // Removal may drop the last reference to this layer, so nothing after it may use a member; the
    // texture release runs on the scene instead.
    removeFromParentAndCleanup(true);
    AppScene::getInstance()->releaseUnusedTextures();
}

void AppLayer::animateIn() {
    setScale(kHiddenScale);
    setOpacity(0);
    stopAllActions();
    auto* done = engine::CallFunc::create([this] { animateInDone(); });
    runAction(engine::ScaleTo::create(kInDuration, 1.0f));
    // The callback waits for the fade alone, so the zoom must not last longer than the fade.
    runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::FadeIn::create(kInDuration), kFadeEaseRate), done));
}

void AppLayer::animateInDone() { layerDidAppear(); }

// Running actions are left alone: leaving while still coming in overlaps both.
void AppLayer::animateOut() {
    auto* done = engine::CallFunc::create([this] { animateOutDone(); });
    runAction(engine::ScaleTo::create(kOutDuration, kHiddenScale));
    runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::FadeOut::create(kOutDuration), kFadeEaseRate), done));
}

void AppLayer::animateOutDone() { layerDidDisappear(); }

void AppLayer::removeAppLayer() {
    deactivateEvents();
    layerWillDisappear();
    animateOut();
}

void AppLayer::replaceAppLayer(AppLayer* next) {
    removeAppLayer();
    // Both screens overlap: the old one is gone after 0.25 s, the new one is in place after 0.5 s.
    AppScene::getInstance()->addAppLayer(next, 1);
}

}  // namespace mq
