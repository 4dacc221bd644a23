/*
 * Builds a bar from two strips and four caps inside a skewed container, with an upright label
 * beside it in the node tree. setup creates and places the pieces once; afterwards setPercentage
 * and setFormat store their input and call drawPercentage, which resizes the fill and rewrites the
 * text. The pieces are used there without null checks, so a bar has to pass setup before its first
 * redraw. The label alone is optional.
 */
#include "game/ui/PercentageBar.h"

#include <cmath>

#include "engine/core/Factory.h"
#include "engine/core/Format.h"
#include "engine/render/Texture2D.h"
#include "game/app/AppLanguage.h"

namespace {

constexpr const char* kFont = "fonts/LilitaOne.ttf";
constexpr const char* kInitialText = "33/100";
constexpr float kLabelY = 1.0f;

// Conversions in a printf-style format ("%%" is none).
int conversionCount(const std::string& format) {
    // "%.0f/%.0f" counts as 2 and "%.0f%%" as 1, since the pair "%%" is skipped as a whole.
    // percentageText uses the count to choose how many numbers to pass.
    int count = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        ++count;
    }
    return count;
}

void setSampler(engine::Sprite* sprite, engine::TextureWrap wrapS, engine::TextureWrap wrapT) {
    engine::Texture2D* texture = sprite->getTexture();
    if (texture == nullptr) return;
    // The settings go to the texture, not to the sprite, so sprites that share a texture share its
    // wrap and the latest call decides.
    texture->setSampler(engine::SamplerSettings{engine::TextureFilter::Linear, engine::TextureFilter::Linear, wrapS, wrapT});
}

// The strip shows `width` points of its image repeated along the bar.
void setStripWidth(engine::Sprite* strip, float width) {
    // Only the width changes. A width beyond the image's own relies on the repeat wrap set in
    // setup.
    const float height = strip->getContentSize().height;
    strip->setTextureRect(engine::Rect(0.0f, 0.0f, width, height));
}

}  // namespace

PercentageBar* PercentageBar::createPercentageBar(float width, float value, float total) {
    return engine::Factory::make<PercentageBar>([&](PercentageBar& bar) {
        if (!bar.init()) return false;
        // The order matters: setup lays the pieces out from barWidth, and setPercentage then draws
        // on pieces that setup has made.
        bar.barWidth = width;
        if (!bar.setup()) return false;
        bar.setPercentage(value, total);
        return true;
    });
}

PercentageBar::~PercentageBar() = default;

bool PercentageBar::setup() {
    capOffset = 2.0f;
    container = engine::Sprite::create();
    // The pieces and the text fade with the button the bar stands on.
    setCascadeOpacityEnabled(true);
    if (container != nullptr) container->setCascadeOpacityEnabled(true);
    backgroundMiddle = engine::Sprite::create(kStripImage);
    fillMiddle = engine::Sprite::create(kStripImage);
    backgroundLeft = engine::Sprite::createWithSpriteFrameName(kCapFrame);
    backgroundRight = engine::Sprite::createWithSpriteFrameName(kCapFrame);
    fillLeft = engine::Sprite::createWithSpriteFrameName(kCapFrame);
    fillRight = engine::Sprite::createWithSpriteFrameName(kCapFrame);
    // Every later step places all six pieces: without one of them there is no bar.
    if (!container || !backgroundMiddle || !fillMiddle || !backgroundLeft || !backgroundRight || !fillLeft ||
        !fillRight) {
        return false;
    }

    // The strip repeats along the bar instead of stretching.
    setSampler(backgroundMiddle, engine::TextureWrap::Repeat, engine::TextureWrap::Repeat);
    setStripWidth(backgroundMiddle, barWidth);
    backgroundMiddle->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // Each cap sits capOffset inside its end: on a bar 200 long the caps stand at 2 and 198. One
    // frame serves both ends, so the right cap is mirrored across.
    backgroundLeft->setPositionX(capOffset);
    backgroundLeft->setScaleY(-1.0f);
    backgroundRight->setScaleX(-1.0f);
    backgroundRight->setPositionX(barWidth - capOffset);

    // The same texture as the track's strip, so the same wrap across; mirrored down.
    setSampler(fillMiddle, engine::TextureWrap::Repeat, engine::TextureWrap::MirroredRepeat);
    fillMiddle->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    fillMiddle->setScaleY(-1.0f);
    fillRight->setScale(-1.0f, -1.0f);
    fillLeft->setPositionX(capOffset);
    fillLeft->setScaleY(-1.0f);

    // Track pieces come before fill pieces, because children of equal order draw in the order they
    // were added and the fill has to cover the track.
    for (engine::Sprite* piece : {backgroundMiddle, backgroundRight, backgroundLeft, fillMiddle, fillLeft, fillRight}) {
        container->addChild(piece);
    }
    addChild(container);
    for (engine::Sprite* piece : {backgroundMiddle, backgroundLeft, backgroundRight}) piece->setColor(kTrackColor);
    for (engine::Sprite* piece : {fillMiddle, fillLeft, fillRight}) piece->setColor(kFillColor);
    // Strips start at their left edge, so moving the container back by half the width centres the
    // bar on this node: a width of 200 spans -100 to 100 before the skew.
    container->setPositionX(-barWidth / 2.0f);
    container->setSkewX(kSkewX);

    // The label is added to the bar and not to the container, so the text is not skewed and lies
    // over the pieces. A missing label does not fail the setup.
    label = mq::AppLanguage::getLabel(kFont, kTextSize, kInitialText, "");
    if (label != nullptr) {
        label->setPositionY(kLabelY);
        label->enableOutline(engine::Color4B(0, 0, 0, 255), 1);
        label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0.0f, -3.0f), 0);
        addChild(label);
    }
    return true;
}

void PercentageBar::setPercentage(float newValue, float newTotal) {
    value = newValue;
    total = newTotal;
    drawPercentage();
}

void PercentageBar::setFormat(const std::string& newFormat) {
    format = newFormat;
    drawPercentage();
}

float PercentageBar::getPercentage() const {
    // The zero test avoids a division that would give infinity or not-a-number.
    if (total == 0.0f) return 0.0f;
    return value / total;
}

std::string PercentageBar::percentageText(const std::string& format, float value, float total) {
    const double shown = static_cast<double>(value);
    // The comparison is exact: only a total of 1 selects percent mode. There a value of 0.31 gives
    // "31/100" with the default format and "31%" with "%.0f%%".
    if (total != 1.0f) return engine::formatString(format, shown, static_cast<double>(total));
    // Percent mode: the value is a fraction of 1.
    const double percent = shown * 100.0;
    if (conversionCount(format) == 2) return engine::formatString(format, percent, 100.0);
    return engine::formatString(format, percent);
}

void PercentageBar::drawPercentage() {
    // A value that is not a number fills nothing.
    const float p = std::isnan(getPercentage()) ? 0.0f : getPercentage();
    // At zero or below the fill is hidden by opacity, because its left cap stands at a fixed place
    // and would otherwise show on an empty bar.
    const uint8_t opacity = p <= 0.0f ? 0 : 255;
    for (engine::Sprite* piece : {fillLeft, fillRight, fillMiddle}) piece->setOpacity(opacity);
    // A bar 200 wide at 50 of 200 gets a fill of 50 with its right cap at 48. Values above the
    // total stop at the full width.
    const float fillWidth = p >= 1.0f ? barWidth : barWidth * p;
    setStripWidth(fillMiddle, fillWidth);
    fillRight->setPositionX(fillWidth - capOffset);
    // The text takes the stored numbers, not the limited share: 300 of 250 fills the bar and reads
    // "300/250".
    if (label != nullptr) label->setString(percentageText(format, value, total));
}

void PercentageBar::update(float) {}
