/*
 * Makes a button's plate sprite from a frame name and styles it; a missing frame returns null
 * before any styling.
 */
#include "game/ui/ButtonPlate.h"

namespace button_plate {

engine::Sprite* create(std::string_view frameName) {
    engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName(frameName);
    if (plate == nullptr) return nullptr;
    plate->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    plate->setColor(kColor);
    plate->setSkewX(kSkewX);
    return plate;
}

}  // namespace button_plate
