// WorldButton: the large world-selection button of the start page: a slanted plate with
// the world's name on its top-left edge and a progress bar across its middle showing how
// much of the world has been played. A tap through its menu runs its callback; a finger
// resting on it changes nothing of its look.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/ui/ButtonPlate.h"
#include "game/ui/PercentageBar.h"

class WorldButton : public engine::MenuItem {
public:
    static constexpr const char* kPlateFrame = "buttons/rounded_l_m.png";
    static constexpr float kMarginX = 50.0f;  // points, both sides of the bar; left of the name
    static constexpr float kMarginY = 10.0f;  // points, from the top edge to the name's middle
    static constexpr float kLabelSkew = 5.0f; // degrees, both ways

    // A button running `callback` on a tap (autoreleased), or null when it cannot be made
    // (the plate's frame is missing: the layout is taken from the plate's size).
    static WorldButton* createWorldButton(Callback callback);
    ~WorldButton() override;

    bool setup();
    void setText(const std::string& text);
    void setPercentage(float value, float total);
    void setPercentageFormat(const std::string& format);
    // The format first, so that the first text drawn already uses it.
    void setPercentage(const std::string& format, float value, float total);

    void update(float dt) override;

    engine::Label* getLabel() const { return label; }
    PercentageBar* getPercentageBar() const { return percentageBar; }
    engine::Sprite* getPlate() const { return plate; }

    std::string_view getTypeName() const override { return "WorldButton"; }

protected:
    friend class engine::Factory;
    WorldButton() = default;

private:
    engine::Label* label = nullptr;           // children: the node tree owns them
    PercentageBar* percentageBar = nullptr;
    engine::Sprite* plate = nullptr;
};
