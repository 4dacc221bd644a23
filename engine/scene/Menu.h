// Menu: a full-window layer that turns taps on its MenuItem children into their callbacks.
// A new menu stands at the centre of the window with its origin there, so items are
// placed relative to the window centre. A tap is a touch that begins on an enabled, visible
// item and ends on that same item; only one touch is tracked at a time, a cancelled touch
// only unselects, and a claimed touch is not seen by listeners below the menu. It does not
// lay items out or draw anything itself.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class EventTouch;
class MenuItem;
class Touch;

class Menu : public Layer {
public:
    static Menu* create();                                        // autoreleased, empty
    static Menu* createWithItems(const std::vector<MenuItem*>& items);  // autoreleased
    ~Menu() override;

    bool init() override;
    bool initWithItems(const std::vector<MenuItem*>& items);

    // A disabled menu claims no touches.
    void setEnabled(bool enabled) { enabledState = enabled; }
    bool isEnabled() const { return enabledState; }

    void onExit() override;
    std::string_view getTypeName() const override { return "Menu"; }

protected:
    friend class Factory;
    Menu() = default;
    // The top-most enabled, visible item under the touch, or null.
    virtual MenuItem* getItemForTouch(const Touch* touch) const;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    bool canTakeTouches() const;
    bool isOnTrackedItem(const Touch* touch) const;
    void stopTracking();

    Ref<EventListenerTouchOneByOne> listener;
    Ref<MenuItem> trackedItem;  // the item the tracked touch began on, or null
    bool enabledState = true;
};

}  // namespace engine
