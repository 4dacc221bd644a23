// GameBlock: one block of the track, a sprite node whose position is its top-left corner.
// It draws itself with six repeating tile sprites from its world's tile atlas (sheared
// when the block slopes), shows its sequence number and, on a level-start block,
// "LEVEL n"; it notices when its left edge passes the runner and asks the game layer to
// make it the active block, is tinted while active, moves a row per swipe, and answers
// the track height under a point. It also holds the records the level files are read into (BlockData, BlockObjectData,
// GameEnviroment). It does not place the objects standing on it: the game layer does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"
#include "engine/scene/Sprite.h"
#include "game/level/NoValue.h"
#include "game/objects/GameObjectType.h"

class GameBlock : public engine::Sprite {
public:
    // Environment changes started when the block becomes the active block; a field equal
    // to noValue means no change.
    struct GameEnviroment {
        float speed;      // new target speed factor of the world (1 = the level's speed)
        float scale;      // scale that the world node is brought to
        float scaleTime;  // duration of that scale change, seconds; 1 by default
        float angle;      // world node rotation to reach, degrees, clockwise positive
        float angleTime;  // duration of that rotation, seconds; 1 by default

        GameEnviroment() { reset(); }
        // Keys "speed", "scale", "scaleTime", "angle", "angleTime"; missing keys keep the
        // defaults.
        explicit GameEnviroment(const engine::ValueMap& map);
        // speed, scale and angle noValue; both times 1.
        void reset();
        bool operator==(const GameEnviroment&) const = default;
    };

    // An obstacle or pickup standing on a block. For obstacles `x` is a fraction of the
    // block's width and `y` is in pixels; for pickups both are in tiles.
    struct BlockObjectData {
        GameObjectType type = GameObjectType::Secret;  // from "type" by getGameObjectType
        std::string id;    // names an obstacle or pickup definition
        float x = 0.5f;
        float y = 0.5f;

        BlockObjectData() = default;
        // Keys "x", "y", "id", "type".
        explicit BlockObjectData(const engine::ValueMap& map);
        bool operator==(const BlockObjectData&) const = default;
    };

    // One block of the track; positions and sizes in tiles.
    struct BlockData {
        int level = -1;   // the level number on a level-start record, else -1
        int x = 0;        // start along the track
        int y = 0;        // row; in a file the change against the previous block
        int width = 0;    // in tiles
        int slope = 0;    // rise of the top from the left to the right edge (negative falls)
        float scale = noValue;        // kept on the block, no effect in play
        float speedFaktor = noValue;  // kept on the block, no effect in play
        float gameAngle = noValue;    // not passed on, no effect in play
        std::string message;          // key of the hint shown on activation; empty for none
        std::vector<BlockObjectData> objects;  // in file order
        GameEnviroment gameEnviroment;
        engine::ValueVector decoration;  // the raw "decoration" list; no effect in play

        BlockData() = default;
        // One element of a level file's "world" list. Keys "y", "width", "slope",
        // "scale", "speedFaktor", "gameAngle", "message", "objects", "gameEnviroment",
        // "decoration". The integers are kept within ±kTrackLimit tiles.
        explicit BlockData(const engine::ValueMap& map);
        // A level-start record: kLevelStartWidth tiles wide and flat.
        BlockData(int level_, int x_, int y_);
        bool operator==(const BlockData&) const = default;
    };

    // Rows, widths and track positions stay within this many tiles of 0, so that pixel
    // positions (tiles × 160) fit a 32-bit int: data that reaches further is clamped.
    static constexpr int kTrackLimit = 10'000'000;
    static int clampToTrack(long long tiles);

    static constexpr float kTile = 160.0f;        // pixels per tile on the track
    static constexpr int kLevelStartWidth = 5;    // tiles of the flat block that opens each level
    static constexpr float kRowOrigin = 540.0f;   // y of the top edge of a block in row 0
    static constexpr float kTintTime = 0.25f;     // seconds of a colour change
    static constexpr float kLabelFontSize = 90.0f;
    // Tile size assumed when the middle tile image is missing, texture points.
    static constexpr float kFallbackTileSize = 160.0f;

    // An empty block (autoreleased) with its default parameters, or null when the sprite
    // cannot be initialised.
    static GameBlock* createGameBlock();
    ~GameBlock() override;

    void setupDefaultParameters();
    void setWorld(std::string tileSet) { world = std::move(tileSet); }
    void setSize(engine::Size tiles) { size = tiles; }
    void setSlope(int tiles) { slope = tiles; }
    // Takes level, slope, width, scale, row, speed factor, message and environment from
    // the record and moves the block to (x × 160, y × 160 + 540).
    void setData(BlockData record, int64_t sequence);
    // Shifts the block left by the scrolled distance (y unchanged).
    void setScreenOffset(engine::Vec2 offset);
    // Builds the tiles, the shear of a sloped block and the labels. A missing tile image
    // leaves its tile out; geometry, heights and labels do not depend on the images.
    void build();
    void addLevelIndicator();

    // position -= step, then checkActiveBlock.
    void move(engine::Vec2 step);
    // Asks the running game to make this block active once its left edge is past x = 0
    // while its right edge is not (x < 0 <= x + width). A block that has been active
    // never asks again: blocks placed in different frames carry different rounding, so
    // the block just left behind may still seem to reach x = 0 by a hair.
    void checkActiveBlock();
    // Moves the block `steps` rows at once (+1 up, -1 down).
    void swipe(int steps);
    void activateBlock(const engine::Color3B& colour);
    void deactivateBlock();
    // Stops a colour change still running and tints to `colour` over kTintTime.
    void animateColor(const engine::Color3B& colour);
    // The colour when not active, applied at once.
    void setInitialColor(const engine::Color3B& colour);

    engine::Size getSizeInPixels() const { return sizeInPixels; }
    // Whether everything of the block below its top row of tiles is painted by opaque
    // tiles (the fill and both sides), so that while the block is drawn at full opacity
    // it hides what lies behind that part. Set by build.
    bool hasOpaqueBody() const { return opaqueBody; }
    bool hasMessage() const { return !message.empty(); }
    std::string getMessage() const { return message; }
    float getGameSpeedFaktor() const { return gameSpeedFaktor; }
    float getGameAreScale() const { return gameAreScale; }
    bool isNewLevel() const { return level != -1; }
    int getLevel() const { return level; }
    GameEnviroment getGameEnviroment() const { return gameEnviroment; }
    float getSlopeRatio() const { return slopeRatio; }
    float getAngle() const { return angle; }  // radians
    // Height of the top edge at `point`'s x (parent space); not clamped to the block.
    float getBlockPositionY(engine::Vec2 point) const;
    float getBlockIniPositionY() const;  // at the left end
    float getBlockEndPositionY() const;  // at the right end

    int getRow() const { return row; }
    bool isActive() const { return active; }
    int64_t getSequenceNumber() const { return sequenceNumber; }

    std::string_view getTypeName() const override { return "GameBlock"; }
    // Adds "row", "active", "hasBeenActive", "sequenceNumber" and "level".
    void describe(std::vector<std::pair<std::string, std::string>>& fields) const override;

protected:
    friend class engine::Factory;
    GameBlock() = default;

private:
    // Steps of build(): the shear of a sloped block; the sequence number and, on a
    // level's first block, "LEVEL n".
    void shearBySlope();
    void addLabels();

    int64_t sequenceNumber = 0;  // index of the block's record in the builder's list
    int level = -1;              // level the block starts, -1 for an ordinary block
    int slope = 0;               // rise of the top edge over the block, tiles
    float slopeRatio = 0.0f;     // slope / width in tiles
    float angle = 0.0f;          // slope angle, radians
    engine::Size size{4.0f, 20.0f};  // tiles; records set only the width
    engine::Size sizeInPixels;       // size × 160, set by build
    bool opaqueBody = false;
    std::string world = "forest";    // tile set folder
    float gameAreScale = noValue;
    float gameSpeedFaktor = noValue;
    bool active = false;
    bool hasBeenActive = false;  // set on activation, never cleared
    engine::Color3B initialColor = engine::Color3B::BLACK;
    std::string message;         // hint key, empty for none
    int row = 0;                 // current row, tiles
    GameEnviroment gameEnviroment;
    engine::Ref<engine::Action> tintAction;  // the colour change in progress, if any
};

// The object type named in a level file: "obstacle", "decoration" and "pickup" exactly
// (case-sensitive); every other text, the empty one included, is Secret.
GameObjectType getGameObjectType(std::string_view text);
