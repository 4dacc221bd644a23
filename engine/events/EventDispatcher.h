// EventDispatcher: delivers touch and key input to listeners. Scene-graph listeners follow a node:
// they hear only while that node is in the running scene, and the node drawn on top hears
// first (the reverse of drawing order, local z-order included). Fixed-priority listeners
// hear before them (priority < 0) or after them (priority > 0), lowest first. The host
// queues raw touches and keys as they arrive; the Director dispatches the queue at the
// start of each frame, in arrival order, and an observer may watch each queued input as
// it is dispatched (what the host records). It does not do gestures or mouse input.
//
// Use: create a listener, set its callbacks, add it with a node or a priority; remove it
// when its owner goes (a node's destruction removes the listeners that follow it). Adding
// and removing is safe inside callbacks: a listener removed during an event hears nothing
// more, one added during an event hears from the next event on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"

namespace engine {

class EventListenerTouchOneByOne;
class Node;

class EventDispatcher {
public:
    // One raw input as queued: a touch of finger `id` at `point` (design units), or a key.
    struct QueuedInput {
        enum class Kind { Touch, Key };
        Kind kind = Kind::Touch;
        EventTouch::EventCode phase = EventTouch::EventCode::Began;
        int id = 0;
        Vec2 point;
        KeyCode key = KeyCode::Back;
        bool pressed = false;
    };
    using DispatchObserver = std::function<void(const QueuedInput&)>;

    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // --- Listeners (each retained while registered; a listener belongs to one dispatcher
    // at a time, and one without its needed callbacks is refused) ---------------------------
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `priority` must not be 0, which stands for the scene graph (asserted; 0 is taken as 1).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    // Listeners that follow `target` (and, with `recursive`, its descendants).
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllListeners();
    std::size_t getListenerCount() const { return listeners.size(); }

    // A disabled dispatcher drops every event it is given.
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // --- Input -----------------------------------------------------------------------------
    // Queues one raw touch event for the next dispatchQueued(); `designPoint` in design units.
    void queueTouch(EventTouch::EventCode phase, int id, Vec2 designPoint);
    // Queues a key going down (`pressed`) or coming up.
    void queueKey(KeyCode key, bool pressed);
    std::size_t getQueuedCount() const { return queue.size(); }
    // Dispatches everything queued so far, over the Director's running scene.
    void dispatchQueued();
    // The same over the tree under `sceneRoot` (null: only fixed-priority listeners hear).
    // Consecutive events of one phase for different fingers form one event; a move or end
    // of a finger that is not down is dropped; a finger that goes down while the dispatcher
    // thinks it is still down first gets its old touch cancelled.
    void dispatchQueued(Node* sceneRoot);
    // Delivers one event at once (the queue is bypassed; touch state is the caller's).
    void dispatchTouchEvent(EventTouch& event, Node* sceneRoot);
    // Delivers a key event at once to every keyboard listener that can hear, in order.
    void dispatchKeyboardEvent(EventKeyboard& event, Node* sceneRoot);
    // Called with every queued input, in queue order, as dispatchQueued takes it (also
    // a touch that is then dropped, and input a disabled dispatcher drops); empty stops
    // it. Input cleared before its frame is not seen.
    void setDispatchObserver(DispatchObserver observer) { dispatchObserver = std::move(observer); }
    // Drops queued input and forgets touches in progress, without telling anyone.
    void clearQueue();
    // Touches down right now.
    std::size_t getActiveTouchCount() const { return activeTouches.size(); }

    // Called by Node's destructor: every dispatcher forgets the listeners that follow `node`.
    static void nodeDestroyed(const Node* node);

private:
    struct Registered {
        Ref<EventListener> listener;
        uint64_t arrival;  // order of addition, for ties
    };
    void add(EventListener* listener, Node* node, int priority);
    void unregister(EventListener* listener);
    std::vector<Ref<EventListener>> listenersInOrder(Node* sceneRoot) const;
    void collectDrawOrder(Node* node, std::vector<Node*>& out) const;
    bool deliverOne(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch& event);
    void send(EventTouch::EventCode code, const std::vector<Ref<Touch>>& touches, Node* sceneRoot);
    void endTouch(const Ref<Touch>& touch);
    bool canHear(const EventListener* listener) const;

    std::vector<Registered> listeners;  // in order of addition
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
    uint64_t nextArrival = 0;
    bool enabled = true;

    std::vector<QueuedInput> queue;
    DispatchObserver dispatchObserver;
    std::unordered_map<int, Ref<Touch>> activeTouches;  // by finger id
};

}  // namespace engine
