// The node tree of a level preview: the game's blocks, objects and hints, laid out flat.
#include "tools/levels/LevelPreview.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/app/Director.h"
#include "engine/core/Format.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/level/GameMessage.h"
#include "game/level/ObjectPlacement.h"
#include "game/objects/GameObstacle.h"
#include "game/objects/GamePickup.h"
#include "game/objects/TestDrawNode.h"

namespace levels {

namespace {

constexpr float kTile = GameBlock::kTile;
// Ground shown below the lowest block top, and room left above everything drawn.
constexpr float kGroundBelow = 1.5f * kTile;
constexpr float kRoomAbove = 0.25f * kTile;
constexpr float kSideMargin = 0.5f * kTile;
// A hint floats this far above its block and the objects on it.
constexpr float kHintLift = 0.25f * kTile;
constexpr float kNoteFontSize = 60.0f;
constexpr const char* kFont = "fonts/LilitaOne.ttf";
// The sky behind the track: dark enough for the blocks' tinted white labels to read,
// light enough for the tiles, the coins and the red shapes.
const engine::Color4B kSky{84, 132, 186, 255};

// Axis-aligned box, grown point by point.
struct Box {
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();

    bool empty() const { return minX > maxX; }
    void add(engine::Vec2 p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    void add(const Box& other) {
        if (other.empty()) return;
        add(engine::Vec2(other.minX, other.minY));
        add(engine::Vec2(other.maxX, other.maxY));
    }
};

// The drawn extent of `node` and its descendants in world space: the content of every
// sprite and label (layers cover the whole view and draw nothing of their own here).
void addDrawnBox(const engine::Node* node, Box& box) {
    if (!node->isVisible()) return;
    const engine::Size size = node->getContentSize();
    const bool draws = dynamic_cast<const engine::Sprite*>(node) != nullptr ||
                       dynamic_cast<const engine::Label*>(node) != nullptr;
    if (draws && size.width > 0.0f && size.height > 0.0f) {
        for (const engine::Vec2 corner : {engine::Vec2(0.0f, 0.0f), engine::Vec2(size.width, 0.0f),
                                          engine::Vec2(0.0f, size.height), engine::Vec2(size.width, size.height)}) {
            box.add(node->convertToWorldSpace(corner));
        }
    }
    for (const engine::Node* child : node->getChildren()) addDrawnBox(child, box);
}

Box drawnBox(const engine::Node* node) {
    Box box;
    addDrawnBox(node, box);
    return box;
}

// The labels of a block ("LEVEL n", its number); its tiles reach 20 rows down and are left out.
Box labelBox(const GameBlock* block) {
    Box box;
    for (const engine::Node* child : block->getChildren()) {
        if (dynamic_cast<const engine::Label*>(child) != nullptr) addDrawnBox(child, box);
    }
    return box;
}

std::string number(float value) { return engine::formatString("%g", static_cast<double>(value)); }

// The hint `text` as the game shows it, in a holder whose origin is the point the game
// puts the text on; null when the text shows nothing.
engine::Node* buildHint(const std::string& text) {
    GameMessage* message = GameMessage::createGameMessage();
    if (message == nullptr) return nullptr;
    message->setup(text);
    if (message->getGroup() == GameMessage::GroupNone) return nullptr;
    message->build();
    // Shown as it stands once faded in; the preview never removes it.
    message->stopAllActions();
    message->setOpacity(255);
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    message->setPosition(-visible.width * 0.5f, -visible.height * 0.25f);
    engine::Node* holder = engine::Node::create();
    holder->addChild(message);
    return holder;
}

}  // namespace

std::string environmentNote(const GameBlock::GameEnviroment& environment) {
    std::string note;
    auto append = [&note](const std::string& part) {
        if (!note.empty()) note += "  ";
        note += part;
    };
    if (environment.speed != noValue) append("speed x" + number(environment.speed));
    if (environment.scale != noValue) {
        append("zoom " + number(environment.scale) + " in " + number(environment.scaleTime) + " s");
    }
    if (environment.angle != noValue) {
        append("turn " + number(environment.angle) + " deg in " + number(environment.angleTime) + " s");
    }
    return note;
}

LevelPreview buildLevelPreview(const std::vector<GameBlock::BlockData>& records, const Game::LevelData& settings,
                               bool shapes, const std::map<size_t, TimingNote>& timing) {
    LevelPreview preview;
    preview.root.reset(engine::Node::create());
    engine::Node* root = preview.root.get();
    // Drawn in the game's order: blocks, then the objects above them, then the hints.
    engine::Sprite* blockLayer = engine::Sprite::create();
    engine::Layer* objectLayer = engine::Layer::create();
    engine::Node* noteLayer = engine::Node::create();
    engine::Node* hintLayer = engine::Node::create();
    root->addChild(blockLayer, 1);
    root->addChild(objectLayer, 2);
    root->addChild(noteLayer, 3);
    root->addChild(hintLayer, 4);
    engine::DrawNode* shapeNode = shapes ? engine::DrawNode::create(TestDrawNode::kLineWidth) : nullptr;
    if (shapeNode != nullptr) root->addChild(shapeNode, 5);

    Box tops;   // block tops, both ends
    Box drawn;  // everything above the tops: labels, objects, hints
    std::vector<Box> standingBoxes;  // what a hint must clear, block by block
    struct PendingHint {
        engine::Node* holder;
        float x;  // left edge of its block
    };
    std::vector<PendingHint> pendingHints;
    float left = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    for (std::size_t index = 0; index < records.size(); ++index) {
        const GameBlock::BlockData& record = records[index];
        GameBlock* block = GameBlock::createGameBlock();
        if (block == nullptr) continue;
        // Numbered as in a run that starts with this level (the offset block is number 0).
        block->setData(record, static_cast<int64_t>(index) + 1);
        block->build();
        block->setInitialColor(settings.defaultBlockColor);
        blockLayer->addChild(block);
        ++preview.blocks;

        const float x = block->getPositionX();
        left = std::min(left, x);
        right = std::max(right, x + block->getSizeInPixels().width);
        tops.add(engine::Vec2(x, block->getBlockIniPositionY()));
        tops.add(engine::Vec2(x + block->getSizeInPixels().width, block->getBlockEndPositionY()));
        drawn.add(labelBox(block));

        Box onBlock;  // what stands on this block
        for (const GameBlock::BlockObjectData& object : record.objects) {
            GameObject* placed = nullptr;
            if (object.type == GameObjectType::Obstacle) {
                if (GameObstacle* obstacle = GameObstacle::createGameObstacle(object.id)) {
                    obstacle->setPosition(obstaclePosition(*block, object));
                    placed = obstacle;
                }
            } else if (object.type == GameObjectType::Pickup) {
                if (GamePickup* pickup = GamePickup::createGamePickup(object.id)) {
                    pickup->setPosition(pickupPosition(*block, object));
                    placed = pickup;
                }
            }
            if (placed == nullptr) continue;
            placed->updateCollisions();
            objectLayer->addChild(placed);
            ++preview.objects;
            onBlock.add(drawnBox(placed));
            if (shapeNode != nullptr) placed->testDrawCollisions(shapeNode);
        }
        drawn.add(onBlock);

        // Notes stand inside the block, under its top edge, clear of its number, one under
        // the other: the world changes, then the timing.
        float noteY = std::min(block->getBlockIniPositionY(), block->getBlockEndPositionY()) - 0.6f * kTile;
        const auto addNote = [&](const std::string& text, engine::Color4B colour) {
            if (engine::Label* label = engine::Label::createWithTTF(text, kFont, kNoteFontSize)) {
                label->setTextColor(colour);
                label->enableOutline(engine::Color4B(0, 0, 0, 255), 3);
                label->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
                label->setPosition(x + 0.25f * kTile, noteY);
                noteLayer->addChild(label);
                noteY -= label->getContentSize().height + 0.1f * kTile;
            }
        };
        const std::string note = environmentNote(record.gameEnviroment);
        if (!note.empty()) addNote(note, engine::Color4B(255, 255, 255, 255));
        if (const auto found = timing.find(index); found != timing.end()) {
            static const engine::Color4B kColours[] = {{140, 255, 140, 255}, {255, 230, 90, 255}, {255, 110, 90, 255}};
            addNote(found->second.text, kColours[found->second.tightness]);
        }

        Box standing = labelBox(block);  // the block's top, its labels and its objects
        standing.add(onBlock);
        standing.add(engine::Vec2(x, std::max(block->getBlockIniPositionY(), block->getBlockEndPositionY())));
        standing.add(engine::Vec2(x + block->getSizeInPixels().width, block->getBlockEndPositionY()));
        standingBoxes.push_back(standing);
        if (block->hasMessage()) {
            if (engine::Node* hint = buildHint(block->getMessage())) pendingHints.push_back({hint, x});
        }
    }

    // Each hint starts where its block starts, above everything under it: the blocks and
    // objects it spans and the hints placed before it.
    for (const PendingHint& pending : pendingHints) {
        hintLayer->addChild(pending.holder);
        const Box own = drawnBox(pending.holder);
        if (own.empty()) continue;
        const float hintLeft = pending.x;
        const float hintRight = pending.x + own.maxX - own.minX;
        float floor = std::numeric_limits<float>::lowest();
        for (const Box& below : standingBoxes) {
            if (below.maxX > hintLeft && below.minX < hintRight) floor = std::max(floor, below.maxY);
        }
        pending.holder->setPosition(hintLeft - own.minX, floor + kHintLift - own.minY);
        const Box placed = drawnBox(pending.holder);
        standingBoxes.push_back(placed);
        drawn.add(placed);
        right = std::max(right, placed.maxX);
    }

    if (tops.empty()) return preview;
    drawn.add(tops);
    left = std::min(left, drawn.minX);
    right = std::max(right, drawn.maxX);
    const float bottom = tops.minY - kGroundBelow;
    const float top = drawn.maxY + kRoomAbove;
    preview.area = engine::Rect(left - kSideMargin, bottom, right - left + 2.0f * kSideMargin, top - bottom);
    // A tile wider than the area all round: the picture's last pixels, rounded up, are sky too.
    if (engine::LayerColor* sky = engine::LayerColor::create(kSky, preview.area.size.width + 2.0f * kTile,
                                                             preview.area.size.height + 2.0f * kTile)) {
        sky->setPosition(preview.area.origin - engine::Vec2(kTile, kTile));
        root->addChild(sky, 0);
    }
    return preview;
}

}  // namespace levels
