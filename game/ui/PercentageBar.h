// PercentageBar: a slanted progress bar with its text (such as "31/250") centred on it.
// A dark track and, over it, a yellow fill whose width follows value / total, each made
// of a repeating strip between two rounded end caps. A total of exactly 1 is percent
// mode: the value is a fraction and the text shows it × 100. It has no per-frame work.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

class PercentageBar : public engine::Sprite {
public:
    static constexpr const char* kStripImage = "interface/percentage/middle.png";
    static constexpr const char* kCapFrame = "percentage/side.png";
    static constexpr const char* kDefaultFormat = "%.0f/%.0f";
    static constexpr engine::Color3B kTrackColor{40, 50, 70};
    static constexpr engine::Color3B kFillColor{255, 200, 0};
    static constexpr float kSkewX = 10.0f;   // degrees
    static constexpr float kTextSize = 34.0f;

    // A bar `width` points long showing `value` of `total` (autoreleased), or null when it
    // cannot be made or its strip image or cap frame is missing.
    static PercentageBar* createPercentageBar(float width, float value, float total);
    ~PercentageBar() override;

    // Builds the six pieces and the label; false when an image is missing.
    bool setup();
    void setPercentage(float value, float total);
    // A printf-style format of the text: with two conversions it gets value and total
    // (in percent mode value × 100 and 100), with one it gets the value alone (× 100 in
    // percent mode). A format that does not fit its numbers shows a "<format error>" text.
    void setFormat(const std::string& format);
    // value / total; 0 for a total of 0 (nothing to fill).
    float getPercentage() const;
    void drawPercentage();

    void update(float dt) override;

    float getBarWidth() const { return barWidth; }
    float getValue() const { return value; }
    float getTotal() const { return total; }
    const std::string& getFormat() const { return format; }
    engine::Label* getLabel() const { return label; }
    engine::Sprite* getContainer() const { return container; }
    engine::Sprite* getFillMiddle() const { return fillMiddle; }
    engine::Sprite* getFillLeft() const { return fillLeft; }
    engine::Sprite* getFillRight() const { return fillRight; }
    engine::Sprite* getBackgroundMiddle() const { return backgroundMiddle; }

    // The text for `value` of `total` in `format`, as the label shows it.
    static std::string percentageText(const std::string& format, float value, float total);

    std::string_view getTypeName() const override { return "PercentageBar"; }

protected:
    friend class engine::Factory;
    PercentageBar() = default;

private:
    float barWidth = 0.0f;   // points
    float capOffset = 2.0f;  // from each end of the strip to its cap's centre, points
    float value = 0.0f;
    float total = 0.0f;
    // Pieces: children of `container`, owned by the node tree.
    engine::Sprite* container = nullptr;
    engine::Sprite* backgroundMiddle = nullptr;
    engine::Sprite* backgroundLeft = nullptr;
    engine::Sprite* backgroundRight = nullptr;
    engine::Sprite* fillMiddle = nullptr;
    engine::Sprite* fillLeft = nullptr;
    engine::Sprite* fillRight = nullptr;
    engine::Label* label = nullptr;
    std::string format = kDefaultFormat;
};
