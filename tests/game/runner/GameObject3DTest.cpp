// The 3D character on the built model files: the body whatever the name, the default
// character, components on joints with their tags and skins, the animation table with its
// restarts and its gaps, the outline material, and missing files.
#include <gtest/gtest.h>

#include <string>

#include "engine/actions/Animate3D.h"
#include "engine/actions/RepeatActions.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "game/runner/CharacterFiles.h"
#include "game/runner/GameObject3D.h"
#include "support/EngineFixture.h"

namespace {

// Runs the character on a private copy of the built model files: the tests create it, hang
// components on its joints, change skin, animation and outline, and read the results back from the
// scene nodes. What plays is found through the action tag, which playing() unwraps. Tests of
// missing files delete from the copy, so the built resources stay whole. This head model also
// serves as the hand prop, leaving joint and tag as the only differences between the two.
constexpr const char* kHead = "3d/human/models/head/h-exp3.c3b";

// The length is compared first because the subtraction is unsigned and would wrap round for a text
// shorter than the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// No texture gives an empty path, so a failed skin shows up as a failed comparison instead of a
// null dereference.
std::string texturePathOf(const engine::Sprite3D* model) {
    return model->getTexture() != nullptr ? model->getTexture()->getPath() : std::string();
}

// The Animate3D that plays on `model` under tag 1, unwrapped from its loop; null for none.
engine::Animate3D* playing(const GameObject3D* model, bool* loops = nullptr) {
    engine::Action* action = model->getActionByTag(GameObject3D::kAnimationActionTag);
    // Cleared before the lookup, so a one-shot animation and no animation both report false.
    if (loops != nullptr) *loops = false;
    if (auto* loop = dynamic_cast<engine::RepeatForever*>(action)) {
        if (loops != nullptr) *loops = true;
        return dynamic_cast<engine::Animate3D*>(loop->getInnerAction());
    }
    // Reached for a one-shot action and for none at all; the cast of a null pointer is null, so no
    // separate check is needed.
    return dynamic_cast<engine::Animate3D*>(action);
}

class GameObject3DTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Emptied before the copy, since a model or animation cached by an earlier test would be
        // found even where this test has deleted its file.
        runner_testing::clearModelCaches();
        runner_testing::copyCharacterFiles(resourceRoot);
    }
    void TearDown() override {
        runner_testing::clearModelCaches();
        EngineFixture::TearDown();
    }
};

TEST_F(GameObject3DTest, EveryNameLoadsTheSameBareBody) {
    // The name does not choose the model, and a character made with a name comes without skin,
    // head or animation. Callers have to add these themselves, unlike with the call without
    // arguments.
    for (const std::string name : {"spy", "indi", ""}) {
        SCOPED_TRACE(name);
        engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D(name));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->getModelPath(), "3d/human/models/spy.c3b");
        EXPECT_TRUE(model->isForce2DQueue());
        EXPECT_EQ(model->getScaleX(), 1.0f);
        EXPECT_EQ(model->getRotation3D(), glm::vec3(0.0f));
        EXPECT_EQ(model->getTexture(), nullptr);
        EXPECT_TRUE(model->getComponents().empty());
        EXPECT_EQ(model->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(model->getAnimationIndex(), 0);
    }
}

TEST_F(GameObject3DTest, TheDefaultCharacterIsDarkSkinnedWithAHeadAndRuns) {
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D());
    ASSERT_TRUE(model);
    EXPECT_TRUE(endsWith(texturePathOf(model.get()), "3d/human/textures/male_black.png"));
    engine::Node* neck = model->getAttachNode("HEAD_CONTAINER");
    ASSERT_NE(neck, nullptr);
    // The size is asserted before [0] is read, and the child then has to be cast because joints
    // hold plain nodes.
    ASSERT_EQ(neck->getChildren().size(), 1u);
    auto* head = dynamic_cast<engine::Sprite3D*>(neck->getChildren()[0]);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getModelPath(), "3d/human/models/head/h-exp3.c3b");
    EXPECT_TRUE(head->isForce2DQueue());
    EXPECT_TRUE(endsWith(texturePathOf(head), "male_black.png"));
    EXPECT_TRUE(model->getComponents().empty()) << "the default head is not a component";
    bool loops = false;
    engine::Animate3D* animate = playing(model.get(), &loops);
    ASSERT_NE(animate, nullptr);
    EXPECT_TRUE(loops);
    EXPECT_EQ(animate->getAnimation()->getPath(), "3d/human/animations/run.c3b");
}

TEST_F(GameObject3DTest, ComponentsHangOnTheirJointAndOnlyTagOneWearsTheSkin) {
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D("spy"));
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->addComponent("HEAD_CONTAINER", kHead, 1));
    ASSERT_TRUE(model->addComponent("HAND_L", kHead, 2));
    ASSERT_EQ(model->getComponents().size(), 2u);
    engine::Sprite3D* head = model->getComponents()[0].get();
    engine::Sprite3D* prop = model->getComponents()[1].get();
    EXPECT_EQ(head->getParent(), model->getAttachNode("HEAD_CONTAINER"));
    EXPECT_EQ(prop->getParent(), model->getAttachNode("HAND_L"));
    EXPECT_EQ(head->getTag(), 1);
    EXPECT_EQ(prop->getTag(), 2);
    EXPECT_TRUE(head->isForce2DQueue());

    // The prop gets the dark skin first, so that being left alone can be told apart from never
    // having had a texture.
    prop->setTexture("3d/human/textures/male_black.png");
    // Takes the bare skin name; the folder and the .png ending are added to it, as the paths below
    // show.
    model->setObjTexture("male_white");
    EXPECT_TRUE(endsWith(texturePathOf(model.get()), "3d/human/textures/male_white.png"));
    EXPECT_TRUE(endsWith(texturePathOf(head), "3d/human/textures/male_white.png"));
    EXPECT_TRUE(endsWith(texturePathOf(prop), "3d/human/textures/male_black.png"));
}

TEST_F(GameObject3DTest, AMissingJointOrModelAddsNothing) {
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D("spy"));
    ASSERT_TRUE(model);
    // The first call fails at the joint, the second at the model although the joint exists.
    // Neither may leave a node hanging on the joint or an entry in the list.
    EXPECT_FALSE(model->addComponent("TAIL", kHead, 1));
    EXPECT_FALSE(model->addComponent("HEAD_CONTAINER", "3d/human/models/head/none.c3b", 1));
    EXPECT_TRUE(model->getComponents().empty());
    EXPECT_TRUE(model->getAttachNode("HEAD_CONTAINER")->getChildren().empty());
}

TEST_F(GameObject3DTest, EachIndexPlaysItsFileLoopingOrOnceWithLowQualityAndABlend) {
    const struct {
        int index;
        bool loop;
        const char* file;
    } cases[] = {
        {1, true, "3d/human/animations/run.c3b"},        {2, true, "3d/human/animations/idle_a.c3b"},
        {3, false, "3d/human/animations/m_death_D.c3b"}, {4, false, "3d/human/animations/m_death_C.c3b"},
        {5, false, "3d/human/animations/m_death_A.c3b"}, {6, false, "3d/human/animations/m_death_B.c3b"},
        {10, true, "3d/human/animations/walk.c3b"},
    };
    // One character is kept for all rows, so from the second row on each call also has to replace
    // the animation of the row before.
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D("spy"));
    ASSERT_TRUE(model);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        model->setAnimation(c.index, c.loop);
        // Starts as the opposite of what is expected, so the check below cannot pass on a value
        // that was never written.
        bool loops = !c.loop;
        engine::Animate3D* animate = playing(model.get(), &loops);
        ASSERT_NE(animate, nullptr);
        EXPECT_EQ(loops, c.loop);
        EXPECT_EQ(animate->getAnimation()->getPath(), c.file);
        EXPECT_EQ(animate->getQuality(), engine::Animate3DQuality::Low);
        EXPECT_FLOAT_EQ(animate->getTransitionTime(), 0.25f);
        EXPECT_EQ(model->getNumberOfRunningActions(), 1u) << "the previous animation is stopped";
        EXPECT_EQ(model->getAnimationIndex(), c.index);
    }
}

TEST_F(GameObject3DTest, TheSameIndexAgainRestartsFromTheBeginning) {
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D("spy"));
    ASSERT_TRUE(model);
    model->setAnimation(3, false);
    // 30 frames are half a second at 60 per second, which leaves room above the 0.3 s asked for
    // below.
    stepFrames(30);
    const engine::Animate3D* first = playing(model.get());
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->getElapsed(), 0.3f);
    model->setAnimation(3, false);
    // Looked up again because the restart replaces the action; the pointer in first must not be
    // used from here on.
    const engine::Animate3D* second = playing(model.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getElapsed(), 0.0f);
    EXPECT_EQ(model->getNumberOfRunningActions(), 1u);

    // After the fall has played once, the run cycle starts again.
    stepFrames(120);
    // A one-shot animation is removed once it has played, so null here means it ended. The
    // character does not go back to running by itself: the caller has to set the next animation.
    EXPECT_EQ(playing(model.get()), nullptr);
    model->setAnimation(1, true);
    EXPECT_NE(playing(model.get()), nullptr);
}

TEST_F(GameObject3DTest, AnIndexWithoutFileOrAMissingFileStopsTheOldAndStartsNothing) {
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D("spy"));
    ASSERT_TRUE(model);
    // These are the gaps between the valid indices and values beyond either end.
    for (const int index : {0, 7, 8, 9, 11, -1}) {
        SCOPED_TRACE(index);
        // Starts the run cycle first, so that there is something to stop; without it a count of 0
        // would prove nothing.
        model->setAnimation(1, true);
        model->setAnimation(index, true);
        EXPECT_EQ(model->getNumberOfRunningActions(), 0u);
        // The rejected index is not kept: the getter falls back to 0, the value it also has before
        // any animation is set.
        EXPECT_EQ(model->getAnimationIndex(), 0);
    }
    // Walk has not been played in this test, so it is not in the animation cache yet and deleting
    // the file takes effect. Index 10 is valid, and only its file is missing.
    std::filesystem::remove(resourceRoot / "3d/human/animations/walk.c3b");
    model->setAnimation(1, true);
    model->setAnimation(10, true);
    EXPECT_EQ(model->getNumberOfRunningActions(), 0u);
}

TEST_F(GameObject3DTest, TheOutlineGoesOnTheBodyAndEveryComponentEachWithItsOwnMaterial) {
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D("spy"));
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->addComponent("HEAD_CONTAINER", kHead, 1));
    ASSERT_TRUE(model->addComponent("HAND_L", kHead, 2));
    model->setOutline();
    ASSERT_NE(model->getMaterial(), nullptr);
    EXPECT_EQ(model->getMaterial()->getTechnique().name, "outline");
    // Tags make no difference here: the prop with tag 2 gets the outline too, although
    // setObjTexture() passes it over.
    for (const auto& component : model->getComponents()) {
        ASSERT_NE(component->getMaterial(), nullptr);
        EXPECT_EQ(component->getMaterial()->getTechnique().name, "outline");
        // Compares pointers: a component has the same technique as the body but not the same
        // material object.
        EXPECT_NE(component->getMaterial(), model->getMaterial());
    }
}

TEST_F(GameObject3DTest, WithoutTheOutlineMaterialNothingChanges) {
    std::filesystem::remove(resourceRoot / "Shaders/materials/outline.material");
    engine::Ref<GameObject3D> model(GameObject3D::createGameObject3D("spy"));
    ASSERT_TRUE(model);
    // A missing material is no error for the caller: the call returns and the body keeps having no
    // material.
    model->setOutline();
    EXPECT_EQ(model->getMaterial(), nullptr);
}

TEST_F(GameObject3DTest, WithoutTheBodyModelThereIsNoCharacter) {
    // Both ways of creating a character need this one file, so callers must check for null whether
    // they pass a name or not.
    std::filesystem::remove(resourceRoot / "3d/human/models/spy.c3b");
    EXPECT_EQ(GameObject3D::createGameObject3D("spy"), nullptr);
    EXPECT_EQ(GameObject3D::createGameObject3D(), nullptr);
}

}  // namespace
