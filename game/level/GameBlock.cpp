// The track block node: tiles, shear, labels, activation, swipes and height queries.
#include "game/level/GameBlock.h"

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/TintActions.h"
#include "engine/core/Factory.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Label.h"
#include "engine/scene/TiledSprite.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"

namespace {

constexpr const char* kLabelFont = "fonts/LilitaOne.ttf";
const engine::Vec2 kLevelLabelPosition{250.0f, 250.0f};

// The tile set of a world in one shared texture, so that every tile of every block draws
// in one batch. The names are resolved through the search paths, so each density folder
// holds its own "graphics/worlds-tiles/..." copy and the sharpest one is found first.
// Each tile wraps as the block lays it out: the fill repeats both ways, the top edge
// repeats along and is mirrored across, the side edges repeat down. A tile that never
// wraps on an axis (a corner, the top edge across, a side edge across) is declared Clamp
// there, so that its edge is sampled clamped as a lone texture would be. Trilinear
// filtering: tiles are drawn smaller than their texture (three texels a pixel at density
// 3.0, more when the track zooms out), where mipmaps keep them from shimmering.
engine::TextureAtlas* tileAtlas(const std::string& world) {
    using engine::TextureWrap;
    const std::string folder = engine::formatString("graphics/worlds-tiles/%s", world.c_str());
    const auto entry = [&folder](const char* tile, TextureWrap s, TextureWrap t) {
        return engine::TextureAtlas::Entry{engine::formatString("%s/%s.png", folder.c_str(), tile), s, t};
    };
    return engine::TextureAtlas::getShared(folder, {entry("m", TextureWrap::Repeat, TextureWrap::Repeat),
                                                    entry("tl", TextureWrap::Clamp, TextureWrap::Clamp),
                                                    entry("tr", TextureWrap::Clamp, TextureWrap::Clamp),
                                                    entry("tc", TextureWrap::Repeat, TextureWrap::MirroredRepeat),
                                                    entry("ml", TextureWrap::Clamp, TextureWrap::Repeat),
                                                    entry("mr", TextureWrap::Clamp, TextureWrap::Repeat)});
}

// One tile of the block's tile set; null when its image is missing.
engine::TiledSprite* loadTile(engine::TextureAtlas* atlas, const std::string& world, const char* tile) {
    if (atlas == nullptr) return nullptr;
    const engine::TextureAtlas::Cell* cell =
        atlas->findCell(engine::formatString("graphics/worlds-tiles/%s/%s.png", world.c_str(), tile));
    return cell != nullptr ? engine::TiledSprite::createWithCell(*cell) : nullptr;
}

// One line per world whose tiles are not all squares of one size: they are laid out on
// the grid of the first (the middle tile), so a tile of another size is drawn stretched.
void reportMismatchedTiles(const std::string& world, float tileSize,
                           const std::vector<std::pair<const char*, const engine::TiledSprite*>>& tiles) {
    static auto* reported = new std::set<std::string>();
    std::string odd;
    for (const auto& [name, tile] : tiles) {
        if (tile == nullptr) continue;
        const engine::Size size = tile->getContentSize();
        if (size.width == tileSize && size.height == tileSize) continue;
        odd += engine::formatString("%s%s.png is %gx%g", odd.empty() ? "" : ", ", name, double(size.width),
                                    double(size.height));
    }
    if (odd.empty() || !reported->insert(engine::FileUtils::getInstance().getResourceRoot() + "\n" + world).second) {
        return;
    }
    engine::debugLogf("Tiles of graphics/worlds-tiles/%s: %s, not the %gx%g of the first tile; drawn on its grid",
                      world, odd, double(tileSize), double(tileSize));
}

// The six tiles of a block, each null when its image is missing.
struct BlockTiles {
    engine::TiledSprite* middle = nullptr;
    engine::TiledSprite* topLeft = nullptr;
    engine::TiledSprite* topRight = nullptr;
    engine::TiledSprite* topCentre = nullptr;
    engine::TiledSprite* middleLeft = nullptr;
    engine::TiledSprite* middleRight = nullptr;

    // In the order they join the block: a later tile draws above an earlier one.
    std::array<engine::TiledSprite*, 6> inDrawOrder() const {
        return {middle, topCentre, topLeft, middleLeft, topRight, middleRight};
    }
};

BlockTiles loadTiles(const std::string& world) {
    engine::TextureAtlas* atlas = tileAtlas(world);
    BlockTiles tiles;
    tiles.middle = loadTile(atlas, world, "m");
    tiles.topLeft = loadTile(atlas, world, "tl");
    tiles.topRight = loadTile(atlas, world, "tr");
    tiles.topCentre = loadTile(atlas, world, "tc");
    tiles.middleLeft = loadTile(atlas, world, "ml");
    tiles.middleRight = loadTile(atlas, world, "mr");
    return tiles;
}

// Tile size in texture points; every other tile is laid out on the middle tile's grid.
// Without a middle tile the first tile that loaded gives the grid, so the others keep
// their size on the track.
float gridTileSize(const BlockTiles& tiles) {
    for (const engine::TiledSprite* tile : tiles.inDrawOrder()) {
        if (tile != nullptr && tile->getContentSize().width > 0.0f) return tile->getContentSize().width;
    }
    return GameBlock::kFallbackTileSize;
}

// Places the tiles of a block `w` × `h` tiles in texture points about its centre: the
// fill below the top edge, the two top corners, the top edge between them and the two
// sides below the corners.
void layOutTiles(const BlockTiles& tiles, float w, float h, float tileSize) {
    const float halfWidth = w * 0.5f * tileSize;
    const float halfHeight = h * 0.5f * tileSize;
    if (tiles.middle != nullptr) {
        const float q = tileSize * 0.25f;
        tiles.middle->setTextureRect(engine::Rect(q, q, w * tileSize - 2.0f * q, h * tileSize - q));
        tiles.middle->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        tiles.middle->setPosition(0.0f, -q * 0.5f);
    }
    if (tiles.topLeft != nullptr) {
        tiles.topLeft->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        tiles.topLeft->setPosition(-halfWidth, halfHeight);
    }
    if (tiles.topRight != nullptr) {
        tiles.topRight->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
        tiles.topRight->setPosition(halfWidth, halfHeight);
    }
    if (tiles.topCentre != nullptr) {
        tiles.topCentre->setTextureRect(engine::Rect(0.0f, 0.0f, (w - 2.0f) * tileSize, tileSize));
        tiles.topCentre->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        tiles.topCentre->setPosition(0.0f, halfHeight);
    }
    const engine::Rect sideRect(0.0f, 0.0f, tileSize, (h - 1.0f) * tileSize);
    if (tiles.middleLeft != nullptr) {
        tiles.middleLeft->setTextureRect(sideRect);
        tiles.middleLeft->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        tiles.middleLeft->setPosition(-halfWidth, -tileSize * 0.5f);
    }
    if (tiles.middleRight != nullptr) {
        tiles.middleRight->setTextureRect(sideRect);
        tiles.middleRight->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        tiles.middleRight->setPosition(halfWidth, -tileSize * 0.5f);
    }
}

// The fill's first row lies under the top edge and corners, its first and last columns
// under the sides; those tiles are opaque there (only their outer quarter, where the fill
// does not reach, holds the rim's soft edge and the corners' curve). While the block is
// opaque the fill draws only the cells between them, so the track's inside is painted
// once; a fading block draws them all, as they show through.
void hideCoveredFill(const BlockTiles& tiles, float w, float h, float tileSize) {
    if (tiles.middle == nullptr) return;
    const engine::Size corner(tileSize, tileSize);
    const bool covered = tiles.topLeft != nullptr && tiles.topRight != nullptr && tiles.topCentre != nullptr &&
                         tiles.middleLeft != nullptr && tiles.middleRight != nullptr &&
                         tiles.topLeft->getContentSize() == corner &&
                         tiles.topRight->getContentSize() == corner && w >= 2.0f && h >= 1.0f;
    if (!covered) return;
    tiles.middle->setShownWhenOpaque(engine::Rect(tileSize, tileSize, (w - 2.0f) * tileSize, (h - 1.0f) * tileSize));
}

// Whether the fill and the two sides are there and wholly opaque (their atlas cells'
// images are): below the top row they paint every pixel of the block.
bool bodyIsOpaque(const BlockTiles& tiles, float w, float h) {
    const auto opaque = [](const engine::TiledSprite* tile) {
        const engine::SpriteFrame* frame = tile != nullptr ? tile->getSpriteFrame() : nullptr;
        return frame != nullptr &&
               frame->getOpaqueRect() == engine::Rect(0, 0, frame->getRectInPixels().size.width,
                                                      frame->getRectInPixels().size.height);
    };
    return w >= 1.0f && h >= 2.0f && opaque(tiles.middle) && opaque(tiles.middleLeft) && opaque(tiles.middleRight);
}

}  // namespace

GameBlock* GameBlock::createGameBlock() {
    GameBlock* block = engine::Factory::make<GameBlock>([](GameBlock& made) { return made.init(); });
    if (block != nullptr) block->setupDefaultParameters();
    return block;
}

GameBlock::~GameBlock() = default;

void GameBlock::setupDefaultParameters() {
    world = "forest";
    size = engine::Size(4.0f, 20.0f);
    slope = 0;
    slopeRatio = 0.0f;
    angle = 0.0f;
    active = false;
    hasBeenActive = false;
    tintAction = nullptr;
}

void GameBlock::setData(BlockData record, int64_t sequence) {
    sequenceNumber = sequence;
    level = record.level;
    slope = record.slope;
    size.width = static_cast<float>(record.width);
    gameAreScale = record.scale;
    row = record.y;
    gameSpeedFaktor = record.speedFaktor;
    message = std::move(record.message);
    gameEnviroment = record.gameEnviroment;
    setPosition(static_cast<float>(record.x) * kTile, static_cast<float>(record.y) * kTile + kRowOrigin);
}

void GameBlock::setScreenOffset(engine::Vec2 offset) { setPositionX(getPositionX() - offset.x); }

void GameBlock::build() {
    const BlockTiles tiles = loadTiles(world);
    const float tileSize = gridTileSize(tiles);
    reportMismatchedTiles(world, tileSize,
                          {{"m", tiles.middle}, {"tc", tiles.topCentre}, {"tl", tiles.topLeft},
                           {"ml", tiles.middleLeft}, {"tr", tiles.topRight}, {"mr", tiles.middleRight}});
    layOutTiles(tiles, size.width, size.height, tileSize);
    hideCoveredFill(tiles, size.width, size.height, tileSize);
    opaqueBody = bodyIsOpaque(tiles, size.width, size.height);

    // The tiles stand in one container, scaled from texture points to the track's pixels
    // and centred on the block's top-left corner plus half its size.
    engine::Sprite* container = engine::Sprite::create();
    for (engine::TiledSprite* tile : tiles.inDrawOrder()) {
        if (tile != nullptr) container->addChild(tile);
    }
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    container->setCascadeOpacityEnabled(true);
    container->setCascadeColorEnabled(true);

    sizeInPixels = engine::Size(size.width * kTile, size.height * kTile);
    container->setPosition(sizeInPixels.width * 0.5f, -sizeInPixels.height * 0.5f);
    addChild(container);
    container->setScale(kTile / tileSize);

    shearBySlope();
    addLabels();
}

void GameBlock::shearBySlope() {
    // A block of width 0 has no run to rise over: it stays flat rather than standing on
    // an infinite slope.
    const float w = size.width;
    if (slope != 0 && w != 0.0f) {
        slopeRatio = static_cast<float>(slope) / w;
        angle = std::atan2(static_cast<float>(slope), w);
        // The block's content size is zero, so the shear pivots on its left edge.
        setSkewY(engine::radiansToDegrees(angle));
    }
}

void GameBlock::addLabels() {
    if (engine::Label* number = engine::Label::createWithTTF(engine::formatString("%ld", static_cast<long>(sequenceNumber)),
                                                             kLabelFont, kLabelFontSize)) {
        addChild(number);
    }
    if (level != -1) addLevelIndicator();
}

void GameBlock::addLevelIndicator() {
    engine::Label* label = engine::Label::createWithTTF(engine::formatString("LEVEL %d", level), kLabelFont, kLabelFontSize);
    if (label == nullptr) return;
    label->setPosition(kLevelLabelPosition);
    addChild(label);
}

void GameBlock::move(engine::Vec2 step) {
    setPosition(getPosition() - step);
    checkActiveBlock();
}

void GameBlock::checkActiveBlock() {
    if (active || hasBeenActive) return;
    const float x = getPositionX();
    if (x < 0.0f && x + sizeInPixels.width >= 0.0f) {
        if (Game* game = AppData::getInstance()->game) game->setActiveBlock(this);
    }
}

void GameBlock::swipe(int steps) {
    row += steps;
    setPositionY(static_cast<float>(row) * kTile + kRowOrigin);
}

void GameBlock::activateBlock(const engine::Color3B& colour) {
    active = true;
    hasBeenActive = true;
    animateColor(colour);
}

void GameBlock::deactivateBlock() {
    active = false;
    animateColor(initialColor);
}

void GameBlock::animateColor(const engine::Color3B& colour) {
    if (tintAction && !tintAction->isDone()) stopAction(tintAction.get());
    tintAction.reset(runAction(engine::TintTo::create(kTintTime, colour)));
}

void GameBlock::setInitialColor(const engine::Color3B& colour) {
    initialColor = colour;
    setColor(colour);
}

float GameBlock::getBlockPositionY(engine::Vec2 point) const {
    if (angle != 0.0f) return getPositionY() + (point.x - getPositionX()) * slopeRatio;
    return getPositionY();
}

float GameBlock::getBlockIniPositionY() const { return getPositionY(); }

float GameBlock::getBlockEndPositionY() const {
    if (angle != 0.0f) return getPositionY() + static_cast<float>(slope) * kTile;
    return getPositionY();
}

void GameBlock::describe(std::vector<std::pair<std::string, std::string>>& fields) const {
    Sprite::describe(fields);
    fields.emplace_back("row", std::to_string(row));
    fields.emplace_back("active", active ? "true" : "false");
    fields.emplace_back("hasBeenActive", hasBeenActive ? "true" : "false");
    fields.emplace_back("sequenceNumber", std::to_string(sequenceNumber));
    fields.emplace_back("level", std::to_string(level));
}
