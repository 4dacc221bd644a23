#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/Node.h"

namespace engine {

// Never destroyed: nodes released during static destruction still unschedule themselves.
Scheduler& Scheduler::getInstance() {
    static auto* instance = new Scheduler();
    return *instance;
}

void Scheduler::scheduleUpdate(Node* node) {
    assert(node != nullptr);
    if (node == nullptr || isScheduled(node)) return;
    (updating ? added : nodes).push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    if (node == nullptr) return;
    auto inNodes = std::find(nodes.begin(), nodes.end(), node);
    if (inNodes != nodes.end()) {
        // During a pass the slot is only emptied, so that the walk's indices stay valid;
        // the pass compacts the list when it ends.
        if (updating) {
            *inNodes = nullptr;
        } else {
            nodes.erase(inNodes);
        }
        return;
    }
    auto inAdded = std::find(added.begin(), added.end(), node);
    if (inAdded != added.end()) added.erase(inAdded);
}

bool Scheduler::isScheduled(const Node* node) const {
    if (node == nullptr) return false;
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end() ||
           std::find(added.begin(), added.end(), node) != added.end();
}

std::size_t Scheduler::size() const {
    const auto live = std::count_if(nodes.begin(), nodes.end(), [](const Node* n) { return n != nullptr; });
    return static_cast<std::size_t>(live) + added.size();
}

void Scheduler::update(float dt) {
    assert(!updating && "Scheduler::update called from inside an update");
    if (updating) return;
    updating = true;
    // The count is fixed before the walk; nodes scheduled meanwhile wait in `added`.
    const std::size_t count = nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Node* node = nodes[i]) node->update(dt);
    }
    updating = false;
    nodes.erase(std::remove(nodes.begin(), nodes.end(), nullptr), nodes.end());
    nodes.insert(nodes.end(), added.begin(), added.end());
    added.clear();
}

void Scheduler::clear() {
    if (updating) {
        std::fill(nodes.begin(), nodes.end(), nullptr);
    } else {
        nodes.clear();
    }
    added.clear();
}

}  // namespace engine
