// Node transforms: anchor, ignore-anchor, scale, rotation (degrees and radians), skew as
// shear, 3D rotation, parent chains, conversions and bounding boxes.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/vec4.hpp>

#include "engine/core/Ref.h"
#include "engine/scene/SceneTestSupport.h"

using namespace engine;

namespace {

// Builds small node trees, sets one or two properties and follows chosen local points into the
// world. A node without a parent has its parent space as world space, so the expected coordinates
// there can be worked out by hand from position, anchor and content size. The plane cases go
// through convertToWorldSpace and expectNear; the ones that need z multiply
// getNodeToParentTransform with a homogeneous point. The last tests combine properties: changes
// after a first read, chains of parents, the round trip between the two conversions, and the
// bounding box.
class NodeTransform : public enginetest::SceneTest {};

// The tolerance is absolute and applies to each axis on its own, so points with large coordinates
// need a wider one.
void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The anchor is set even when the caller gives none, so the default is (0, 0) and the node's lower
// left corner sits at its position.
Ref<Node> makeNode(Vec2 position, Size size = {}, Vec2 anchor = {}) {
    Ref<Node> n(Node::create());
    n->setPosition(position);
    n->setContentSize(size);
    n->setAnchorPoint(anchor);
    return n;
}

TEST_F(NodeTransform, PlainNodePlacesItsOriginAtItsPosition) {
    Ref<Node> n = makeNode({10, 20}, {100, 50});
    expectNear(n->convertToWorldSpace({0, 0}), {10, 20});
    expectNear(n->convertToWorldSpace({100, 50}), {110, 70});
}

TEST_F(NodeTransform, AnchorSitsAtThePositionUnlessIgnored) {
    Ref<Node> n = makeNode({200, 100}, {100, 50}, {0.5f, 0.5f});
    expectNear(n->getAnchorPointInPoints(), {50, 25});
    expectNear(n->convertToWorldSpace({50, 25}), {200, 100});
    // The anchor point (50, 25) lands on (200, 100), so the local origin lies that much lower: 200
    // - 50 and 100 - 25.
    expectNear(n->convertToWorldSpace({0, 0}), {150, 75});

    // Ignoring the anchor drops the shift by (-50, -25), and the local origin itself lands on the
    // position.
    n->setIgnoreAnchorPointForPosition(true);
    expectNear(n->convertToWorldSpace({0, 0}), {200, 100});
}

TEST_F(NodeTransform, IgnoredAnchorStaysThePivotOfScale) {
    Ref<Node> n = makeNode({0, 0}, {100, 50}, {0.5f, 0.5f});
    n->setIgnoreAnchorPointForPosition(true);
    n->setScale(2.0f);
    // The centre stays where it was, the corners move out from it.
    expectNear(n->convertToWorldSpace({50, 25}), {50, 25});
    // Measured from the pivot: 50 + 2 · (0 - 50) = -50 and 25 + 2 · (0 - 25) = -25.
    expectNear(n->convertToWorldSpace({0, 0}), {-50, -25});
    expectNear(n->convertToWorldSpace({100, 50}), {150, 75});
}

TEST_F(NodeTransform, ScaleMultipliesAboutTheAnchor) {
    Ref<Node> n = makeNode({10, 10}, {20, 20}, {0.5f, 0.5f});
    n->setScale(2.0f, 3.0f);
    expectNear(n->convertToWorldSpace({10, 10}), {10, 10});
    // (20, 20) is (10, 10) away from the anchor point; scaled by 2 and 3 that is (20, 30), plus
    // the position (10, 10).
    expectNear(n->convertToWorldSpace({20, 20}), {30, 40});
    EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3.0f);
}

TEST_F(NodeTransform, RotationInDegreesIsClockwise) {
    Ref<Node> n = makeNode({0, 0});
    n->setRotation(90.0f);
    expectNear(n->convertToWorldSpace({1, 0}), {0, -1});
    expectNear(n->convertToWorldSpace({0, 1}), {1, 0});
}

TEST_F(NodeTransform, RotationInRadiansIsCounterClockwise) {
    struct Case {
        float radians;
        float expectedDegrees;
        Vec2 imageOfUnitX;
    };
    // Degrees and radians run in opposite directions, so each row pairs values of opposite sign.
    // The 0.3 row is no quarter turn, which checks the sine and cosine as well as the signs.
    const Case cases[] = {
        {kPi / 2, -90.0f, {0, 1}},
        {-kPi / 2, 90.0f, {0, -1}},
        {kPi, -180.0f, {-1, 0}},
        {0.3f, -0.3f * kDegreesPerRadian, {std::cos(0.3f), std::sin(0.3f)}},
    };
    for (const Case& c : cases) {
        Ref<Node> n = makeNode({0, 0});
        n->setRotationRadians(c.radians);
        EXPECT_NEAR(n->getRotation(), c.expectedDegrees, 1e-4f) << c.radians;
        EXPECT_NEAR(n->getRotationRadians(), c.radians, 1e-6f) << c.radians;
        expectNear(n->convertToWorldSpace({1, 0}), c.imageOfUnitX);
    }
}

TEST_F(NodeTransform, RotationTurnsAboutTheAnchor) {
    Ref<Node> n = makeNode({100, 100}, {20, 10}, {0.5f, 0.5f});
    n->setRotation(180.0f);
    expectNear(n->convertToWorldSpace({10, 5}), {100, 100});
    // The corner is (-10, -5) from the anchor point; half a turn makes that (10, 5), added to
    // (100, 100).
    expectNear(n->convertToWorldSpace({0, 0}), {110, 105});
}

TEST_F(NodeTransform, SkewShearsAlongEachAxis) {
    struct Case {
        float skewX, skewY;
        Vec2 local, expected;
    };
    const float t30 = std::tan(degreesToRadians(30.0f));
    // In the row with both skews each shear reads the unsheared coordinates: 10 + 10 · 0.577 =
    // 15.77 on both axes. Shearing one axis after the other would give about 19.1 on the second.
    const Case cases[] = {
        {45, 0, {0, 10}, {10, 10}},   // x' = x + tan(skewX)·y
        {45, 0, {10, 0}, {10, 0}},
        {0, 45, {10, 0}, {10, 10}},   // y' = y + tan(skewY)·x
        {0, 45, {0, 10}, {0, 10}},
        {30, 30, {10, 10}, {10 + 10 * t30, 10 + 10 * t30}},
        {-45, 0, {0, 10}, {-10, 10}},
    };
    for (const Case& c : cases) {
        Ref<Node> n = makeNode({0, 0});
        n->setSkewX(c.skewX);
        n->setSkewY(c.skewY);
        expectNear(n->convertToWorldSpace(c.local), c.expected);
    }
}

TEST_F(NodeTransform, SkewPivotsOnTheAnchor) {
    Ref<Node> n = makeNode({0, 0}, {100, 100}, {0.5f, 0.5f});
    n->setSkewX(45.0f);
    expectNear(n->convertToWorldSpace({50, 50}), {0, 0});
    // 50 above the anchor point times tan 45° = 1 moves the point 50 to the right; 50 below it
    // moves as far to the left.
    expectNear(n->convertToWorldSpace({50, 100}), {50, 50});
    expectNear(n->convertToWorldSpace({50, 0}), {-50, -50});
}

TEST_F(NodeTransform, ThreeDimensionalRotationFollowsTheRightHand) {
    Ref<Node> n = makeNode({0, 0});
    n->setRotation3D({0.0f, 90.0f, 0.0f});
    // The matrix is used directly because the plane conversions give back no z. A quarter turn
    // about y takes +x to -z.
    glm::vec4 p = n->getNodeToParentTransform() * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);

    n->setRotation3D({90.0f, 0.0f, 0.0f});
    // About x, +y goes to +z: counter-clockwise seen from the axis tip, unlike the clockwise z.
    p = n->getNodeToParentTransform() * glm::vec4(0, 1, 0, 1);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);

    // z in the 3D rotation is the ordinary clockwise rotation.
    n->setRotation3D({0.0f, 0.0f, 90.0f});
    EXPECT_FLOAT_EQ(n->getRotation(), 90.0f);
    expectNear(n->convertToWorldSpace({1, 0}), {0, -1});
}

// A model turned about the vertical axis showed its sides far too thin: a uniform scale
// left z at 1, flattening the model's depth.
TEST_F(NodeTransform, UniformScaleScalesDepthTooAndTwoAxisScaleLeavesIt) {
    Ref<Node> n = makeNode({0, 0});
    n->setScale(3.0f);
    EXPECT_FLOAT_EQ(n->getScaleZ(), 3.0f);
    n->setRotation3D({0.0f, 90.0f, 0.0f});
    // A quarter turn about y brings the depth axis onto x, so the scale of z can be read there: 3,
    // or 1 had it been left alone.
    const glm::vec4 p = n->getNodeToParentTransform() * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);

    n->setScale(2.0f, 4.0f);
    EXPECT_FLOAT_EQ(n->getScaleZ(), 3.0f);
}

TEST_F(NodeTransform, PositionZTranslatesAlongZ) {
    Ref<Node> n = makeNode({1, 2});
    n->setPositionZ(-7.0f);
    const glm::vec4 p = n->getNodeToParentTransform() * glm::vec4(0, 0, 0, 1);
    EXPECT_FLOAT_EQ(p.z, -7.0f);
}

TEST_F(NodeTransform, CachedTransformFollowsEveryChange) {
    Ref<Node> n = makeNode({0, 0}, {10, 10});
    // Reading the matrix before any setter runs gives a cached copy the chance to go stale; each
    // later check fails if its setter does not mark it for rebuilding.
    const glm::mat4 before = n->getNodeToParentTransform();
    n->setPosition(5, 0);
    EXPECT_NE(n->getNodeToParentTransform(), before);
    expectNear(n->convertToWorldSpace({0, 0}), {5, 0});
    n->setAnchorPoint({1, 0});
    // The anchor is now 1 · 10 wide, so the origin lies at 5 - 10.
    expectNear(n->convertToWorldSpace({0, 0}), {-5, 0});
    n->setContentSize({20, 10});
    // The same anchor on the new width of 20 gives 5 - 20: a size change must also move the anchor
    // point.
    expectNear(n->convertToWorldSpace({0, 0}), {-15, 0});
}

TEST_F(NodeTransform, ParentChainsCompose) {
    Ref<Node> parent = makeNode({100, 0});
    parent->setScale(2.0f);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setRotation(90.0f);
    parent->addChild(child);
    // child (1, 0) → rotated (0, −1) → +(10, 0) → parent (10, −1) → ×2 +(100, 0).
    expectNear(child->convertToWorldSpace({1, 0}), {120, -2});
}

TEST_F(NodeTransform, ConvertToNodeSpaceUndoesConvertToWorldSpace) {
    // Uneven scale, rotation and skew together make a matrix whose inverse is not its transpose,
    // so only a true inverse passes. No scale is zero, which would leave nothing to invert.
    Ref<Node> root = makeNode({30, -20}, {50, 40}, {0.25f, 0.75f});
    root->setRotation(33.0f);
    root->setScale(1.5f, 0.5f);
    Node* mid = Node::create();
    mid->setPosition(-12, 7);
    mid->setSkewX(12.0f);
    mid->setSkewY(-20.0f);
    root->addChild(mid);
    Node* leaf = Node::create();
    leaf->setContentSize({10, 10});
    leaf->setAnchorPoint({0.5f, 0.5f});
    leaf->setIgnoreAnchorPointForPosition(true);
    leaf->setRotationRadians(1.1f);
    leaf->setPosition(3, 4);
    mid->addChild(leaf);

    for (const Vec2 p : {Vec2(0, 0), Vec2(10, 0), Vec2(-7.5f, 123.25f), Vec2(1000, -1000)}) {
        expectNear(leaf->convertToNodeSpace(leaf->convertToWorldSpace(p)), p, 2e-3f);
        expectNear(leaf->convertToWorldSpace(leaf->convertToNodeSpace(p)), p, 2e-3f);
    }
}

TEST_F(NodeTransform, BoundingBoxIsAxisAlignedInTheParent) {
    Ref<Node> n = makeNode({0, 0}, {100, 50}, {0.5f, 0.5f});
    EXPECT_EQ(n->getBoundingBox(), Rect(-50, -25, 100, 50));
    n->setRotation(90.0f);
    const Rect box = n->getBoundingBox();
    // A quarter turn swaps the sides to 50 × 100 about the same centre (0, 0), hence the origin
    // (-25, -50).
    EXPECT_NEAR(box.origin.x, -25.0f, 1e-3f);
    EXPECT_NEAR(box.origin.y, -50.0f, 1e-3f);
    EXPECT_NEAR(box.size.width, 50.0f, 1e-3f);
    EXPECT_NEAR(box.size.height, 100.0f, 1e-3f);
}

}  // namespace
