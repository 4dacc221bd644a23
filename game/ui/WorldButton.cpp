#include "game/ui/WorldButton.h"

#include <cmath>

#include "engine/core/Factory.h"
#include "game/ui/Interface.h"

namespace {

// The plate leans by its skew: a point h above its bottom lies h × this further right
// (the sine of 10 degrees, as the layout has always used it).
const float kSlant = std::sin(engine::degreesToRadians(10.0f));

}  // namespace

WorldButton* WorldButton::createWorldButton(Callback callback) {
    return engine::Factory::make<WorldButton>(
        [&](WorldButton& button) { return button.initWithCallback(std::move(callback)) && button.setup(); });
}

WorldButton::~WorldButton() = default;

bool WorldButton::setup() {
    // Plate, bar and name fade with the page the button stands on.
    setCascadeOpacityEnabled(true);
    plate = button_plate::create(kPlateFrame);
    if (plate == nullptr) return false;
    const engine::Size size = plate->getContentSize();
    const float w = size.width;
    const float h = size.height;
    addChild(plate);
    setContentSize(size);

    percentageBar = PercentageBar::createPercentageBar(w - 2.0f * kMarginX, 0.0f, 1.0f);
    if (percentageBar != nullptr) {
        // Centred on the slanted plate, so shifted right by the lean at half height. For a 400 by
        // 100 plate the centre is (208.7, 50) and the bar is 300 wide.
        percentageBar->setPosition(w / 2.0f + (h / 2.0f) * kSlant, h / 2.0f);
        addChild(percentageBar);
    }

    label = Interface::getAppLabel(button_plate::kLabelSize, button_plate::kLabelSection, button_plate::kLabelKey);
    if (label != nullptr) {
        // Anchored at the left middle, so a longer name grows to the right.
        label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        label->setSkewY(kLabelSkew);
        label->setSkewX(kLabelSkew);
        addChild(label);
        // On the same 400 by 100 plate this gives about (65.6, 90).
        label->setPosition(kMarginX + (h - kMarginY) * kSlant, h - kMarginY);
    }
    return true;
}

void WorldButton::setText(const std::string& text) {
    if (label != nullptr) label->setString(text);
}

void WorldButton::setPercentage(float value, float total) {
    if (percentageBar != nullptr) percentageBar->setPercentage(value, total);
}

void WorldButton::setPercentageFormat(const std::string& format) {
    if (percentageBar != nullptr) percentageBar->setFormat(format);
}

void WorldButton::setPercentage(const std::string& format, float value, float total) {
    setPercentageFormat(format);
    setPercentage(value, total);
}

void WorldButton::update(float) {}
