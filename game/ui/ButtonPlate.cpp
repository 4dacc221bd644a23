/*
 * Makes the tinted, skewed plate sprite and works out its darker pressed tint; neither function
 * keeps state, so the caller holds on to the normal colour.
 */
#include "game/ui/ButtonPlate.h"

#include <cstdint>

namespace button_plate {

engine::Sprite* create(std::string_view frameName) {
    engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName(frameName);
    if (plate == nullptr) return nullptr;
    plate->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    plate->setColor(kColor);
    plate->setSkewX(kSkewX);
    return plate;
}

engine::Color3B pressedColor(engine::Color3B color) {
    // The cast drops the fraction: a channel of 70 gives 52.5 and becomes 52.
    const auto shade = [](uint8_t channel) { return static_cast<uint8_t>(static_cast<float>(channel) * kPressedShade); };
    return engine::Color3B(shade(color.r), shade(color.g), shade(color.b));
}

}  // namespace button_plate
