// The screen lifecycle: in-transition, out-transition, replacement, and which hooks run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppLayer.h"
#include "game/app/AppScene.h"
#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

// Drives screen layers through their transitions in a running scene and checks which hooks run and
// when. Recording layers append a word per hook call to a vector owned by the test, so the order
// of the strings shows when input goes on and off. Frames stand for time: 30 cover the way in and
// 15 the way out, and scale, opacity, parent and a flag set by the destructor show how far a
// transition has come. Where only the way out matters, the log is cleared once the layer has
// settled.
struct RecordingLayer : mq::AppLayer {
    std::vector<std::string>* calls = nullptr;
    bool* destroyed = nullptr;

    // The hooks write through calls without a null check, so the log is set before the layer is
    // handed out to be added to a scene. autorelease() gives up the creator's reference, so a
    // parent must take the layer before the pool drains.
    static RecordingLayer* create(std::vector<std::string>* log, bool* destroyedFlag = nullptr) {
        auto* layer = new RecordingLayer();
        layer->init();
        layer->calls = log;
        layer->destroyed = destroyedFlag;
        layer->autorelease();
        return layer;
    }
    ~RecordingLayer() override {
        if (destroyed) *destroyed = true;
    }
    void layerWillAppear() override { calls->push_back("willAppear"); }
    void layerWillDisappear() override { calls->push_back("willDisappear"); }
    void activateEvents() override { calls->push_back("activate"); }
    void deactivateEvents() override { calls->push_back("deactivate"); }
};

// A screen that shows itself but keeps its input off, like the start page.
struct QuietLayer : RecordingLayer {
    // The inherited create() would build a plain RecordingLayer, so the same steps are repeated
    // for this type.
    static QuietLayer* create(std::vector<std::string>* log) {
        auto* layer = new QuietLayer();
        layer->init();
        layer->calls = log;
        layer->autorelease();
        return layer;
    }
    // The base version is what leads to activateEvents(). Leaving it out here, without calling the
    // base, is the whole difference from RecordingLayer.
    void layerDidAppear() override {}
};

class AppLayerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = mq::AppScene::getInstance();
        engine::Director::getInstance().runWithScene(scene);
    }
    mq::AppScene* scene = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AppLayerTest, ComesInOverHalfASecondThenSwitchesInputOn) {
    RecordingLayer* layer = RecordingLayer::create(&calls);
    scene->addAppLayer(layer, 1);
    EXPECT_FLOAT_EQ(layer->getScaleX(), 5.0f);
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"willAppear"});

    stepFrames(15);
    EXPECT_GT(layer->getScaleX(), 1.0f);
    EXPECT_LT(layer->getScaleX(), 5.0f);
    EXPECT_GT(layer->getOpacity(), 0);
    EXPECT_LT(layer->getOpacity(), 255);

    stepFrames(15);
    EXPECT_FLOAT_EQ(layer->getScaleX(), 1.0f);
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_EQ(calls, (std::vector<std::string>{"willAppear", "activate"}));

    stepFrames(30);
    EXPECT_EQ(calls.size(), 2u);  // activated once
}

TEST_F(AppLayerTest, ChildrenFadeWithTheLayer) {
    RecordingLayer* layer = RecordingLayer::create(&calls);
    engine::Sprite* child = engine::Sprite::create();
    layer->addChild(child);
    scene->addAppLayer(layer, 1);
    stepFrames(15);
    EXPECT_EQ(child->getOpacity(), 255);
    // The child's own opacity stays 255. Only the displayed value follows the layer, and it equals
    // the layer's because 255 scales it by one.
    EXPECT_EQ(child->getDisplayedOpacity(), layer->getOpacity());
    EXPECT_LT(child->getDisplayedOpacity(), 255);
}

TEST_F(AppLayerTest, LeavesOverAQuarterSecondAndIsDestroyed) {
    bool destroyed = false;
    RecordingLayer* layer = RecordingLayer::create(&calls, &destroyed);
    scene->addAppLayer(layer, 1);
    stepFrames(30);
    calls.clear();

    layer->removeAppLayer();
    // Both hooks run inside the call, before any frame is stepped, and input goes off first.
    EXPECT_EQ(calls, (std::vector<std::string>{"deactivate", "willDisappear"}));
    stepFrames(14);
    // The layer stays in the scene through frame 14. Frame 15 removes it, which drops the last
    // reference and runs the destructor.
    EXPECT_EQ(layer->getParent(), scene);
    EXPECT_GT(layer->getScaleX(), 4.0f);
    stepFrames(1);
    EXPECT_TRUE(destroyed);
}

TEST_F(AppLayerTest, TheTexturesOfAScreenThatLeftAreLetGoWhileThoseInUseStay) {
    writePng("leaving.png", 4, 4);
    writePng("staying.png", 4, 4);
    RecordingLayer* leaving = RecordingLayer::create(&calls);
    leaving->addChild(engine::Sprite::create("leaving.png"));
    std::vector<std::string> otherCalls;
    RecordingLayer* staying = RecordingLayer::create(&otherCalls);
    staying->addChild(engine::Sprite::create("staying.png"));
    scene->addAppLayer(leaving, 1);
    scene->addAppLayer(staying, 1);
    stepFrames(30);
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    ASSERT_EQ(textures.size(), 2u);

    leaving->removeAppLayer();
    stepFrames(15);  // gone at the end of its out-animation
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // The layer is already gone, but its texture is let go one frame later, so this step is needed
    // before the cache is counted.
    stepFrames(1);
    EXPECT_EQ(textures.size(), 1u);
    EXPECT_NE(textures.getTextureForKey("staying.png"), nullptr);
}

TEST_F(AppLayerTest, SceneRemovalDoesNotSwitchInputOff) {
    RecordingLayer* layer = RecordingLayer::create(&calls);
    scene->addAppLayer(layer, 1);
    stepFrames(30);
    calls.clear();
    // Going through the scene skips deactivateEvents(), whereas the layer's own removeAppLayer()
    // calls it first.
    scene->removeAppLayer(layer);
    EXPECT_EQ(calls, std::vector<std::string>{"willDisappear"});
}

TEST_F(AppLayerTest, ReplacementOverlapsBothTransitions) {
    bool oldDestroyed = false;
    RecordingLayer* old = RecordingLayer::create(&calls, &oldDestroyed);
    scene->addAppLayer(old, 1);
    stepFrames(30);

    std::vector<std::string> nextCalls;
    RecordingLayer* next = RecordingLayer::create(&nextCalls);
    old->replaceAppLayer(next);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    EXPECT_EQ(scene->getChildren().back(), next);  // the newer layer is drawn above

    stepFrames(15);
    EXPECT_TRUE(oldDestroyed);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // After 15 frames the old layer's way out is over, while the new one is halfway through its
    // 30.
    EXPECT_LT(next->getOpacity(), 255);

    stepFrames(15);
    EXPECT_EQ(next->getOpacity(), 255);
    EXPECT_FLOAT_EQ(next->getScaleX(), 1.0f);
    EXPECT_EQ(nextCalls, (std::vector<std::string>{"willAppear", "activate"}));
}

TEST_F(AppLayerTest, OverridingDidAppearWithoutTheBaseKeepsInputOff) {
    QuietLayer* layer = QuietLayer::create(&calls);
    scene->addAppLayer(layer, 1);
    stepFrames(60);
    EXPECT_EQ(calls, std::vector<std::string>{"willAppear"});
}

TEST_F(AppLayerTest, LeavingWhileComingInOverlapsTheTransitions) {
    bool destroyed = false;
    RecordingLayer* layer = RecordingLayer::create(&calls, &destroyed);
    scene->addAppLayer(layer, 1);
    stepFrames(5);
    // The way out starts at once instead of waiting for the 25 frames left of the way in, so the
    // layer is gone by frame 20.
    layer->removeAppLayer();
    stepFrames(15);
    EXPECT_TRUE(destroyed);
}

}  // namespace
