/*
 * Keeps the registered event listeners and delivers touches and keys to them, either directly or
 * from a queue emptied by dispatchQueued. `listeners` holds the owning references, while `byNode`
 * indexes the scene-graph ones by node with plain pointers, so the two must change together. Each
 * dispatch walks an ordered snapshot and checks every listener again just before its call, because
 * callbacks may add, remove or destroy listeners and nodes. `activeTouches` remembers the fingers
 * that are down from one queue run to the next, and one-by-one listeners remember which of those
 * touches they claimed.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/app/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Every dispatcher alive, so that a node's destruction reaches them all. Never destroyed:
// nodes die during static destruction too.
std::vector<EventDispatcher*>& liveDispatchers() {
    static auto* all = new std::vector<EventDispatcher*>();
    return *all;
}

bool endsTouch(EventTouch::EventCode code) {
    return code == EventTouch::EventCode::Ended || code == EventTouch::EventCode::Cancelled;
}

}  // namespace

EventDispatcher::EventDispatcher() { liveDispatchers().push_back(this); }

EventDispatcher::~EventDispatcher() {
    // Leaving the live list first means that nodes destroyed while the listeners are released no
    // longer call into this dispatcher.
    std::erase(liveDispatchers(), this);
    removeAllListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(node && "a scene-graph listener needs a node");
    if (!node) return;
    add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(priority != 0 && "priority 0 stands for the scene graph");
    // Where assertions are compiled out, 0 becomes 1, so the listener still counts as a fixed one
    // and is heard after the scene graph.
    add(listener, nullptr, priority == 0 ? 1 : priority);
}

// A listener carries a single dispatcher, node and priority, so it can be registered in one place
// at a time. A null node marks a fixed-priority listener, which is how the ordering tells the two
// kinds apart.
void EventDispatcher::add(EventListener* listener, Node* node, int priority) {
    assert(listener && "adding a null listener");
    if (!listener) return;
    assert(!listener->isRegistered() && "the listener is registered already");
    if (listener->isRegistered()) return;
    if (!listener->checkAvailable()) {
        androidLog(LogPriority::Warn, "engine", "event listener without its callbacks; not added");
        return;
    }
    listener->dispatcher = this;
    listener->node = node;
    listener->fixedPriority = priority;
    listeners.push_back(Registered{Ref<EventListener>(listener), nextArrival++});
    // Listeners on one node stay in the order they were added, and hear events in that order.
    if (node) byNode[node].push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener && listener->dispatcher == this) unregister(listener);
}

void EventDispatcher::unregister(EventListener* listener) {
    // Held to the end: dropping the last reference can destroy nodes (through the
    // callbacks' captures), and those destructions come back here.
    const Ref<EventListener> keep(listener);
    if (Node* node = listener->node) {
        auto it = byNode.find(node);
        if (it != byNode.end()) {
            std::erase(it->second, listener);
            // An empty list must not stay behind: the draw-order walk takes the presence of a key
            // to mean that the node has listeners.
            if (it->second.empty()) byNode.erase(it);
        }
    }
    // Clearing the dispatcher also silences the listener in a dispatch already under way, since
    // canHear compares this field before every call.
    listener->dispatcher = nullptr;
    listener->node = nullptr;
    if (listener->getType() == EventListener::Type::TouchOneByOne) {
        // Without this, a listener that is added again could still receive moves of a touch it
        // claimed in its earlier registration.
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches.clear();
    }
    auto it = std::find_if(listeners.begin(), listeners.end(),
                           [listener](const Registered& r) { return r.listener.get() == listener; });
    Ref<EventListener> registered;
    if (it != listeners.end()) {
        registered = std::move(it->listener);
        listeners.erase(it);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    if (auto it = byNode.find(target); it != byNode.end()) {
        // The list is copied with references because unregister erases from the very list being
        // walked, and drops its map entry when it empties.
        std::vector<Ref<EventListener>> doomed;
        doomed.reserve(it->second.size());
        for (EventListener* listener : it->second) doomed.emplace_back(listener);
        for (const auto& listener : doomed) {
            // Releasing an earlier listener can destroy nodes and so unregister later ones in this
            // copy; those are skipped.
            if (listener->dispatcher == this) unregister(listener.get());
        }
    }
    if (recursive) {
        // The children are held too, as releasing a listener may change the child list or destroy
        // a child during the walk.
        std::vector<Ref<Node>> children;
        for (Node* child : target->getChildren()) children.emplace_back(child);
        for (const auto& child : children) removeEventListenersForTarget(child.get(), true);
    }
}

void EventDispatcher::removeAllListeners() {
    std::vector<Registered> all;
    // Both containers are emptied before any listener is released. The references go when `all`
    // leaves scope, with every listener already detached, so a node destroyed at that point finds
    // nothing left to remove here.
    all.swap(listeners);
    byNode.clear();
    for (Registered& r : all) {
        r.listener->dispatcher = nullptr;
        r.listener->node = nullptr;
        if (r.listener->getType() == EventListener::Type::TouchOneByOne) {
            static_cast<EventListenerTouchOneByOne*>(r.listener.get())->claimedTouches.clear();
        }
    }
}

void EventDispatcher::nodeDestroyed(const Node* node) {
    for (EventDispatcher* dispatcher : liveDispatchers()) {
        // Without recursion the node serves only as a lookup key and is not dereferenced, which
        // matters because it is already being destroyed.
        if (!dispatcher->byNode.empty()) dispatcher->removeEventListenersForTarget(const_cast<Node*>(node), false);
    }
}

// --- Order ---------------------------------------------------------------------------------

void EventDispatcher::collectDrawOrder(Node* node, std::vector<Node*>& out) const {
    // The order in which Node::visit draws: children below z 0, the node, the others.
    const std::vector<Node*>& children = node->getChildren();
    // The scan stops at the first child with z 0 or more, so the split relies on children sorted
    // by z. For children at -1, 0 and 2 the order is: child -1, the node, child 0, child 2.
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], out);
    // Only nodes with a key in `byNode` are collected, which is what lets listenersInOrder use
    // at() on each of them.
    if (byNode.count(node) != 0) out.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

// Gives a snapshot ordered as negative priorities, scene-graph listeners from the top node down,
// then positive priorities. With fixed A at 3, B at -5, C at 3 and nodes drawn back then front,
// the result is B, front, back, A, C. Listeners on nodes outside `sceneRoot` are left out, as are
// all scene-graph ones when it is null.
std::vector<Ref<EventListener>> EventDispatcher::listenersInOrder(Node* sceneRoot) const {
    std::vector<const Registered*> fixed;
    for (const Registered& r : listeners) {
        if (!r.listener->node) fixed.push_back(&r);
    }
    // The sort has to be stable so that equal priorities keep their order of registration.
    std::stable_sort(fixed.begin(), fixed.end(), [](const Registered* a, const Registered* b) {
        return a->listener->fixedPriority < b->listener->fixedPriority;
    });

    std::vector<Ref<EventListener>> ordered;
    ordered.reserve(listeners.size());
    auto fixedIt = fixed.begin();
    for (; fixedIt != fixed.end() && (*fixedIt)->listener->fixedPriority < 0; ++fixedIt) {
        ordered.push_back((*fixedIt)->listener);
    }
    if (sceneRoot && !byNode.empty()) {
        std::vector<Node*> drawn;
        collectDrawOrder(sceneRoot, drawn);
        // Drawn last is on top, and hears first.
        for (auto node = drawn.rbegin(); node != drawn.rend(); ++node) {
            for (EventListener* listener : byNode.at(*node)) ordered.emplace_back(listener);
        }
    }
    for (; fixedIt != fixed.end(); ++fixedIt) ordered.push_back((*fixedIt)->listener);
    return ordered;
}

// Asked right before each delivery rather than when the snapshot is built, since an earlier
// callback may have removed or disabled the listener, or taken its node off the running scene.
bool EventDispatcher::canHear(const EventListener* listener) const {
    // A registered listener's node is alive: its destruction would have unregistered it.
    return listener->dispatcher == this && listener->enabled && (!listener->node || listener->node->isRunning());
}

// --- Delivery ------------------------------------------------------------------------------

bool EventDispatcher::deliverOne(EventListenerTouchOneByOne* listener, Touch* touch, EventTouch& event) {
    // Callbacks are copied before the call: a callback may replace itself.
    switch (event.getEventCode()) {
        case EventTouch::EventCode::Began: {
            const auto began = listener->onTouchBegan;
            // A touch that is declined here is never claimed, so this listener hears none of its
            // later phases.
            if (!began || !began(touch, &event)) return false;
            // The callback may have removed its own listener; a claim stored after that would
            // survive the clearing done by unregister.
            if (listener->dispatcher == this) listener->claimedTouches.emplace_back(touch);
            return true;
        }
        case EventTouch::EventCode::Moved: {
            if (!listener->claims(touch)) return false;
            if (const auto moved = listener->onTouchMoved) moved(touch, &event);
            // A claimed touch counts as delivered even when no callback is set, so a swallowing
            // listener still keeps it from the others.
            return true;
        }
        case EventTouch::EventCode::Ended:
        case EventTouch::EventCode::Cancelled: {
            if (!listener->claims(touch)) return false;
            // The claim goes before the callback runs, so a nested dispatch of the same touch from
            // inside it does not reach this listener twice.
            listener->forget(touch);
            const auto ended = event.getEventCode() == EventTouch::EventCode::Ended ? listener->onTouchEnded
                                                                                     : listener->onTouchCancelled;
            if (ended) ended(touch, &event);
            return true;
        }
    }
    return false;
}

void EventDispatcher::dispatchTouchEvent(EventTouch& event, Node* sceneRoot) {
    if (!enabled || event.getTouches().empty()) return;
    // The root, the listeners and the touches are all held until the end, because a callback may
    // switch scenes or drop the last other reference to any of them.
    const Ref<Node> keepRoot(sceneRoot);
    const std::vector<Ref<EventListener>> ordered = listenersInOrder(sceneRoot);
    if (ordered.empty()) return;
    std::vector<Ref<Touch>> keepTouches;
    for (Touch* touch : event.getTouches()) keepTouches.emplace_back(touch);

    // One-by-one listeners first, touch by touch; a swallowed touch goes no further.
    std::vector<Touch*> remaining = event.getTouches();
    for (Touch* touch : event.getTouches()) {
        for (const auto& listener : ordered) {
            if (listener->getType() != EventListener::Type::TouchOneByOne || !canHear(listener.get())) continue;
            auto* one = static_cast<EventListenerTouchOneByOne*>(listener.get());
            // Swallowing needs both a delivery and the flag. If fingers 1 and 2 begin together and
            // a swallowing listener claims 1, the all-at-once listeners below are passed only 2.
            if (deliverOne(one, touch, event) && one->isSwallowTouches()) {
                std::erase(remaining, touch);
                break;
            }
        }
    }
    if (remaining.empty()) return;

    for (const auto& listener : ordered) {
        if (listener->getType() != EventListener::Type::TouchAllAtOnce || !canHear(listener.get())) continue;
        auto* all = static_cast<EventListenerTouchAllAtOnce*>(listener.get());
        EventListenerTouchAllAtOnce::Callback callback;
        switch (event.getEventCode()) {
            case EventTouch::EventCode::Began: callback = all->onTouchesBegan; break;
            case EventTouch::EventCode::Moved: callback = all->onTouchesMoved; break;
            case EventTouch::EventCode::Ended: callback = all->onTouchesEnded; break;
            case EventTouch::EventCode::Cancelled: callback = all->onTouchesCancelled; break;
        }
        // The list passed leaves out swallowed touches, but the event itself still holds every
        // touch of the phase.
        if (callback) callback(remaining, &event);
    }
}

// --- Queue ---------------------------------------------------------------------------------

void EventDispatcher::queueTouch(EventTouch::EventCode phase, int id, Vec2 designPoint) {
    // `kind` keeps its default here; dispatchQueued treats whatever is not marked as a key as a
    // touch.
    QueuedInput input;
    input.phase = phase;
    input.id = id;
    input.point = designPoint;
    queue.push_back(input);
}

void EventDispatcher::queueKey(KeyCode key, bool pressed) {
    QueuedInput input;
    input.kind = QueuedInput::Kind::Key;
    input.key = key;
    input.pressed = pressed;
    queue.push_back(input);
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard& event, Node* sceneRoot) {
    if (!enabled) return;
    const Ref<Node> keepRoot(sceneRoot);
    // Keys have no claiming or swallowing: each keyboard listener able to hear gets the event, in
    // snapshot order.
    for (const auto& listener : listenersInOrder(sceneRoot)) {
        if (listener->getType() != EventListener::Type::Keyboard || !canHear(listener.get())) continue;
        auto* keyboard = static_cast<EventListenerKeyboard*>(listener.get());
        // Copied before the call: a callback may replace itself.
        const auto callback = event.isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
        if (callback) callback(event.getKeyCode(), &event);
    }
}

void EventDispatcher::dispatchQueued() { dispatchQueued(Director::getInstance().getRunningScene()); }

void EventDispatcher::send(EventTouch::EventCode code, const std::vector<Ref<Touch>>& touches, Node* sceneRoot) {
    std::vector<Touch*> raw;
    raw.reserve(touches.size());
    for (const auto& touch : touches) raw.push_back(touch.get());
    EventTouch event(code, std::move(raw));
    dispatchTouchEvent(event, sceneRoot);
}

void EventDispatcher::endTouch(const Ref<Touch>& touch) {
    // The touch is compared as well as the id, so a newer touch that has taken over the same id is
    // not dropped.
    if (auto it = activeTouches.find(touch->getId()); it != activeTouches.end() && it->second == touch) {
        activeTouches.erase(it);
    }
    // All one-by-one listeners are visited, as some never heard the end: one disabled after
    // claiming, or one behind a listener that swallowed it, would otherwise keep a stale claim.
    for (const Registered& r : listeners) {
        if (r.listener->getType() == EventListener::Type::TouchOneByOne) {
            static_cast<EventListenerTouchOneByOne*>(r.listener.get())->forget(touch.get());
        }
    }
}

// Neighbouring inputs of one phase from different fingers are merged into one event. Began 1,
// Began 2, Moved 1, Moved 2, Moved 1 is sent as Began {1, 2}, Moved {1, 2}, Moved {1}.
void EventDispatcher::dispatchQueued(Node* sceneRoot) {
    if (queue.empty()) return;
    // Input queued by a callback waits for the next frame.
    std::vector<QueuedInput> batch;
    batch.swap(queue);
    if (dispatchObserver) {
        // Called through a copy, so the observer may replace itself. It sees the whole batch
        // before any delivery, including inputs that are dropped further down.
        const DispatchObserver observer = dispatchObserver;
        for (const QueuedInput& input : batch) observer(input);
    }
    const Ref<Node> keepRoot(sceneRoot);

    std::vector<Ref<Touch>> group;  // one phase, distinct fingers
    EventTouch::EventCode groupCode = EventTouch::EventCode::Began;
    const auto flush = [&] {
        if (group.empty()) return;
        send(groupCode, group, sceneRoot);
        // Bookkeeping for an ended touch waits until after the send, because listeners need their
        // claims to receive the final phase.
        if (endsTouch(groupCode)) {
            for (const auto& touch : group) endTouch(touch);
        }
        group.clear();
    };
    const auto inGroup = [&group](int id) {
        return std::any_of(group.begin(), group.end(), [id](const Ref<Touch>& t) { return t->getId() == id; });
    };

    for (const QueuedInput& q : batch) {
        if (q.kind == QueuedInput::Kind::Key) {
            // Pending touches go out first so that a key does not overtake input queued before it.
            flush();
            EventKeyboard event(q.key, q.pressed);
            dispatchKeyboardEvent(event, sceneRoot);
            continue;
        }
        // A finger already in the group forces a flush as well: its Touch object is shared, and
        // moving it again would overwrite the position not yet sent.
        if (!group.empty() && (q.phase != groupCode || inGroup(q.id))) flush();
        if (q.phase == EventTouch::EventCode::Began) {
            if (activeTouches.count(q.id) != 0) {
                // The end of the old touch never came (focus lost, a dropped event).
                flush();
                // Looked up again because callbacks run by the flush may have cleared
                // `activeTouches`.
                if (auto it = activeTouches.find(q.id); it != activeTouches.end()) {
                    // A copy of the reference, since endTouch erases the map entry it came from.
                    const Ref<Touch> stale = it->second;
                    send(EventTouch::EventCode::Cancelled, {stale}, sceneRoot);
                    endTouch(stale);
                }
            }
            Ref<Touch> touch(Touch::create(q.id, q.point));
            activeTouches[q.id] = touch;
            group.push_back(std::move(touch));
            groupCode = q.phase;
            continue;
        }
        auto it = activeTouches.find(q.id);
        // Reached for a finger whose start was never seen or was forgotten by clearQueue; its
        // input is ignored until it begins anew.
        if (it == activeTouches.end()) continue;  // that finger is not down
        it->second->moveTo(q.point);
        group.push_back(it->second);
        groupCode = q.phase;
    }
    // The last group has no later input to push it out.
    flush();
}

// Touches are forgotten silently, with no Cancelled sent to listeners. A batch already being
// dispatched was swapped out of `queue`, so its remaining inputs still run, though moves and ends
// of the forgotten fingers are then ignored.
void EventDispatcher::clearQueue() {
    queue.clear();
    activeTouches.clear();
    for (const Registered& r : listeners) {
        if (r.listener->getType() == EventListener::Type::TouchOneByOne) {
            static_cast<EventListenerTouchOneByOne*>(r.listener.get())->claimedTouches.clear();
        }
    }
}

}  // namespace engine
