// One textured part: what it takes from its record (tag from the group, initial angle,
// scale, name, the offset it ignores), its spin per update, and no part without a frame.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "game/objects/GameObjectTexture.h"
#include "game/objects/ObjectTesting.h"
#include "support/EngineFixture.h"

namespace {

using engine::ValueMap;

// Builds textured parts from records written in the tests, on a fixture whose one sprite frame
// shows a whole 40 by 20 PNG. Tests of a part's own values go through part(), which adds the
// frame's name to the record and keeps the result in a Ref. The missing-frame test calls the
// factory directly, and the last test lets a whole object build its parts and hand its update on
// to them.
class GameObjectTextureTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        writePng("part.png", 40, 20);
        object_testing::addFrame("part.png", "part.png");
    }
    static engine::Ref<GameObjectTexture> part(ValueMap map) {
        map.emplace("texture", "part.png");
        return engine::Ref<GameObjectTexture>(
            GameObjectTexture::createGameObjectTexture(GameObjectTexture::Texture(map, "%s")));
    }
};

TEST_F(GameObjectTextureTest, GroupBecomesTheTagOnlyAboveZero) {
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 0}, {5, 5}};
    for (const auto& [group, tag] : cases) {
        ValueMap map;
        // In the table -1 means a record without the key, so the first row covers an absent group
        // and not a negative one.
        if (group != -1) map["group"] = group;
        EXPECT_EQ(part(map)->getTag(), tag) << "group " << group;
    }
}

TEST_F(GameObjectTextureTest, RecordSetsAngleScaleAndNameButNotTheOffset) {
    auto turned = part({{"angle", 90.0f}, {"scaleY", 2.0f}, {"name", "star"}, {"offsetX", 30.0f}});
    EXPECT_NEAR(turned->getRotation(), -90.0f, 1e-3f) << "counted counter-clockwise";
    EXPECT_EQ(turned->getScaleX(), 1.0f);
    EXPECT_EQ(turned->getScaleY(), 2.0f);
    EXPECT_EQ(turned->getName(), "star");
    EXPECT_EQ(turned->getPosition(), engine::Vec2());
    EXPECT_EQ(turned->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(turned->getColor(), engine::Color3B::WHITE);
}

TEST_F(GameObjectTextureTest, SpinTurnsClockwiseByRotationTimesDt) {
    // Spin and initial angle have opposite signs: an angle of 90 starts the part at -90, while a
    // rotation of 90 adds 90 * 0.1 = 9 degrees per update here.
    auto spinning = part({{"rotation", 90.0f}});
    ASSERT_TRUE(spinning->isRotating());
    spinning->update(0.1f);
    EXPECT_NEAR(spinning->getRotation(), 9.0f, 1e-4f);
    spinning->update(0.1f);
    EXPECT_NEAR(spinning->getRotation(), 18.0f, 1e-4f);

    auto still = part({});
    EXPECT_FALSE(still->isRotating());
    still->update(0.1f);
    EXPECT_EQ(still->getRotation(), 0.0f);
}

TEST_F(GameObjectTextureTest, NoFrameOfThatNameGivesNoPart) {
    EXPECT_EQ(GameObjectTexture::createGameObjectTexture(GameObjectTexture::Texture({{"texture", "nope.png"}}, "%s")),
              nullptr);
    // A record that names no texture ends the same way as one naming an unknown frame.
    EXPECT_EQ(GameObjectTexture::createGameObjectTexture(GameObjectTexture::Texture({}, "%s")), nullptr);
}

TEST_F(GameObjectTextureTest, OnlySpinningPartsAreUpdatedByTheirObject) {
    const engine::ValueVector parts{ValueMap{{"texture", "part.png"}, {"rotation", 60.0f}, {"zIndex", 2}},
                                    ValueMap{{"texture", "part.png"}}};
    engine::Ref<object_testing::PlainObject> object(
        object_testing::PlainObject::create(object_testing::definition("coin", {}, parts)));
    // Only the first of the two records has a rotation, so the list holds one part. The assertion
    // also guards the [0] below, where 60 * 0.5 s gives 30 degrees.
    ASSERT_EQ(object->getRotatingTextures().size(), 1u);
    object->update(0.5f, engine::Vec2());
    EXPECT_NEAR(object->getRotatingTextures()[0]->getRotation(), 30.0f, 1e-4f);
    EXPECT_EQ(object->getRotatingTextures()[0]->getLocalZOrder(), 2);
}

}  // namespace
