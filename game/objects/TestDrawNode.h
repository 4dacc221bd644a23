// TestDrawNode: the collision debug drawing node. Every frame, while a game layer runs,
// it redraws a red reference frame (circles of radius 50 around the left and right ends
// of the visible area's middle line and the line between their rims), lets the game layer
// draw its collision shapes (Game::drawTest) and follows the game layer's camera: its
// scale becomes the camera scale and its y the camera's y. Without a running game layer
// it keeps what it drew last. It draws no shapes of its own objects.
#pragma once

#include "engine/scene/DrawNode.h"

class TestDrawNode : public engine::DrawNode {
public:
    static constexpr float kLineWidth = 2.0f;
    static constexpr float kReferenceRadius = 50.0f;
    static constexpr unsigned kReferenceSegments = 100;

    // A scheduled debug node (autoreleased), or null when it cannot be initialised.
    static TestDrawNode* createTestDrawNode();
    ~TestDrawNode() override;

    void update(float dt) override;

    std::string_view getTypeName() const override { return "TestDrawNode"; }

protected:
    friend class engine::Factory;
    TestDrawNode() = default;
};
