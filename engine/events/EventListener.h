// EventListener: the base of the objects that receive input from the EventDispatcher. It
// carries the kind of listener, an enabled switch and where it is registered (the node
// whose place in the scene graph orders it, or a fixed priority). It is reference counted;
// the dispatcher holds it while it is registered. The callbacks live in the subclasses
// (touch listeners, the keyboard listener).
#pragma once

#include "engine/core/RefCounted.h"

namespace engine {

class EventDispatcher;
class Node;

class EventListener : public RefCounted {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard };

    Type getType() const { return type; }
    // A disabled listener stays registered and receives nothing.
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }
    bool isRegistered() const { return dispatcher != nullptr; }
    // The node it follows in the scene graph, or null for a fixed-priority listener.
    Node* getSceneGraphNode() const { return node; }
    int getFixedPriority() const { return fixedPriority; }
    // False when the listener lacks a callback it needs to be registered.
    virtual bool checkAvailable() const = 0;

protected:
    explicit EventListener(Type kind) : type(kind) {}

private:
    friend class EventDispatcher;
    Type type;
    bool enabled = true;
    EventDispatcher* dispatcher = nullptr;  // set while registered
    Node* node = nullptr;                   // not retained: its destruction unregisters us
    int fixedPriority = 0;
};

}  // namespace engine
