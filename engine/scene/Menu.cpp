/*
 * Follows one touch from its beginning to its end and activates the item it was made on. init()
 * creates the listener whose lambdas forward to the private handlers. onTouchBegan stores the item
 * in trackedItem, onTouchMoved switches its selected state, and onTouchEnded activates it if the
 * touch is still over it. Ending, cancelling and leaving the scene all go through stopTracking,
 * which frees the menu for the next touch.
 */
#include "engine/scene/Menu.h"

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return Factory::make<Menu>([&](Menu& menu) { return menu.initWithItems(items); });
}

Menu::~Menu() {
    // The listener's lambdas capture this, so it has to leave the dispatcher before the menu is
    // gone. It is null when init() failed early.
    if (listener) Director::getInstance().getEventDispatcher().removeEventListener(listener.get());
}

bool Menu::init() {
    if (!Layer::init()) return false;
    // A layer placed by its bottom-left corner at the window centre: so its origin, where
    // items stand by default, is the centre of the window.
    const Size win = Director::getInstance().getWinSize();
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));

    listener = Ref<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, EventTouch*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch, EventTouch*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch, EventTouch*) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch*, EventTouch*) { onTouchCancelled(); };
    Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener.get(), this);
    return true;
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!init()) return false;
    for (MenuItem* item : items) {
        if (item) addChild(item);
    }
    return true;
}

void Menu::onExit() {
    // An item still tracked after the exit would make onTouchBegan refuse every later touch.
    stopTracking();
    Layer::onExit();
}

bool Menu::canTakeTouches() const {
    if (!enabledState || !isVisible()) return false;
    // Node::visit skips everything under a hidden node, so a menu below one is not on screen and
    // must not take taps.
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::getItemForTouch(const Touch* touch) const {
    // Item rects are in the menu's space, so the touch is converted once and compared with each of
    // them.
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    const std::vector<Node*>& items = getChildren();
    // Drawn last is on top.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::isOnTrackedItem(const Touch* touch) const {
    // The item may have been taken out of the menu during the touch. The Ref keeps it alive, but
    // it can no longer be tapped.
    if (!trackedItem || trackedItem->getParent() != this) return false;
    if (!trackedItem->isVisible() || !trackedItem->isEnabled()) return false;
    return trackedItem->rect().containsPoint(convertToNodeSpace(touch->getLocation()));
}

void Menu::stopTracking() {
    if (!trackedItem) return;
    // The member is emptied before unselected() runs, so an override that leads back here finds
    // nothing to do. The local reference keeps the item alive until the call returns.
    const Ref<MenuItem> item = std::move(trackedItem);
    trackedItem = nullptr;
    if (item->isSelected()) item->unselected();
}

bool Menu::onTouchBegan(Touch* touch) {
    if (trackedItem || !canTakeTouches()) return false;
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    trackedItem = Ref<MenuItem>(item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!trackedItem) return;
    const bool inside = isOnTrackedItem(touch);
    if (inside && !trackedItem->isSelected()) trackedItem->selected();
    if (!inside && trackedItem->isSelected()) trackedItem->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!trackedItem) return;
    // The callback may remove the menu (or everything around it).
    const Ref<Menu> keep(this);
    // Both the test and the copy come before stopTracking, which empties trackedItem.
    const bool tapped = isOnTrackedItem(touch);
    const Ref<MenuItem> item = trackedItem;
    stopTracking();
    if (tapped) item->activate();
}

void Menu::onTouchCancelled() { stopTracking(); }

}  // namespace engine
