// ActionManager: runs the actions of every node. The Director calls update(dt) once per
// frame, before the scheduled per-frame updates. An action added during frame N is first
// stepped in frame N+1; an action that finishes is removed and its completion (the
// callbacks inside it) has run by the end of that step. Actions of a node removed with
// cleanup are dropped. Order: nodes in the order they first got an action, and each
// node's actions in the order they were added.
#pragma once

#include <cstddef>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    static ActionManager& getInstance();

    // Starts `action` on `target` (both retained while it runs): the action reads the
    // target's state now and first steps in the next update. `paused` applies when the
    // target has no actions yet (its actions then wait for resumeTarget).
    void addAction(Action* action, Node* target, bool paused = false);
    // Removing stops the action at once; safe from inside any action's callback, including
    // the action being removed. An action that is no longer running is ignored.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;
    // Only targets that have actions can be paused; the pause ends with their last action.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    ActionManager() = default;
    struct Impl;
    Impl* impl();
    const Impl* impl() const;
};

}  // namespace engine
