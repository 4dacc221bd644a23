// MenuItem: a node that a Menu can tap. It holds the callback to run on a tap, an enabled
// switch and a selected state that the menu sets while a finger rests on it. Its touch
// area is its bounding box in the menu's space, so content size, anchor and scale shape
// it. It draws nothing itself: buttons derive from it and add their own sprites and labels.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    // Receives the item that was tapped.
    using Callback = std::function<void(Node* sender)>;

    static MenuItem* create();                   // autoreleased, no callback
    static MenuItem* create(Callback callback);  // autoreleased

    bool init() override;
    // Second phase for subclasses: base initialisation, then the callback.
    bool initWithCallback(Callback callback);

    void setCallback(Callback callback);
    // Runs the callback with this item as the sender, when enabled.
    virtual void activate();
    // A finger came onto the item (pressed look) or left it.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selectedState; }
    // A disabled item takes no taps and its callback does not run.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabledState; }

    // Touch area: the bounding box in the parent's (the menu's) space.
    Rect rect() const;

    std::string_view getTypeName() const override { return "MenuItem"; }
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class Factory;
    MenuItem() = default;

private:
    Callback callback;
    bool enabledState = true;
    bool selectedState = false;
};

}  // namespace engine
