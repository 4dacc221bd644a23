// GameBg: the scenery behind the track, built from a layout file
// ("world/layouts/<name>.xml"): a large rectangle in the sky colour, the parallax planes
// from back to front with an empty decoration level before, between and after them, and
// static decorations put into those levels. It is drawn only by the camera with flag 8
// (the game layer's background camera). Each running frame the game layer hands it the
// world velocity, which it passes to its planes. It loads the three background sprite
// sheets while it lives. It does not move the camera or know about the track.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/background/GameBgPlane.h"

class GameBg : public engine::Sprite {
public:
    // Size of the sky rectangle, in points: larger than any window the game runs in.
    static constexpr float kSkyWidth = 2800.0f;
    static constexpr float kSkyHeight = 1800.0f;
    // Camera flag of the background camera (engine::CameraFlag::User3).
    static constexpr uint16_t kCameraMask = 8;
    // Tag of the plane before the first one; plane k gets kFirstPlaneTag + k.
    static constexpr int kFirstPlaneTag = 100;

    // The background of `layoutName` (autoreleased), or null when it cannot be made. A
    // missing or unreadable layout gives a white sky with no planes (one log line).
    static GameBg* createGameBg(const std::string& layoutName);
    ~GameBg() override;

    // "world/layouts/<layoutName>.xml".
    static std::string layoutFilePath(const std::string& layoutName);

    void setup(const std::string& layoutName);
    // Builds the children from a layout's root map ("color", "bgPlanes", "extras"), up
    // to the counts of layout_limits.
    void build(const engine::ValueMap& layout);
    // Adds the next (empty) decoration level, tagged with its number.
    void addDecorationPlane();
    // Adds the decoration of an "extras" record to the child tagged "level", or to the
    // background itself when there is no such key or child.
    void addExtras(const engine::ValueMap& decoration);
    // Scrolls every plane by the world velocity `offset` (points per second) for `dt`.
    void update(float dt, engine::Vec2 offset);
    using engine::Sprite::update;  // the scheduler's update, unused: the game layer drives it

    // What hides the bottom of the whole background while it is drawn (the track), for
    // every plane's ground (GameBgPlane::setCoverHeight); null for nothing.
    void setCoverHeight(const GameBgPlane::CoverHeight& cover);

    const std::vector<engine::Ref<GameBgPlane>>& getPlanes() const { return planes; }
    engine::LayerColor* getColorLayer() const { return colorLayer; }
    int getDecorationLevelCount() const { return decorationLevelCount; }

    std::string_view getTypeName() const override { return "GameBg"; }

protected:
    friend class engine::Factory;
    GameBg();

private:
    // One log line naming `path` when the layout holds more than the limits build.
    static void logWhatIsLeftOut(const std::string& path, const engine::ValueMap& layout);

    static constexpr const char* kSheets[] = {"backgrounds/trees.plist", "backgrounds/mountains.plist",
                                              "backgrounds/items.plist"};

    int decorationLevelCount = 0;  // levels made so far; the next is tagged count + 1
    int lastPlaneTag = kFirstPlaneTag;
    engine::LayerColor* colorLayer = nullptr;  // a child; the node tree owns it
    std::vector<engine::Ref<GameBgPlane>> planes;  // back to front
};
