// PressedLook: what a button under a finger looks like. The button's content sinks a
// little about its middle and its plate darkens; both spring back when the finger leaves
// or lifts. The button itself keeps its size, so its touch rectangle stays whole.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

// One per button: call press() from selected() and release() from unselected().
class PressedLook {
public:
    void press(engine::MenuItem& button, engine::Sprite* plate, engine::Color3B plateColor);
    void release(engine::MenuItem& button, engine::Sprite* plate, engine::Color3B plateColor);
    bool isPressed() const { return pressed; }

private:
    struct Placement {
        engine::Ref<engine::Node> child;
        engine::Vec2 position;
        float scaleX, scaleY;
    };
    bool pressed = false;
    std::vector<Placement> released;  // the content as it stood before the press
};
