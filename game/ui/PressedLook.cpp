/*
 * Saves the placement of a button's children, shrinks them about its middle, and puts the saved
 * values back on release; the pressed flag makes repeated calls of either kind harmless.
 */
#include "game/ui/PressedLook.h"

#include "game/ui/ButtonPlate.h"

void PressedLook::press(engine::MenuItem& button, engine::Sprite* plate, engine::Color3B plateColor) {
    // A second press would save the shrunken placement as the released one.
    if (pressed) return;
    pressed = true;
    const engine::Size size = button.getContentSize();
    const engine::Vec2 middle(size.width * 0.5f, size.height * 0.5f);
    const float k = button_plate::kPressedScale;
    released.clear();
    for (engine::Node* child : button.getChildren()) {
        released.push_back({engine::Ref<engine::Node>(child), child->getPosition(), child->getScaleX(), child->getScaleY()});
        // On a button 200 wide, a child at x = 50 moves to 100 - 50 × 0.94 = 53.
        child->setPosition(middle + (child->getPosition() - middle) * k);
        child->setScale(child->getScaleX() * k, child->getScaleY() * k);
    }
    if (plate != nullptr) plate->setColor(button_plate::pressedColor(plateColor));
}

void PressedLook::release(engine::MenuItem& button, engine::Sprite* plate, engine::Color3B plateColor) {
    if (!pressed) return;
    pressed = false;
    for (const Placement& placement : released) {
        // A child that has left the button since the press keeps its current placement.
        if (placement.child->getParent() != &button) continue;
        placement.child->setPosition(placement.position);
        placement.child->setScale(placement.scaleX, placement.scaleY);
    }
    released.clear();
    if (plate != nullptr) plate->setColor(plateColor);
}
