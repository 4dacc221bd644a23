// The game object base: where its shapes are placed, how its parts are laid out, what
// collide answers, the turning law's numbers, the debug drawing and the single flash.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Ref.h"
#include "engine/scene/DrawNode.h"
#include "game/objects/ObjectTesting.h"
#include "support/EngineFixture.h"

namespace {

using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;
using object_testing::circle;
using object_testing::definition;
using object_testing::PlainObject;
using object_testing::segment;

// Creates plain objects from definition maps and checks where their shapes and parts end up, and
// how they collide, turn and flash. Shapes are given in the object's own space; updateCollisions
// carries them to the node's position and rotation, and collide and the debug drawing work on the
// result. The tests therefore call updateCollisions, or update, after moving an object and before
// asking about its shapes. The flash runs as an action on the node and advances only through
// stepFrames, at 60 frames to the second. This tolerance absorbs the rounding of turned
// coordinates.
constexpr float kNear = 1e-3f;

class GameObjectTest : public testing_support::EngineFixture {
protected:
    engine::Ref<PlainObject> make(const ValueMap& map) {
        engine::Ref<PlainObject> object(PlainObject::create(map));
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(object);
        return object;
    }
};

TEST_F(GameObjectTest, ShapesTurnWithTheNodeAndIgnoreItsScale) {
    // A quarter turn counter-clockwise is the platform's -90 degrees.
    auto turned = make(definition("a", {segment(10, 0, 20, 0)}));
    turned->setPosition(100, 50);
    turned->setRotation(-90.0f);
    // The quarter turn takes (10, 0) to (0, 10) and (20, 0) to (0, 20). Adding the position (100,
    // 50) gives the ends (100, 60) and (100, 70).
    turned->updateCollisions();
    const Collision& line = *turned->getCollisions().at(0);
    EXPECT_NEAR(line.start.x, 100.0f, kNear);
    EXPECT_NEAR(line.start.y, 60.0f, kNear);
    EXPECT_NEAR(line.end.x, 100.0f, kNear);
    EXPECT_NEAR(line.end.y, 70.0f, kNear);

    auto scaled = make(definition("b", {circle(10, 0, 5)}));
    // If the scale counted, the centre would move to x = 20 and the radius would grow to 10.
    scaled->setScale(2.0f);
    scaled->setAnchorPoint(Vec2(0.5f, 0.5f));
    scaled->updateCollisions();
    const Collision& round = *scaled->getCollisions().at(0);
    EXPECT_EQ(round.center, Vec2(10, 0));
    EXPECT_EQ(round.radius, 5.0f);
}

TEST_F(GameObjectTest, UpdateScrollsTheObjectAndPlacesItsShapesInFileOrder) {
    auto object = make(definition("a", {circle(0, 0, 5), segment(0, 0, 10, 0)}));
    object->setPosition(100, 20);
    // The vector is the distance the track moved, so it is subtracted: 100 - 3 = 97. The shapes
    // are placed after the move, which puts the segment's end at 97 + 10 = 107; placing them first
    // would leave them a frame behind.
    object->update(1.0f / 60.0f, Vec2(3, 0));
    EXPECT_EQ(object->getPosition(), Vec2(97, 20));
    ASSERT_EQ(object->getCollisions().size(), 2u);
    // The definition record keeps its shapes in reverse file order, while the object lists them in
    // file order again. Code that pairs the two by index has to allow for this.
    EXPECT_EQ(object->getCollisions()[0]->shape, Collision::Shape::Circle);
    EXPECT_EQ(object->getCollisions()[0]->center, Vec2(97, 20));
    EXPECT_EQ(object->getCollisions()[1]->end, Vec2(107, 20));
}

TEST_F(GameObjectTest, CollideNeedsTwoObjectsWithShapesAndReportsTheFirstPair) {
    auto a = make(definition("a", {circle(0, 0, 10), circle(30, 0, 10)}));
    auto b = make(definition("b", {circle(0, 0, 10)}));
    auto none = make(definition("none", {}));
    EXPECT_FALSE(none->getHasCollisions());
    Vec2 out(-1, -1);
    EXPECT_FALSE(a->collide(a.get(), out)) << "never against itself";
    EXPECT_FALSE(a->collide(none.get(), out));
    EXPECT_FALSE(none->collide(a.get(), out));
    // The right circle of a reaches x = 40 and b now begins at x = 50, so nothing touches and the
    // out argument keeps its old value.
    b->setPosition(60, 0);
    b->updateCollisions();
    EXPECT_FALSE(a->collide(b.get(), out));
    EXPECT_EQ(out, Vec2(-1, -1));

    // b between a's circles touches both: a's last shape is tried first, and the contact
    // is on b's rim facing that circle's centre.
    b->setPosition(15, 0);
    b->updateCollisions();
    ASSERT_TRUE(a->collide(b.get(), out));
    // The last circle of a has its centre at x = 30, and the rim of b facing it is at 15 + 10 =
    // 25. Trying the first circle before it would give x = 5 instead.
    EXPECT_NEAR(out.x, 25.0f, kNear);
}

TEST_F(GameObjectTest, PartsAreCentredOnTheOriginUnlessTheSpriteAnchorMovesThem) {
    writePng("part.png", 100, 60);
    // The frame has to be registered before the object is made, since a part whose frame is
    // unknown at creation is left out.
    object_testing::addFrame("part.png", "part.png");
    const ValueVector parts{ValueMap{{"texture", "part.png"}}};
    for (const auto& [anchor, centre] : {std::pair{Vec2(0, 0), Vec2(0, 0)}, std::pair{Vec2(0.5f, 0.5f), Vec2(-50, -30)}}) {
        ValueMap map = definition("a", {}, parts);
        map["spriteAnchorX"] = anchor.x;
        map["spriteAnchorY"] = anchor.y;
        auto object = make(map);
        EXPECT_EQ(object->getSpriteSize(), engine::Size(100, 60));
        const engine::Node* part = object->getTextureContainer()->getChildren().at(0);
        // The middle of the 100 by 60 picture is (50, 30) in the part's own space. Subtracting the
        // object's origin leaves the offset between the two: zero without a sprite anchor, and
        // minus half the size, (-50, -30), for an anchor of (0.5, 0.5).
        const Vec2 middle = part->convertToWorldSpace(Vec2(50, 30)) - object->convertToWorldSpace(Vec2());
        EXPECT_NEAR(middle.x, centre.x, kNear);
        EXPECT_NEAR(middle.y, centre.y, kNear);
    }
}

TEST_F(GameObjectTest, PartsWithoutAFrameAreSkipped) {
    writePng("part.png", 40, 40);
    object_testing::addFrame("part.png", "part.png");
    auto object = make(definition("a", {}, {ValueMap{{"texture", "missing.png"}}, ValueMap{{"texture", "part.png"}}}));
    // A missing frame costs only its own part: the object is still created and active, and its
    // size comes from the part that was found.
    EXPECT_EQ(object->getTextureContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(object->getSpriteSize(), engine::Size(40, 40));
    EXPECT_EQ(object->getState(), ObjectState::Active);
}

TEST_F(GameObjectTest, TurningLawTakesTheShorterArcAndClipsTheError) {
    auto object = make(definition("a", {}));
    // Going straight from -3 to 3 would be a turn of 6 radians, while the way across π is only
    // 0.2832 in the other direction, hence the negative error. The resulting velocity is added to
    // the angle as it is, with no second factor of dt.
    object->setTurning(-3.0f, 3.0f, 0.0f);
    object->updateRotation(0.1f);
    // error = 6 - 2P ≈ -0.2832; velocity = error × 0.8 × 0.1 × 0.5.
    EXPECT_NEAR(object->getAngularVelocity(), -0.011327f, 1e-5f);
    EXPECT_NEAR(object->getForwardAngle(), -3.011327f, 1e-5f);
    EXPECT_EQ(object->getBodyAngle(), object->getForwardAngle());
    EXPECT_NEAR(object->getDirection().x, std::cos(-3.011327f), 1e-5f);

    object->setTurning(0.0f, 2.5f, 0.0f);
    object->updateRotation(0.1f);
    // The gap is 2.5 radians; unclipped it would give 0.1 and not 0.04. The factor 0.08 is the
    // default spring of 0.8 times the dt of 0.1, and 0.5 is the default damping.
    EXPECT_NEAR(object->getAngularVelocity(), 1.0f * 0.08f * 0.5f, 1e-6f) << "the error is clipped to 1 radian";

    // With no error left, the step is zero and the angle stays, but the old velocity of 0.25 is
    // neither damped nor cleared.
    object->setTurning(1.0f, 1.0f, 0.25f);
    object->updateRotation(0.1f);
    EXPECT_EQ(object->getAngularVelocity(), 0.25f);
    EXPECT_EQ(object->getAngleStep(), 0.0f);
    EXPECT_EQ(object->getForwardAngle(), 1.0f);
}

TEST_F(GameObjectTest, ForwardAngleTurnsTheNodeAndTheVelocity) {
    auto object = make(definition("a", {}));
    object->setSpeed(10.0f);
    object->setForwardAngle(3.14159265f / 2.0f);
    // Forward angles are in radians and counter-clockwise, node rotation is in degrees and
    // clockwise, so a quarter turn to the left becomes -90.
    EXPECT_NEAR(object->getRotation(), -90.0f, 1e-3f);
    EXPECT_NEAR(object->getVelocity().y, 10.0f, 1e-4f);
    object->incrementForwardAngle(3.14159265f);
    EXPECT_NEAR(object->getForwardAngle(), -3.14159265f / 2.0f, 1e-5f) << "wrapped into [-π, π]";
    // setForwardAngle moves the goto angle along, but incrementForwardAngle does not. After an
    // increment the two differ, and a following updateRotation has a gap to close.
    EXPECT_NEAR(object->getGotoAngle(), 3.14159265f / 2.0f, 1e-6f) << "the goto angle stays";
}

TEST_F(GameObjectTest, ObjectTypeNamesFallBackToObstacle) {
    EXPECT_EQ(GameObject::getObjectType("pickup"), GameObjectType::Pickup);
    EXPECT_EQ(GameObject::getObjectType("obstacle"), GameObjectType::Obstacle);
    EXPECT_EQ(GameObject::getObjectType("secret"), GameObjectType::Secret);
    // An unknown or empty name gives no error value, so a misspelt type comes out as an obstacle.
    EXPECT_EQ(GameObject::getObjectType("decoration"), GameObjectType::Obstacle);
    EXPECT_EQ(GameObject::getObjectType(""), GameObjectType::Obstacle);
}

TEST_F(GameObjectTest, DebugDrawingShowsThePlacedShapes) {
    auto object = make(definition("a", {segment(0, 0, 10, 0), circle(0, 0, 5)}));
    object->setPosition(5, 5);
    object->updateCollisions();
    engine::Ref<engine::DrawNode> node(engine::DrawNode::create());
    object->testDrawCollisions(node.get());
    // Two vertices for the segment's single line, and two for each of the short lines that make up
    // the circle.
    EXPECT_EQ(node->getLineVertexCount(), 2u + 2u * GameObject::kDebugCircleSegments);

    auto none = make(definition("none", {}));
    engine::Ref<engine::DrawNode> empty(engine::DrawNode::create());
    none->testDrawCollisions(empty.get());
    EXPECT_EQ(empty->getLineVertexCount(), 0u);
}

TEST_F(GameObjectTest, ASecondFlashReplacesTheFirstAndEndsWhite) {
    auto object = make(definition("a", {}));
    // Rounds to the nearest frame: a float product that falls just short of a whole number would
    // lose a frame if it were cut off.
    const auto frames = [](float seconds) { return static_cast<int>(std::lround(seconds * 60.0f)); };
    object->showCollision();
    EXPECT_EQ(object->getColor(), engine::Color3B(255, 0, 0));
    stepFrames(1);
    object->showCollision();  // 1/60 s later, the first still running
    // One action and not two: the second flash takes the place of the first and starts again at
    // full red.
    EXPECT_EQ(object->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(object->getColor(), engine::Color3B(255, 0, 0));
    // Counted from the second call, one full flash length is enough to finish.
    stepFrames(frames(GameObject::kFlashSeconds));
    EXPECT_EQ(object->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(object->getNumberOfRunningActions(), 0u);
    // Once the flash has ended the object holds no tint action any more, so the next showCollision
    // has nothing old to replace.
    EXPECT_EQ(object->getCollisionTint(), nullptr);

    stepFrames(60);
    object->showCollision();  // long after: a full flash of its own
    EXPECT_NE(object->getCollisionTint(), nullptr);
    stepFrames(frames(GameObject::kFlashSeconds));
    EXPECT_EQ(object->getColor(), engine::Color3B::WHITE);
}

TEST_F(GameObjectTest, TreeDumpFieldsNameStateTypeAndId) {
    auto object = make(definition("quote\"d", {}));
    std::vector<std::pair<std::string, std::string>> fields;
    object->describe(fields);
    const auto field = [&](const std::string& key) {
        for (const auto& [k, v] : fields) {
            // A key that is absent gives "missing" and not an empty text, so a lost field can be
            // told from an empty one.
            if (k == key) return v;
        }
        return std::string("missing");
    };
    EXPECT_EQ(field("state"), "0");
    EXPECT_EQ(field("objectType"), "0");
    // The expected text is the two quote characters themselves, as the dump puts the id in quotes.
    // The id from the definition does not appear.
    EXPECT_EQ(field("id"), "\"\"") << "the id is the factory's to set";
}

}  // namespace
