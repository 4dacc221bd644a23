// GameBgDecoration: one static sprite of the scenery (the sun, a cloud), placed once by a
// fraction of the window size plus an offset in points, by its centre. It never moves;
// one that a layout puts inside a plane scrolls with that plane's elements.
#pragma once

#include "engine/core/Value.h"
#include "engine/scene/Sprite.h"

class GameBgDecoration : public engine::Sprite {
public:
    // The decoration of an "extras" record (autoreleased), or null when the record has no
    // "frameName" or its frame is not in the sprite-frame cache.
    static GameBgDecoration* createGameBgDecoration(const engine::ValueMap& decoration);

    // x = "anchorX" × window width + "offsetX", y = "anchorY" × height + "offsetY"; a
    // missing key leaves its part out.
    void setup(const engine::ValueMap& decoration);
    // Placed again by the same record in the new window.
    void onFrameSizeChanged() override;

    std::string_view getTypeName() const override { return "GameBgDecoration"; }

protected:
    friend class engine::Factory;
    GameBgDecoration() = default;

private:
    engine::ValueMap placement;  // the record's anchor and offset keys
    engine::Vec2 unplaced;       // where the sprite stood before setup placed it
};
