/*
 * Builds a menu item from a plate and a label, taking its size and centre from the plate. setText
 * and setBtnColor then change whichever part exists and do nothing for a missing one.
 */
#include "game/ui/RoundButton.h"

#include "engine/core/Factory.h"
#include "game/ui/Interface.h"

RoundButton* RoundButton::createRoundButton(Callback callback) {
    return engine::Factory::make<RoundButton>([&](RoundButton& button) {
        if (!button.initWithCallback(std::move(callback))) return false;
        button.setup();
        return true;
    });
}

RoundButton::~RoundButton() = default;

void RoundButton::setup() {
    // Plate and label fade with the page the button stands on.
    setCascadeOpacityEnabled(true);
    // Has to come before the label, which is placed from the centre computed here. Without a plate
    // the centre keeps its default value.
    setBackground();
    label = Interface::getAppLabel(button_plate::kLabelSize, button_plate::kLabelSection, button_plate::kLabelKey);
    if (label != nullptr) {
        label->setPosition(center.x, center.y + kLabelRise);
        addChild(label);
    }
}

void RoundButton::setBackground() {
    background = button_plate::create(kPlateFrame);
    if (background == nullptr) return;
    addChild(background);
    size = background->getContentSize();
    // The item takes the plate's size because touches are tested against the item, not its
    // children.
    setContentSize(size);
    center = engine::Vec2(size.width * 0.5f, size.height * 0.5f);
}

void RoundButton::setText(const std::string& text) {
    if (label != nullptr) label->setString(text);
}

void RoundButton::setBtnColor(engine::Color3B color) {
    if (background != nullptr) background->setColor(color);
}
