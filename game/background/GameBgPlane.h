// GameBgPlane: one band of the parallax scenery. A rectangle in the plane's colour from its
// bottom up to 5 points above its horizon line, with a row of elements (trees, mountains)
// standing on that line. Every update scrolls the elements left by the plane's share of
// the world's velocity, drops those that have left the screen and adds at most one new
// element, picked at random, where the row ends while that end is on screen. The plane's
// colour tints its elements. It does not schedule itself: the background drives it.
// Its ground is drawn only above the grounds of the nearer planes that cover it (opaque,
// placed alike), and above what the cover (the track) hides, since those hide whatever is
// drawn under them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/scene/LayerColor.h"

class GameBgPlane : public engine::LayerColor {
public:
    // One "bgPlanes" record of a layout file.
    struct Parameters {
        float horizonPos = 0.7f;    // points above the plane's bottom where elements stand
        float speedFaktor = 0.25f;  // share of the world's horizontal velocity
        engine::Color3B color = engine::Color3B::WHITE;  // rectangle colour and element tint
        std::vector<std::string> mainElements;           // sprite-frame names to draw from

        Parameters() = default;
        // Keys "speedFaktor" (0.01 when missing), "horizonPos" (700), "color" (r, g, b;
        // white when missing or shorter than three) and "mainElements" (strings; none).
        explicit Parameters(const engine::ValueMap& record);
    };

    // Height of the plane's rectangle above its horizon line, in points.
    static constexpr float kGroundAboveHorizon = 5.0f;

    // A plane as wide as the window (autoreleased), or null when it cannot be made.
    static GameBgPlane* createGameBgPlane(Parameters parameters);

    void setup();
    // Adds a random element of `mainElements` standing on the horizon at `x`; false when
    // there are no names or the chosen frame is missing.
    bool addMainElementAtPos(float x);
    // Scrolls by dt × offset.x × speedFaktor (offset: the world velocity, points per
    // second) and refills the row; the number of elements added (0 or 1).
    int update(float dt, engine::Vec2 offset);
    using engine::LayerColor::update;  // the scheduler's update, unused: GameBg drives planes

    // The plane drawn next in front of this one (not owned; null for the front plane).
    void setNearerPlane(GameBgPlane* plane) { nearerPlane = plane; }
    // What is drawn over the whole background (the track) and hides everything below a
    // height: asked as the plane draws, in points from the screen's bottom (0: nothing).
    using CoverHeight = std::function<float()>;
    void setCoverHeight(CoverHeight cover) { coverHeight = std::move(cover); }
    // Height of this plane's ground, from its bottom, that nearer planes or the cover hide now.
    float getHiddenGroundHeight() const;

    void draw(engine::Renderer& renderer, const glm::mat4& worldTransform, uint32_t flags) override;

    const Parameters& getParameters() const { return parameters; }
    const engine::Size& getScreenSize() const { return screenSize; }
    // As wide as the new window; its row is refilled up to the new width.
    void onFrameSizeChanged() override;

    std::string_view getTypeName() const override { return "GameBgPlane"; }

protected:
    friend class engine::Factory;
    GameBgPlane() = default;

private:
    engine::Size screenSize;  // window size in points at setup; its width ends the row
    Parameters parameters;
    std::vector<engine::Node*> leaving;  // elements that left this update, reused
    GameBgPlane* nearerPlane = nullptr;
    CoverHeight coverHeight;
};
