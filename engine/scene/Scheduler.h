// Scheduler: the per-frame update calls of nodes. Nodes that call scheduleUpdate() have
// update(dt) called once per frame, in the order they were scheduled, after the actions
// have advanced. A node scheduled during a frame is first updated in the next frame; a
// node unscheduled (or destroyed) during a frame is not called again.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    static Scheduler& getInstance();

    void scheduleUpdate(Node* node);  // a second call does nothing
    void unscheduleUpdate(Node* node);
    bool isScheduled(const Node* node) const;
    std::size_t size() const;
    void update(float dt);
    void clear();

private:
    Scheduler() = default;
    std::vector<Node*> nodes;   // not retained: nodes unschedule themselves when destroyed
    std::vector<Node*> added;   // scheduled during the current update
    bool updating = false;
};

}  // namespace engine
