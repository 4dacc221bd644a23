// Touch listeners. The all-at-once listener receives every touch event with the list of its
// touches (what a game layer uses to see swipes anywhere). The one-by-one listener gets each
// touch alone: it claims a touch by returning true from onTouchBegan, then receives that
// touch's moves and its end; with swallowing on, a claimed touch goes to no listener after
// it (what menus use so that a tap on a button is not also a tap on the layer below).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventTouch.h"

namespace engine {

class EventListenerTouchAllAtOnce : public EventListener {
public:
    using Callback = std::function<void(const std::vector<Touch*>&, EventTouch*)>;

    static EventListenerTouchAllAtOnce* create();  // autoreleased

    bool checkAvailable() const override;

    // Any of them may be empty.
    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;

private:
    friend class Factory;
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

class EventListenerTouchOneByOne : public EventListener {
public:
    using BeganCallback = std::function<bool(Touch*, EventTouch*)>;
    using Callback = std::function<void(Touch*, EventTouch*)>;

    static EventListenerTouchOneByOne* create();  // autoreleased

    // Needs onTouchBegan: without it no touch could ever be claimed.
    bool checkAvailable() const override;

    // Default off.
    void setSwallowTouches(bool swallow) { swallowTouches = swallow; }
    bool isSwallowTouches() const { return swallowTouches; }

    BeganCallback onTouchBegan;
    Callback onTouchMoved;
    Callback onTouchEnded;
    Callback onTouchCancelled;

private:
    friend class EventDispatcher;
    friend class Factory;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool claims(const Touch* touch) const;
    void forget(const Touch* touch);
    bool swallowTouches = false;
    std::vector<Ref<Touch>> claimedTouches;  // claimed and not yet ended
};

}  // namespace engine
