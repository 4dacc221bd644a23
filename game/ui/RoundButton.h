// RoundButton: the small menu button ("PLAY DEMO", "STOP DEMO", "GAME OVER"): a slanted
// rounded plate, tinted slate unless given a colour, with a label in the game's look. Its
// touch rectangle is the plate. A tap through its menu runs its callback; a finger resting
// on it changes nothing of its look.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/ui/ButtonPlate.h"

class RoundButton : public engine::MenuItem {
public:
    static constexpr const char* kPlateFrame = "buttons/rounded_s_m.png";
    // The label stands this far above the plate's centre (the plate's lip is below).
    static constexpr float kLabelRise = 10.0f;

    // A button running `callback` on a tap (autoreleased), or null when it cannot be made.
    static RoundButton* createRoundButton(Callback callback);
    ~RoundButton() override;

    void setup();
    // The plate from its frame; without the frame the button has no plate and no size.
    void setBackground();
    void setText(const std::string& text);
    void setBtnColor(engine::Color3B color);

    engine::Label* getLabel() const { return label; }
    engine::Sprite* getBackground() const { return background; }
    const engine::Size& getSize() const { return size; }
    const engine::Vec2& getCenter() const { return center; }

    std::string_view getTypeName() const override { return "RoundButton"; }

protected:
    friend class engine::Factory;
    RoundButton() = default;

private:
    engine::Label* label = nullptr;       // children: the node tree owns them
    engine::Sprite* background = nullptr;
    engine::Size size;                    // the plate's size, also the button's
    engine::Vec2 center;                  // size × 0.5
};
