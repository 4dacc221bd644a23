// The look shared by the menu buttons: the slanted slate plate, and the pressed look (a
// button under a finger sinks a little and darkens, and springs back when the finger
// leaves or lifts).
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

namespace button_plate {

inline constexpr engine::Color3B kColor{70, 80, 100};
inline constexpr float kSkewX = 10.0f;  // degrees
// Label of a new button, until setText replaces it.
inline constexpr float kLabelSize = 60.0f;
inline constexpr const char* kLabelSection = "levels";
inline constexpr const char* kLabelKey = "World 1 : Forest";

// Pressed look: the button's scale and the plate's brightness while a finger is on it.
inline constexpr float kPressedScale = 0.94f;
inline constexpr float kPressedShade = 0.75f;

// The plate sprite of `frameName`, bottom-left anchored, slate and skewed; null when the
// frame is missing.
engine::Sprite* create(std::string_view frameName);

// The colour a plate of `color` shows while pressed.
engine::Color3B pressedColor(engine::Color3B color);

}  // namespace button_plate

// Keeps the pressed look of one button: call press() from selected() and release() from
// unselected(). It shrinks the button's content about its middle, not the button itself,
// so the touch rectangle stays whole: a finger near the edge still taps.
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
