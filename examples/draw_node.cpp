// Drawing nodes: lines of five widths (a node's line width is in frame pixels, whatever
// the frame's scale), circle outlines made of 3 to 32 straight segments, and a clock
// hand that is cleared and drawn again every frame, so it turns without leaving a trail
// (a quarter turn a second, from twelve o'clock).
#include <cmath>
#include <string>

#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "examples/support/ExampleApp.h"

namespace {

using namespace engine;

constexpr float kLineWidths[] = {1, 2, 4, 8, 16};  // frame pixels
constexpr unsigned kSegments[] = {3, 4, 5, 6, 8, 32};
constexpr float kCircleRadius = 80.0f;
constexpr Vec2 kClockCentre{370.0f, 190.0f};
constexpr float kClockRadius = 130.0f;
constexpr float kHandTurnsPerSecond = 0.25f;

constexpr Color4F kInk{0.95f, 0.95f, 0.9f, 1.0f};
constexpr Color4F kLineColour{1.0f, 0.82f, 0.25f, 1.0f};
constexpr Color4F kCircleColour{0.55f, 0.8f, 1.0f, 1.0f};
constexpr Color4F kHandColour{0.91f, 0.27f, 0.24f, 1.0f};

// The clock's hand: everything drawn last frame is cleared before the new hand is drawn.
class ClockHand : public DrawNode {
public:
    static ClockHand* create() {
        auto* hand = new ClockHand();
        if (!hand->initWithLineWidth(6)) {
            hand->release();
            return nullptr;
        }
        hand->autorelease();
        hand->scheduleUpdate();
        return hand;
    }

    void update(float dt) override {
        seconds += dt;
        // Clockwise from twelve o'clock; angles count counter-clockwise from +x.
        const float angle = kPi * 0.5f - 2.0f * kPi * kHandTurnsPerSecond * seconds;
        clear();
        drawLine(kClockCentre, kClockCentre + Vec2(std::cos(angle), std::sin(angle)) * (kClockRadius - 20),
                 kHandColour);
    }

private:
    float seconds = 0.0f;
};

void addCaption(Scene* scene, const std::string& text, float size, Vec2 centre) {
    if (Label* label = Label::createWithTTF(text, examples::kFont, size)) {
        label->setPosition(centre);
        scene->addChild(label);
    }
}

Scene* createScene() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create({30, 33, 42, 255}));

    // Lines, one node per width, top left.
    float y = 740.0f;
    for (float width : kLineWidths) {
        DrawNode* lines = DrawNode::create(width);
        lines->drawLine(Vec2(200, y), Vec2(640, y), kLineColour);
        scene->addChild(lines);
        addCaption(scene, std::to_string(int(width)) + " px", 32, Vec2(110, y));
        y -= 64.0f;
    }

    // Circle outlines on the right, two rows of three.
    DrawNode* circles = DrawNode::create(3);
    for (std::size_t i = 0; i < std::size(kSegments); ++i) {
        const Vec2 centre(860.0f + 210.0f * float(i % 3), i < 3 ? 600.0f : 300.0f);
        circles->drawCircle(centre, kCircleRadius, kPi * 0.5f, kSegments[i], false, kCircleColour);
        addCaption(scene, std::to_string(kSegments[i]) + " segments", 30, centre - Vec2(0, kCircleRadius + 34));
    }
    scene->addChild(circles);

    // The clock, bottom left: a dial that stays, a hand redrawn every frame.
    DrawNode* dial = DrawNode::create(3);
    dial->drawCircle(kClockCentre, kClockRadius, 0, 48, false, kInk);
    for (int hour = 0; hour < 12; ++hour) {
        const float angle = 2.0f * kPi * float(hour) / 12.0f;
        const Vec2 direction(std::cos(angle), std::sin(angle));
        dial->drawLine(kClockCentre + direction * (kClockRadius - 14), kClockCentre + direction * kClockRadius, kInk);
    }
    scene->addChild(dial);
    if (ClockHand* hand = ClockHand::create()) scene->addChild(hand);
    addCaption(scene, "cleared and redrawn every frame", 30, kClockCentre + Vec2(0, kClockRadius + 40));
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    return examples::runExample(argc, argv, {"draw_node", "lines of several widths, circle outlines, clear", createScene});
}
