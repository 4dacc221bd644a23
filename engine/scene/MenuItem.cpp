/*
 * Stores a callback and two flags, and runs the callback from activate(). Here selected() and
 * unselected() only change a flag, which Menu reads back to avoid repeated calls. activate() tests
 * the enabled flag itself, so a direct call on a disabled item does nothing either.
 */
#include "engine/scene/MenuItem.h"

#include "engine/core/Factory.h"
#include "engine/core/Ref.h"

namespace engine {

MenuItem* MenuItem::create() { return create(Callback()); }

MenuItem* MenuItem::create(Callback callback) {
    return Factory::make<MenuItem>([&](MenuItem& item) { return item.initWithCallback(std::move(callback)); });
}

bool MenuItem::init() {
    if (!Node::init()) return false;
    // Items are placed by their centre.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool MenuItem::initWithCallback(Callback newCallback) {
    if (!init()) return false;
    callback = std::move(newCallback);
    return true;
}

void MenuItem::setCallback(Callback newCallback) { callback = std::move(newCallback); }

void MenuItem::activate() {
    if (!enabledState || !callback) return;
    // The callback may remove this item from its menu, or replace the callback.
    const Ref<MenuItem> keep(this);
    // Run from a copy: assigning to the member during the call would destroy the function object,
    // with its captures, while it executes.
    const Callback run = callback;
    run(this);
}

void MenuItem::selected() { selectedState = true; }

void MenuItem::unselected() { selectedState = false; }

void MenuItem::setEnabled(bool enabled) { enabledState = enabled; }

Rect MenuItem::rect() const { return getBoundingBox(); }

void MenuItem::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Node::describe(fields);
    fields.emplace_back("enabled", enabledState ? "true" : "false");
}

}  // namespace engine
