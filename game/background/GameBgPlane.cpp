#include "game/background/GameBgPlane.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/core/Factory.h"
#include "engine/core/Random.h"
#include "engine/scene/Sprite.h"
#include "game/background/GameBg.h"
#include "game/background/LayoutColor.h"
#include "game/background/LayoutLimits.h"

namespace {

constexpr float kFileSpeedFaktor = 0.01f;
constexpr float kFileHorizonPos = 700.0f;

// A number that is not finite would stall the row (a NaN edge is never off screen, so an
// element would be added every frame for ever): it takes the file default instead. A
// finite one is clamped into its range.
float finiteIn(const engine::Value& value, float fallback, float low, float high) {
    const float number = value.asFloat();
    return std::isfinite(number) ? std::clamp(number, low, high) : fallback;
}

}  // namespace

GameBgPlane::Parameters::Parameters(const engine::ValueMap& record) {
    speedFaktor = kFileSpeedFaktor;
    horizonPos = kFileHorizonPos;
    if (const auto it = record.find("speedFaktor"); it != record.end()) {
        speedFaktor = finiteIn(it->second, kFileSpeedFaktor, -layout_limits::kMaxSpeedFaktor,
                               layout_limits::kMaxSpeedFaktor);
    }
    if (const auto it = record.find("horizonPos"); it != record.end()) {
        horizonPos = finiteIn(it->second, kFileHorizonPos, layout_limits::kMinHorizonPos,
                              layout_limits::kMaxHorizonPos);
    }
    if (const auto it = record.find("color"); it != record.end()) layoutColor(it->second, color);
    if (const auto it = record.find("mainElements"); it != record.end()) {
        if (it->second.getType() == engine::Value::Type::Vector) {
            const engine::ValueVector& names = it->second.asValueVector();
            const std::size_t kept = std::min(names.size(), layout_limits::kMaxFrameNamesPerPlane);
            for (std::size_t i = 0; i < kept; ++i) mainElements.push_back(names[i].asString());
        }
    }
}

GameBgPlane* GameBgPlane::createGameBgPlane(Parameters parameters) {
    GameBgPlane* plane = engine::Factory::make<GameBgPlane>([&](GameBgPlane& made) {
        const engine::Size win = engine::Director::getInstance().getWinSize();
        if (!made.initWithColor(engine::Color4B(255, 255, 255, 255), win.width,
                                parameters.horizonPos + kGroundAboveHorizon)) {
            return false;
        }
        made.parameters = std::move(parameters);
        return true;
    });
    if (plane != nullptr) plane->setup();
    return plane;
}

void GameBgPlane::setup() {
    // Read once here; update compares against this width and not the window's current one.
    screenSize = engine::Director::getInstance().getWinSize();
    // Passes the plane's colour on to its elements, which are tinted with it.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);  // and fades with the background
    setColor(parameters.color);
}

void GameBgPlane::onFrameSizeChanged() {
    screenSize = engine::Director::getInstance().getWinSize();
    setContentSize(engine::Size(screenSize.width, getContentSize().height));
}

bool GameBgPlane::addMainElementAtPos(float x) {
    const int count = static_cast<int>(parameters.mainElements.size());
    if (count < 1 || getChildrenCount() >= layout_limits::kMaxElementsPerPlane) return false;
    const int index = engine::random().randomInt(0, count - 1);
    engine::Sprite* element = engine::Sprite::createWithSpriteFrameName(parameters.mainElements[index]);
    if (element == nullptr) return false;
    element->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    element->setPosition(x, parameters.horizonPos);
    addChild(element);
    return true;
}

int GameBgPlane::update(float dt, engine::Vec2 offset) {
    // A positive offset.x moves the row left. At 600 points per second, dt 1/60 and factor 0.01,
    // the shift is 0.1 points. offset.y is not used.
    const float shift = dt * offset.x * parameters.speedFaktor;
    // Starting at 0 puts the first element of an empty row at the left border.
    float rightEdge = 0.0f;
    leaving.clear();
    for (engine::Node* element : getChildren()) {
        const float newX = element->getPositionX() - shift;
        const float right = newX + element->getContentSize().width;
        if (right < 0.0f) {
            leaving.push_back(element);
        } else {
            element->setPositionX(newX);
        }
        rightEdge = std::max(rightEdge, right);
    }
    // Removed after the pass, which walks the child list itself.
    for (engine::Node* element : leaving) removeChild(element);
    // The pointers may refer to destroyed elements by now, so none are kept until the next call.
    leaving.clear();
    // One element per call, so an empty row fills over several frames. In a window 1920 wide
    // without scrolling, elements 500 wide go to 0, 500, 1000 and 1500; the right edge is then
    // 2000 and adding stops. If no sprite can be made, the next call tries again.
    if (rightEdge <= screenSize.width) return addMainElementAtPos(rightEdge) ? 1 : 0;
    return 0;
}

float GameBgPlane::getHiddenGroundHeight() const {
    float hidden = 0.0f;
    for (const GameBgPlane* p = nearerPlane; p != nullptr; p = p->nearerPlane) {
        // Opaque, drawn by the same cameras, over the same width from the same bottom edge.
        const bool covers = p->isVisible() && p->getDisplayedOpacity() == 255 &&
                            (p->getBlendFunc() == engine::BlendFunc::premultiplied() ||
                             p->getBlendFunc() == engine::BlendFunc::disabled()) &&
                            p->getCameraMask() == getCameraMask() && p->getParent() == getParent() &&
                            p->getNodeToParentTransform() == getNodeToParentTransform() &&
                            p->getContentSize().width >= getContentSize().width;
        if (covers) hidden = std::max(hidden, p->getContentSize().height);
    }
    // The cover speaks in world points from the window's bottom, which the background
    // camera shows as they are: only a plane standing unscaled and unturned in the world
    // can take it as its own.
    if (coverHeight && isVisible() && getCameraMask() == GameBg::kCameraMask) {
        const glm::mat4 m = getNodeToWorldTransform();
        if (m[0][0] == 1.0f && m[1][1] == 1.0f && m[1][0] == 0.0f && m[0][1] == 0.0f) {
            hidden = std::max(hidden, coverHeight() - m[3][1]);
        }
    }
    return hidden;
}

void GameBgPlane::draw(engine::Renderer& renderer, const glm::mat4& worldTransform, uint32_t) {
    drawFrom(renderer, worldTransform, getHiddenGroundHeight());
}
