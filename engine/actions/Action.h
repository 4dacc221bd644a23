// Action: something that changes a node over time. The ActionManager steps every running
// action once per frame with the frame's dt; an action reports done when it has run its
// course. Finite-time actions have a duration; interval actions map elapsed time to a
// progress t in [0, 1] and call update(t). Actions are reference counted and autoreleased
// by their factories, like nodes.
#pragma once

#include "engine/core/RefCounted.h"

namespace engine {

class Node;

class Action : public RefCounted {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to `target` and resets its progress.
    virtual void startWithTarget(Node* target);
    // Called when the action is removed before or after finishing.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by `dt` seconds (called once per frame by the manager).
    virtual void step(float dt);
    // Applies progress t in [0, 1].
    virtual void update(float t);

    Node* getTarget() const { return target; }
    Node* getOriginalTarget() const { return originalTarget; }
    void setTag(int t) { tag = t; }
    int getTag() const { return tag; }

protected:
    Action() = default;
    // The action holds no reference of its own: the ActionManager holds the target (and the
    // action) while the action runs, so a node lives until its actions end or are removed.
    // A RepeatForever never ends: removing its node with cleanup stops it; without cleanup
    // the node lives and runs on after its last owner lets go.
    Node* target = nullptr;
    Node* originalTarget = nullptr;
    int tag = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration; }
    void setDuration(float seconds) { duration = seconds; }

protected:
    float duration = 0.0f;
};

}  // namespace engine
