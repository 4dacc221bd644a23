// The root scene: the counted sprite-sheet register, name lookup over the layer stack,
// listeners, and the orientation notification.
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/app/AppLayer.h"
#include "game/app/AppScene.h"
#include "game/app/AppSceneDelegate.h"
#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

// Exercises the root scene's registers: counted sprite sheets, layers found by name, and listeners
// for broadcasts. Small sheets are written to disk for each test, and the sprite frame cache shows
// whether a sheet is really loaded while the register shows its count. Layers are added and
// removed through the scene, with frames stepped where an animation has to finish. Listeners enter
// the register in their constructor and leave it in their destructor, so the block a listener
// lives in decides what the scene may call.
class AppSceneTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = mq::AppScene::getInstance();
        engine::Director::getInstance().runWithScene(scene);
        writeSheet("sheets/a.plist", "a.png", "frameA.png");
        writeSheet("sheets/b.plist", "b.png", "frameB.png");
    }

    void writeSheet(const std::string& plist, const std::string& png, const std::string& frame) {
        // The image goes into the folder of the sheet, and the plist names it without a folder, so
        // it is found relative to the plist.
        writePng("sheets/" + png, 8, 8);
        writeResource(plist, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict><key>)" + frame + R"(</key><dict>
<key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string>
<key>sourceSize</key><string>{8,8}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
<key>textureFileName</key><string>)" + png + R"(</string></dict>
</dict></plist>)");
    }

    // The frame cache is shared by all sheets and is asked by frame name alone, which is why each
    // test sheet has a frame name of its own.
    static bool hasFrame(const char* name) {
        return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name) != nullptr;
    }

    mq::AppScene* scene = nullptr;
};

TEST_F(AppSceneTest, SheetLoadedTwiceStaysUntilTheSecondUnload) {
    scene->loadSprites("sheets/a.plist");
    scene->loadSprites("sheets/a.plist");
    ASSERT_EQ(scene->getSheets().size(), 1u);
    // The second load adds no second entry, it raises the count. The count then goes 2, 1, 0, and
    // only the step to 0 drops the entry and its frames.
    EXPECT_EQ(scene->getSheets()[0].count, 2);

    scene->unloadSprites("sheets/a.plist");
    EXPECT_TRUE(hasFrame("frameA.png"));
    EXPECT_EQ(scene->getSheets()[0].count, 1);

    scene->unloadSprites("sheets/a.plist");
    EXPECT_FALSE(hasFrame("frameA.png"));
    EXPECT_TRUE(scene->getSheets().empty());

    scene->unloadSprites("sheets/a.plist");  // more unloads than loads: nothing happens
    EXPECT_TRUE(scene->getSheets().empty());
}

TEST_F(AppSceneTest, UnloadingOneSheetKeepsTheOther) {
    scene->loadSprites("sheets/a.plist");
    scene->loadSprites("sheets/b.plist");
    scene->unloadSprites("sheets/a.plist");
    ASSERT_EQ(scene->getSheets().size(), 1u);
    EXPECT_EQ(scene->getSheets()[0].name, "sheets/b.plist");
    EXPECT_TRUE(hasFrame("frameB.png"));
    EXPECT_FALSE(hasFrame("frameA.png"));
}

TEST_F(AppSceneTest, UnreadableSheetIsStillCounted) {
    scene->loadSprites("sheets/missing.plist");
    ASSERT_EQ(scene->getSheets().size(), 1u);
    // Loading counts the name even when no file can be read, so the matching unload still
    // balances.
    EXPECT_EQ(scene->getSheets()[0].count, 1);
    // A name that was never loaded neither creates an entry nor touches the count of another one.
    scene->unloadSprites("never-loaded.plist");
    EXPECT_EQ(scene->getSheets().size(), 1u);
}

// Keeps all the default hooks. Only the name matters, and it is set before the layer is added.
struct NamedLayer : mq::AppLayer {
    static NamedLayer* create(const char* name) {
        auto* layer = new NamedLayer();
        layer->init();
        layer->setName(name);
        layer->autorelease();
        return layer;
    }
};

TEST_F(AppSceneTest, NameLookupFindsTheFirstChildInOrder) {
    // Both layers get the same name and the same z-order, so only the order of adding separates
    // them.
    NamedLayer* first = NamedLayer::create("SAME");
    NamedLayer* second = NamedLayer::create("SAME");
    scene->addAppLayer(first, 1);
    scene->addAppLayer(second, 1);
    EXPECT_EQ(scene->getLayerWithName("SAME"), first);
    // Names are compared with their case.
    EXPECT_EQ(scene->getLayerWithName("same"), nullptr);

    // Both layers must be fully opaque first. Otherwise an opacity below 255 could come from the
    // in-transition and would not prove a removal.
    stepFrames(30);
    scene->removeAppLayerWithName("SAME");
    stepFrames(1);
    EXPECT_LT(first->getOpacity(), 255);
    // Only the first match is removed, and the second layer of that name stays untouched.
    EXPECT_EQ(second->getOpacity(), 255);

    // A name nobody has must pass without effect.
    scene->removeAppLayerWithName("NOBODY");
}

TEST_F(AppSceneTest, RemovedLayerStaysFindableForItsOutAnimation) {
    NamedLayer* layer = NamedLayer::create("LEAVING");
    scene->addAppLayer(layer, 1);
    stepFrames(30);
    const int64_t nodesBefore = engine::Node::liveNodeCount();
    scene->removeAppLayer(layer);
    stepFrames(14);
    // Until its last frame a leaving layer still answers to its name, so finding a layer does not
    // mean that it is staying.
    EXPECT_EQ(scene->getLayerWithName("LEAVING"), layer);
    stepFrames(1);
    EXPECT_EQ(scene->getLayerWithName("LEAVING"), nullptr);
    // The layer has no children, so its destruction lowers the count by exactly one.
    EXPECT_EQ(engine::Node::liveNodeCount(), nodesBefore - 1);  // destroyed, not just detached
}

// A screen whose factory failed hands null to the scene: nothing is added, nothing breaks.
TEST_F(AppSceneTest, AddingANullLayerDoesNothing) {
    const std::size_t children = scene->getChildrenCount();
    scene->addAppLayer(nullptr, 1);
    EXPECT_EQ(scene->getChildrenCount(), children);
    stepFrames(1);
}

// Counts each broadcast separately. Creating one is enough to be registered, because the base
// class does that.
struct CountingDelegate final : mq::AppSceneDelegate {
    int rotations = 0, foregrounds = 0, backgrounds = 0;
    void deviceChangedRotation() override { ++rotations; }
    void willEnterForeground() override { ++foregrounds; }
    void didEnterBackground() override { ++backgrounds; }
};

TEST_F(AppSceneTest, DelegateAddedTwiceHearsEachBroadcastTwice) {
    CountingDelegate listener;  // registered once by its constructor
    scene->addDelegate(&listener);
    scene->deviceChangedRotation();
    scene->willEnterForeground();
    scene->didEnterBackground();
    EXPECT_EQ(listener.rotations, 2);
    EXPECT_EQ(listener.foregrounds, 2);
    EXPECT_EQ(listener.backgrounds, 2);

    // One call takes out one entry, not all of them: the next broadcast raises the count by one,
    // from 2 to 3, and the second call ends the registration.
    scene->removeDelegate(&listener);
    scene->didEnterBackground();
    EXPECT_EQ(listener.backgrounds, 3);
    scene->removeDelegate(&listener);
    scene->removeDelegate(&listener);  // not registered any more: nothing happens
    scene->didEnterBackground();
    EXPECT_EQ(listener.backgrounds, 3);
}

TEST_F(AppSceneTest, DelegateIsRegisteredExactlyForItsLifetime) {
    {
        CountingDelegate listener;
        // No addDelegate() is needed, and the empty list after the block shows that the destructor
        // signs off.
        EXPECT_EQ(scene->getDelegates().size(), 1u);
    }
    EXPECT_TRUE(scene->getDelegates().empty());
}

// A listener added a second time used to leave one entry behind when it was destroyed,
// and the next broadcast called the freed object (AddressSanitizer reports the use).
TEST_F(AppSceneTest, DestroyingADelegateAddedTwiceRemovesEveryEntry) {
    CountingDelegate other;
    {
        CountingDelegate listener;
        scene->addDelegate(&listener);
        scene->addDelegate(&listener);
        // One entry for the other listener and three for this one: its constructor's and the two
        // added here.
        EXPECT_EQ(scene->getDelegates().size(), 4u);
    }
    // Destruction, unlike removeDelegate(), clears all entries of the listener, and the other
    // listener keeps its place.
    EXPECT_EQ(scene->getDelegates(), std::vector<mq::AppSceneDelegate*>{&other});
    scene->didEnterBackground();
    EXPECT_EQ(other.backgrounds, 1);
}

struct SizeRecordingApplication : engine::Application {
    // -1 cannot be a real size, so a notification that never came would be visible.
    int width = -1, height = -1;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationScreenSizeChanged(int w, int h) override { width = w; height = h; }
};

TEST_F(AppSceneTest, OrientationResetPassesThePortraitSize) {
    // The scene is not handed this object. Constructing it makes it the current application, which
    // is where the notification arrives.
    SizeRecordingApplication application;
    // The frame is wider than high, so the call has to swap the sides: 2400 x 1080 is reported as
    // 1080 x 2400.
    view->setFrameSize(2400, 1080);
    scene->resetDeviceOrientation();
    EXPECT_EQ(application.width, 1080);
    EXPECT_EQ(application.height, 2400);
    EXPECT_TRUE(scene->isPortrait());
    EXPECT_FALSE(scene->isLandscape());
}

}  // namespace
