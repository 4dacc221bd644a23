#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

struct Slot {
    Ref<Action> action;  // null once removed during an update; compacted afterwards
    uint64_t addedAt;    // update serial at the time it was added
};

struct TargetEntry {
    Ref<Node> target;  // keeps the node alive while it has actions
    std::vector<Slot> actions;
    bool paused = false;
    bool hasHoles = false;  // some slot was emptied during an update

    std::size_t liveCount() const {
        return static_cast<std::size_t>(
            std::count_if(actions.begin(), actions.end(), [](const Slot& s) { return s.action; }));
    }
};

}  // namespace

// Actions are kept per target, targets in the order they first got an action. An update
// steps only the slots added before it began, so anything added during a frame waits for
// the next one. While an update runs nothing is erased: removed slots are emptied and
// their references parked, and containers are compacted once the pass is over. References
// are dropped only after the containers are consistent, because dropping one can destroy a
// node whose destructor calls back into the manager.
struct ActionManager::Impl {
    std::vector<std::unique_ptr<TargetEntry>> targets;
    std::unordered_map<const Node*, TargetEntry*> byTarget;
    uint64_t serial = 0;  // number of updates begun
    bool updating = false;
    bool anyHoles = false;  // some entry has emptied slots to compact
    std::vector<Ref<Action>> parked;  // removed during an update, released after it
    // Storage lent to each update's release step, so that a frame in which actions end
    // allocates nothing.
    std::vector<Ref<Action>> spareActions;
    std::vector<Ref<Node>> spareNodes;

    TargetEntry* find(const Node* node) const {
        auto it = byTarget.find(node);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Takes `slot`'s action out: stopped now, released later or by the caller's holder.
    Ref<Action> take(Slot& slot) {
        Ref<Action> action = std::move(slot.action);
        slot.action = nullptr;
        if (action) action->stop();
        return action;
    }

    // Removes whole entries that have no actions left; appends their node references to
    // `nodes` so that the caller drops them when it is done.
    void dropEmptyEntries(std::vector<Ref<Node>>& nodes) {
        if (!anyHoles) return;
        anyHoles = false;
        auto keep = targets.begin();
        for (auto it = targets.begin(); it != targets.end(); ++it) {
            TargetEntry& entry = **it;
            if (entry.hasHoles) {
                std::erase_if(entry.actions, [](const Slot& s) { return !s.action; });
                entry.hasHoles = false;
            }
            if (entry.actions.empty()) {
                byTarget.erase(entry.target.get());
                nodes.push_back(std::move(entry.target));
                continue;
            }
            if (keep != it) *keep = std::move(*it);
            ++keep;
        }
        targets.erase(keep, targets.end());
    }

    // After a removal outside an update: compact now and drop what was taken out.
    void settle(std::vector<Ref<Action>>& taken) {
        if (updating) {
            for (auto& action : taken) parked.push_back(std::move(action));
            return;
        }
        std::vector<Ref<Node>> nodes;
        dropEmptyEntries(nodes);
        taken.clear();
        nodes.clear();
    }

    template <typename Predicate>
    void removeWhere(TargetEntry* entry, Predicate matches, bool onlyFirst) {
        if (!entry) return;
        std::vector<Ref<Action>> taken;
        for (Slot& slot : entry->actions) {
            if (!slot.action || !matches(*slot.action)) continue;
            taken.push_back(take(slot));
            entry->hasHoles = true;
            anyHoles = true;
            if (onlyFirst) break;
        }
        settle(taken);
    }
};

ActionManager& ActionManager::getInstance() {
    static ActionManager manager;
    return manager;
}

ActionManager::Impl* ActionManager::impl() {
    // Never destroyed: nodes released at process exit would call back into a dead manager.
    static Impl* state = new Impl;
    return state;
}

const ActionManager::Impl* ActionManager::impl() const {
    return const_cast<ActionManager*>(this)->impl();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "an action needs an action and a target");
    if (!action || !target) return;
    assert(!action->getTarget() && "the action is already running; create another");
    Impl& s = *impl();
    TargetEntry* entry = s.find(target);
    if (!entry) {
        auto created = std::make_unique<TargetEntry>();
        created->target = Ref<Node>(target);
        created->paused = paused;
        entry = created.get();
        s.targets.push_back(std::move(created));
        s.byTarget.emplace(target, entry);
    }
    entry->actions.push_back(Slot{Ref<Action>(action), s.serial});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl& s = *impl();
    // Found by address alone, without reading the action: callers may hold a pointer to an
    // action that has finished and is gone.
    for (auto& entry : s.targets) {
        for (const Slot& slot : entry->actions) {
            if (slot.action.get() == action) {
                s.removeWhere(entry.get(), [action](const Action& a) { return &a == action; }, true);
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl& s = *impl();
    s.removeWhere(s.find(target), [tag](const Action& a) { return a.getTag() == tag; }, true);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Impl& s = *impl();
    s.removeWhere(s.find(target), [tag](const Action& a) { return a.getTag() == tag; }, false);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl& s = *impl();
    s.removeWhere(s.find(target), [](const Action&) { return true; }, false);
}

void ActionManager::removeAllActions() {
    Impl& s = *impl();
    std::vector<Ref<Action>> taken;
    for (auto& entry : s.targets) {
        for (Slot& slot : entry->actions) {
            if (!slot.action) continue;
            taken.push_back(s.take(slot));
            entry->hasHoles = true;
            s.anyHoles = true;
        }
    }
    s.settle(taken);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const TargetEntry* entry = impl()->find(target);
    if (!entry) return nullptr;
    for (const Slot& slot : entry->actions) {
        if (slot.action && slot.action->getTag() == tag) return slot.action.get();
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetEntry* entry = impl()->find(target);
    return entry ? entry->liveCount() : 0;
}

std::size_t ActionManager::getNumberOfRunningActions() const {
    std::size_t count = 0;
    for (const auto& entry : impl()->targets) count += entry->liveCount();
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* entry = impl()->find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = impl()->find(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    Impl& s = *impl();
    assert(!s.updating && "the action manager is not re-entrant");
    if (s.updating) return;
    s.updating = true;
    const uint64_t serial = ++s.serial;
    // Entries appended during the pass hold only new slots, which this pass skips; indices
    // stay valid because nothing is erased until the pass is over.
    for (std::size_t i = 0; i < s.targets.size(); ++i) {
        TargetEntry* entry = s.targets[i].get();
        for (std::size_t j = 0; j < entry->actions.size(); ++j) {
            if (entry->paused) break;
            if (!entry->actions[j].action || entry->actions[j].addedAt >= serial) continue;
            // Held here so that the action outlives a callback that removes it.
            const Ref<Action> action = entry->actions[j].action;
            action->step(dt);
            Slot& slot = entry->actions[j];
            if (slot.action == action && action->isDone()) {
                s.parked.push_back(s.take(slot));
                entry->hasHoles = true;
                s.anyHoles = true;
            }
        }
    }
    s.updating = false;
    // Released through local vectors: a destructor may call back into the manager. The
    // storage goes back for the next update unless such a call has taken spares meanwhile.
    std::vector<Ref<Node>> nodes;
    nodes.swap(s.spareNodes);
    s.dropEmptyEntries(nodes);
    std::vector<Ref<Action>> finished;
    finished.swap(s.parked);
    s.parked.swap(s.spareActions);
    finished.clear();
    nodes.clear();
    if (s.spareActions.capacity() == 0) s.spareActions.swap(finished);
    if (s.spareNodes.capacity() == 0) s.spareNodes.swap(nodes);
}

}  // namespace engine
