// Interface: the base of the menu pages. It records the window size, its centre and a
// layout margin when the page is built, so that a page can place its widgets from the
// screen edges. It also gives the widgets their labels in the game's look (outline and a
// drop shadow scaled with the font size) and puts screen-space fragment shaders on
// sprites. It adds no lifecycle behaviour to the app layer.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "game/app/AppLayer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class Interface : public mq::AppLayer {
public:
    ~Interface() override;

    void setLayoutMargin(float x, float y) { layoutMargin = engine::Vec2(x, y); }
    const engine::Vec2& getLayoutMargin() const { return layoutMargin; }
    const engine::Vec2& getScreenSize() const { return screenSize; }
    const engine::Vec2& getScreenCenter() const { return screenCenter; }

    // A localised label of `key` in `section` (the section itself when `key` is empty) in
    // the current language's font, with a black outline of fontSize / 10 and a black
    // shadow half that far below; autoreleased, or null when no label can be made.
    static engine::Label* getAppLabel(float fontSize, const std::string& section, const std::string& key);
    // Draws `sprite` with the standard sprite vertex stage and the fragment stage in the
    // file `shaderPath`; its uniform "u_screenSize" is the frame size in pixels.
    static void setShader(const std::string& shaderPath, engine::Sprite* sprite);

    // Takes the new window size and centre (pages then place their widgets again).
    void onFrameSizeChanged() override;

    std::string_view getTypeName() const override { return "Interface"; }

protected:
    Interface();

    engine::Vec2 layoutMargin{30.0f, 30.0f};  // kept from the screen edges, design units
    engine::Vec2 screenSize;                  // window size, design units (updated when the frame changes)
    engine::Vec2 screenCenter;                // screenSize × 0.5
};
