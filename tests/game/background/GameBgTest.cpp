// The background built from a layout file: its child order, decoration levels, colours
// and fallbacks, the camera mask, its sheets, and how planes scroll, drop and refill
// their rows.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "game/background/GameBg.h"
#include "game/background/GameBgDecoration.h"
#include "game/background/GameBgPlane.h"
#include "game/background/LayoutLimits.h"
#include "game/ui/UiFixture.h"

namespace {

// Builds backgrounds from small layout files written by the tests and checks the resulting node
// tree, then drives single planes frame by frame to check how a row scrolls, drops and refills.
// The string helpers assemble plist fragments, which build() wraps, writes to disk and loads
// through the same factory the shipped forest layout uses. Plane tests skip the file and fill the
// parameters directly. Sprite sheets with known frame sizes make the expected positions plain
// arithmetic. The last tests check how much of a ground is hidden by nearer grounds and by a cover
// height.
std::string layoutFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// Values are written as given, with no check of count or range, so that tests can pass lists that
// are too short, too long or outside 0 to 255.
std::string colorList(const std::vector<int>& channels) {
    std::string xml = "<array>";
    for (int c : channels) xml += "<integer>" + std::to_string(c) + "</integer>";
    return xml + "</array>";
}

// The plane gets a single element name, which makes the random choice among names irrelevant to
// tests using this helper.
std::string plane(float speed, float horizon, const std::string& element = "tree.png") {
    return "<dict><key>speedFaktor</key><real>" + std::to_string(speed) + "</real><key>horizonPos</key><real>" +
           std::to_string(horizon) + "</real><key>mainElements</key><array><string>" + element +
           "</string></array></dict>";
}

// The extra text goes into the record's dict as raw XML, so it must be complete key and value
// pairs, such as a level.
std::string decoration(const std::string& frame, const std::string& extra = "") {
    return "<dict><key>frameName</key><string>" + frame + "</string>" + extra + "</dict>";
}

class GameBgTest : public ui_testing::UiFixture {
protected:
    // The frame sizes feed the expected numbers further down: trees 100 wide need 20 to cross a
    // 1920 window and 10 to cross a 960 one.
    void SetUp() override {
        UiFixture::SetUp();
        writeSheet("backgrounds/trees.plist", {{"tree.png", 100, 200}});
        writeSheet("backgrounds/mountains.plist", {{"mountain.png", 300, 150}});
        writeSheet("backgrounds/items.plist", {{"sun.png", 80, 80}});
    }

    // Successive calls overwrite the same layout file, so a test can build several backgrounds in
    // turn. The result is autoreleased: a test that steps frames must hold it in a Ref. The null
    // check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
    // value.
    GameBg* build(const std::string& body) {
        writeResource("world/layouts/test.xml", layoutFile(body));
        GameBg* background = GameBg::createGameBg("test");
        EXPECT_NE(background, nullptr);
        return background;
    }

    // (tag, type) of every child, in drawing order.
    static std::vector<std::pair<int, std::string>> children(const engine::Node* node) {
        std::vector<std::pair<int, std::string>> result;
        for (const engine::Node* child : node->getChildren()) {
            result.emplace_back(child->getTag(), std::string(child->getTypeName()));
        }
        return result;
    }
};

TEST_F(GameBgTest, PlanesStandBetweenDecorationLevelsInLayoutOrder) {
    GameBg* background = build("<key>bgPlanes</key><array>" + plane(0.1f, 300) + plane(0.5f, 200) + "</array>");
    using Child = std::pair<int, std::string>;
    // Planes are tagged from 101 and decoration levels from 1, with one level more than there are
    // planes, so that there is a level behind the first plane and one in front of the last. Two
    // planes thus give the sky, then 1, 101, 2, 102, 3.
    EXPECT_EQ(children(background),
              (std::vector<Child>{{engine::Node::kInvalidTag, "LayerColor"}, {1, "Sprite"}, {101, "GameBgPlane"},
                                  {2, "Sprite"}, {102, "GameBgPlane"}, {3, "Sprite"}}));
    ASSERT_EQ(background->getPlanes().size(), 2u);
    EXPECT_EQ(background->getPlanes()[0]->getTag(), 101);
    EXPECT_EQ(background->getPlanes()[1]->getParameters().speedFaktor, 0.5f);
    EXPECT_EQ(background->getColorLayer()->getContentSize(), engine::Size(2800, 1800));
    // Only the background camera draws it, children included.
    EXPECT_EQ(background->getCameraMask(), GameBg::kCameraMask);
    // A lookup by tag reaches a plane, which shows that the mask was passed down and not just set
    // on the background.
    EXPECT_EQ(background->getChildByTag(101)->getCameraMask(), GameBg::kCameraMask);
}

TEST_F(GameBgTest, DecorationsGoIntoTheirLevelOrElseStraightIntoTheBackground) {
    GameBg* background = build("<key>bgPlanes</key><array>" + plane(0.1f, 300) + plane(0.5f, 200) +
                               "</array><key>extras</key><array>" +
                               decoration("sun.png", "<key>level</key><integer>2</integer>") +
                               decoration("sun.png", "<key>level</key><integer>7</integer>") +
                               decoration("sun.png", "<key>level</key><integer>101</integer>") +
                               decoration("sun.png", "<key>level</key><integer>-1</integer>") +
                               decoration("sun.png") + decoration("no-such-frame.png") +
                               "<dict><key>level</key><integer>1</integer></dict></array>");
    // Level 2 lies between the two planes.
    EXPECT_EQ(background->getChildByTag(2)->getChildrenCount(), 1u);
    // The last record names level 1 but has no frame name, so no decoration is made and the level
    // stays empty.
    EXPECT_EQ(background->getChildByTag(1)->getChildrenCount(), 0u);
    // Level 101 is the first plane itself.
    EXPECT_EQ(background->getChildByTag(101)->getChildrenCount(), 1u);
    // No level 7, an untagged level and no level at all: in front of everything.
    const auto& all = background->getChildren();
    // Sky, three levels and two planes make six children at indexes 0 to 5. Of the seven records,
    // two went into tagged nodes and two had no usable frame, which leaves three at indexes 6 to
    // 8.
    ASSERT_EQ(all.size(), 9u);
    for (std::size_t i = 6; i < 9; ++i) EXPECT_EQ(all[i]->getTypeName(), "GameBgDecoration");
    // The sky carries kInvalidTag, so a decoration with a negative level must not end up inside
    // it.
    EXPECT_EQ(background->getColorLayer()->getChildrenCount(), 0u);
}

TEST_F(GameBgTest, SkyColourTakesThreeEntriesAndKeepsWhiteOtherwise) {
    struct Case {
        std::string color;
        engine::Color3B expected;
    };
    // Entries past the third are ignored, and fewer than three, or a value that isn't a list,
    // leave white. Channels out of range wrap to a byte instead of being clamped: 256 becomes 0,
    // -1 becomes 255 and 300 becomes 300 - 256 = 44.
    const Case cases[] = {
        {"<key>color</key>" + colorList({10, 20, 30, 40}), {10, 20, 30}},
        {"<key>color</key>" + colorList({10, 20}), engine::Color3B::WHITE},
        {"<key>color</key>" + colorList({}), engine::Color3B::WHITE},
        {"<key>color</key><string>blue</string>", engine::Color3B::WHITE},
        {"", engine::Color3B::WHITE},
        {"<key>color</key>" + colorList({256, -1, 300}), {0, 255, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(build(c.color)->getColorLayer()->getColor(), c.expected);
    }
}

TEST_F(GameBgTest, MissingLayoutGivesAWhiteSkyWithOneEmptyLevelAndOneLogLine) {
    engine::LogCapture log;
    GameBg* background = GameBg::createGameBg("nowhere");
    ASSERT_NE(background, nullptr);
    // With no planes the rule of one level more than planes still holds, so the two children are
    // the sky and level 1.
    EXPECT_EQ(background->getChildrenCount(), 2u);
    EXPECT_EQ(background->getColorLayer()->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(background->getDecorationLevelCount(), 1);
    EXPECT_TRUE(background->getPlanes().empty());
    EXPECT_TRUE(log.contains("world/layouts/nowhere.xml"));
    // An update must cope with an empty plane list and leave the tree as it was.
    background->update(1.0f / 60.0f, engine::Vec2(700, 0));
    EXPECT_EQ(background->getChildrenCount(), 2u);
}

TEST_F(GameBgTest, MalformedLayoutIsNamedInTheLogAndFallsBack) {
    // The dict and array are never closed, so parsing fails on a file that does exist, unlike the
    // missing layout above.
    writeResource("world/layouts/broken.xml", "<plist><dict><key>bgPlanes</key><array>");
    engine::LogCapture log;
    GameBg* background = GameBg::createGameBg("broken");
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->getPlanes().empty());
    EXPECT_TRUE(log.contains("world/layouts/broken.xml"));
}

TEST_F(GameBgTest, ALayoutBeyondItsLimitsBuildsItsFirstRecordsAndSaysSoOnce) {
    std::string planes;
    // The loops run up to and including the limit, which gives one record more than is allowed.
    for (std::size_t i = 0; i <= layout_limits::kMaxPlanes; ++i) planes += plane(0.1f, 300);
    std::string names;
    for (std::size_t i = 0; i <= layout_limits::kMaxFrameNamesPerPlane; ++i) names += "<string>tree.png</string>";
    planes += "<dict><key>mainElements</key><array>" + names + "</array></dict>";
    std::string extras;
    for (std::size_t i = 0; i <= layout_limits::kMaxDecorations; ++i) extras += decoration("sun.png");
    writeResource("world/layouts/crowded.xml",
                  layoutFile("<key>bgPlanes</key><array>" + planes + "</array><key>extras</key><array>" + extras +
                             "</array>"));
    engine::LogCapture log;
    GameBg* background = GameBg::createGameBg("crowded");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getPlanes().size(), layout_limits::kMaxPlanes);
    // With limits of 32 planes and 256 decorations there are 33 levels. The decorations have no
    // level and hang straight off the background, so the child count below is 1 + 32 + 33 + 256 =
    // 322.
    EXPECT_EQ(background->getDecorationLevelCount(), int(layout_limits::kMaxPlanes) + 1);
    // The sky, the levels, the planes and the decorations that were built.
    EXPECT_EQ(background->getChildrenCount(),
              1 + 2 * layout_limits::kMaxPlanes + 1 + layout_limits::kMaxDecorations);
    // The file is named once even though more than one of its lists is too long.
    ASSERT_EQ(log.count("world/layouts/crowded.xml"), 1);
    EXPECT_TRUE(log.contains("planes (only the first 32"));
    EXPECT_TRUE(log.contains("decorations (only the first 256"));
}

TEST_F(GameBgTest, HoldsItsThreeSheetsWhileItLives) {
    const std::vector<std::string> before = sheetNames();
    {
        // The Ref keeps the background alive across the frame step, which drains the factory's
        // reference. Without that step the pool would still own the background after the block,
        // and its sheets would still be listed.
        engine::Ref<GameBg> background(build(""));
        EXPECT_EQ(sheetNames().size(), before.size() + 3);
        EXPECT_EQ(sheetNames().back(), "backgrounds/items.plist");
        stepFrames(1);  // the factory's autorelease
    }
    EXPECT_EQ(sheetNames(), before);
}

// The shipped forest scenery: its three sheets share one texture, which every element
// and decoration draws from and which no frame holds once the background is gone.
TEST_F(GameBgTest, TheShippedScenerySheetsShareOneTextureForTheBackgroundsLife) {
    // Replaces the fixture's resource root, since this test reads the shipped layout and sheets
    // instead of generated ones.
    engine::FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
    engine::FileUtils::getInstance().setSearchPaths({"graphics/3.0"});
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    const std::size_t texturesBefore = textures.size();
    engine::Texture2D* scenery = nullptr;
    {
        engine::Ref<GameBg> background(GameBg::createGameBg("forest"));
        ASSERT_TRUE(background);
        // A plane adds at most one element per update, so 60 updates are needed to build up rows.
        // At 960 points a second, a plane of speed 1 would move 16 points per update.
        for (int i = 0; i < 60; ++i) background->update(1.0f / 60.0f, engine::Vec2(960, 0));
        EXPECT_EQ(textures.size(), texturesBefore + 1);
        scenery = textures.getTextureForKey("backgrounds/scenery.png");
        ASSERT_NE(scenery, nullptr);

        // Walks the whole tree with an explicit stack. Visiting order doesn't matter, because the
        // same check applies to whatever sprite turns up.
        std::vector<const engine::Node*> pending{background.get()};
        int sprites = 0;
        while (!pending.empty()) {
            const engine::Node* node = pending.back();
            pending.pop_back();
            for (const engine::Node* child : node->getChildren()) pending.push_back(child);
            const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
            // Decoration levels are bare sprites without a texture, so they are skipped and not
            // counted.
            if (sprite == nullptr || sprite->getTexture() == nullptr) continue;
            EXPECT_EQ(sprite->getTexture(), scenery);
            ++sprites;
        }
        EXPECT_GT(sprites, 10) << "planes filled with elements, and the decorations";
        stepFrames(1);  // the factory's autorelease
    }
    // References still waiting in the pool would raise the count, so they are released first. The
    // raw scenery pointer is still valid here because the texture cache keeps its own reference.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(scenery->getReferenceCount(), 1u) << "only the texture cache holds it";
}

TEST_F(GameBgTest, UpdateRefreshesCameraMasksOnlyWhenAPlaneAddedAnElement) {
    GameBg* background = build("<key>bgPlanes</key><array>" + plane(0.5f, 100) + "</array>");
    background->update(0.02f, engine::Vec2(500, 0));  // the first element
    engine::Node* planeNode = background->getChildByTag(101);
    ASSERT_EQ(planeNode->getChildrenCount(), 1u);
    EXPECT_EQ(planeNode->getChildren()[0]->getCameraMask(), GameBg::kCameraMask);
    // A full row adds nothing: a mask changed by hand stays.
    for (int i = 0; i < 30; ++i) background->update(0.0f, engine::Vec2());
    // The updates above fill the row, since 20 trees of 100 points already pass the 1920 edge. The
    // next update then adds nothing, so the background doesn't apply its mask again and the 1
    // survives.
    planeNode->setCameraMask(1, false);
    background->update(0.0f, engine::Vec2());
    EXPECT_EQ(planeNode->getCameraMask(), 1);
}

class GameBgPlaneTest : public GameBgTest {
protected:
    // No GameBg exists in these tests to load the tree sheet, so it is loaded here before a plane
    // looks up its frames.
    GameBgPlane* makePlane(float speed, std::vector<std::string> elements = {"tree.png"}) {
        scene->loadSprites("backgrounds/trees.plist");
        GameBgPlane::Parameters parameters;
        parameters.speedFaktor = speed;
        parameters.horizonPos = 250;
        parameters.color = {10, 200, 30};
        parameters.mainElements = std::move(elements);
        return GameBgPlane::createGameBgPlane(parameters);
    }
    // Adds a stand-alone element of a chosen width without needing a sheet frame. The zero anchor
    // makes x its left edge, so its right edge is x + width, the value that decides dropping and
    // refilling.
    static engine::Sprite* element(GameBgPlane* plane, float x, float width) {
        engine::Sprite* sprite = engine::Sprite::create();
        sprite->setAnchorPoint(engine::Vec2());
        sprite->setContentSize(engine::Size(width, 10));
        sprite->setPositionX(x);
        plane->addChild(sprite);
        return sprite;
    }
};

TEST_F(GameBgPlaneTest, IsAWindowWideGroundInItsColourTintingItsElements) {
    GameBgPlane* plane = makePlane(0.5f);
    ASSERT_NE(plane, nullptr);
    // The ground reaches 5 points above the horizon of 250, while elements stand on the horizon
    // itself, as the tree's y of 250 shows.
    EXPECT_EQ(plane->getContentSize(), engine::Size(1920, 255));
    EXPECT_EQ(plane->getColor(), engine::Color3B(10, 200, 30));
    EXPECT_TRUE(plane->isCascadeColorEnabled());
    ASSERT_TRUE(plane->addMainElementAtPos(40));
    const engine::Node* tree = plane->getChildren()[0];
    EXPECT_EQ(tree->getPosition(), engine::Vec2(40, 250));
    EXPECT_EQ(tree->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(tree->getDisplayedColor(), engine::Color3B(10, 200, 30));
}

TEST_F(GameBgPlaneTest, ElementsMoveByTheirShareOfTheWorldVelocity) {
    GameBgPlane* plane = makePlane(0.5f);
    engine::Sprite* a = element(plane, 100, 2000);
    plane->update(0.02f, engine::Vec2(500, 123));
    // 500 points a second for 0.02 seconds is 10 points, and the speed factor of 0.5 halves it:
    // 100 - 5 = 95. The vertical velocity of 123 has no effect.
    EXPECT_FLOAT_EQ(a->getPositionX(), 95.0f);
    EXPECT_FLOAT_EQ(a->getPositionY(), 0.0f);
}

TEST_F(GameBgPlaneTest, AnElementWhollyLeftOfTheScreenIsDropped) {
    GameBgPlane* plane = makePlane(1.0f, {});
    // The Ref keeps the sprite alive after the plane drops it, so that its parent can still be
    // read.
    engine::Ref<engine::Sprite> gone(element(plane, -95, 100));
    engine::Sprite* kept = element(plane, -95, 110);
    // Both sprites move from -95 to -105. Their right edges are then at -5 and 5, so only the
    // first has left the screen.
    EXPECT_EQ(plane->update(1.0f, engine::Vec2(10, 0)), 0);  // no names: nothing added
    EXPECT_EQ(gone->getParent(), nullptr);
    EXPECT_EQ(kept->getParent(), plane);
    EXPECT_FLOAT_EQ(kept->getPositionX(), -105.0f);
}

TEST_F(GameBgPlaneTest, AnEmptyRowFillsOneElementPerFrameUpToTheRightEdge) {
    setDesignWindow(960, 640);
    GameBgPlane* plane = makePlane(1.0f);
    ASSERT_EQ(plane->getScreenSize().width, 960.0f);
    std::vector<int> added;
    for (int i = 0; i < 12; ++i) added.push_back(plane->update(0.0f, engine::Vec2()));
    // Nine trees end at 900, short of 960, and the tenth ends at 1000. With no movement nothing
    // leaves the row, so later updates return 0.
    EXPECT_EQ(added, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
    ASSERT_EQ(plane->getChildrenCount(), 10u);
    // Abutting: each starts where the one before ends.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(plane->getChildren()[i]->getPositionX(), 100.0f * i);
}

TEST_F(GameBgPlaneTest, TheRowRefillsWhenItsEndScrollsOnScreen) {
    GameBgPlane* plane = makePlane(1.0f);
    for (int i = 0; i < 25; ++i) plane->update(0.0f, engine::Vec2());
    ASSERT_EQ(plane->getChildrenCount(), 20u);  // 0 to 2000, past the 1920 edge
    EXPECT_EQ(plane->update(1.0f, engine::Vec2(60, 0)), 0);  // ends at 1940: still off screen
    // The row scrolls before its end is tested, so the new element joins in the same update at
    // 1900, where the last one now ends.
    EXPECT_EQ(plane->update(1.0f, engine::Vec2(40, 0)), 1);  // ends at 1900: one joins there
    ASSERT_EQ(plane->getChildrenCount(), 21u);
    EXPECT_FLOAT_EQ(plane->getChildren().back()->getPositionX(), 1900.0f);
    // The first element now ends at 0, still on screen; one point more and it goes.
    EXPECT_EQ(plane->update(1.0f, engine::Vec2(1, 0)), 0);
    // The first tree now ends at -1 and is dropped. The second, which started at 100, has moved
    // 101 points in total and becomes the front at -1, while the row ends at 1999 and needs no new
    // element.
    EXPECT_EQ(plane->getChildrenCount(), 20u);
    EXPECT_FLOAT_EQ(plane->getChildren().front()->getPositionX(), -1.0f);
}

TEST_F(GameBgPlaneTest, MovingRightKeepsElementsAndAddsNoneWhileTheEndIsOffScreen) {
    GameBgPlane* plane = makePlane(1.0f);
    element(plane, 1900, 100);
    engine::Sprite* last = element(plane, 2000, 100);
    // A negative velocity moves the row to the right. It now starts at 2400, and the gap on its
    // left stays empty because elements join only at the right end.
    EXPECT_EQ(plane->update(1.0f, engine::Vec2(-500, 0)), 0);
    EXPECT_FLOAT_EQ(last->getPositionX(), 2500.0f);
    EXPECT_EQ(plane->getChildrenCount(), 2u);
}

TEST_F(GameBgPlaneTest, ARowOfTheNarrowestFramesStopsAtItsElementLimit) {
    writeSheet("backgrounds/grass.plist", {{"blade.png", 1, 10}});
    scene->loadSprites("backgrounds/grass.plist");
    GameBgPlane* plane = makePlane(1.0f, {"blade.png"});
    // One-point frames would take 1920 elements to reach the right edge. The 20 updates beyond the
    // limit show that the row has stopped growing.
    for (std::size_t i = 0; i < layout_limits::kMaxElementsPerPlane + 20; ++i) plane->update(0.0f, engine::Vec2());
    EXPECT_EQ(plane->getChildrenCount(), layout_limits::kMaxElementsPerPlane);
    scene->unloadSprites("backgrounds/grass.plist");
}

// Every name of a plane can be drawn, the last as well as the first.
TEST_F(GameBgPlaneTest, EveryElementNameIsPickedWithAFixedSeed) {
    scene->loadSprites("backgrounds/mountains.plist");
    scene->loadSprites("backgrounds/items.plist");
    // The seed makes the 60 draws repeatable. An even spread would give 20 per name, so a floor of
    // 10 leaves room for chance but still catches a name that is hardly ever picked.
    engine::random().setSeed(7);
    GameBgPlane* plane = makePlane(1.0f, {"tree.png", "mountain.png", "sun.png"});
    std::map<std::string, int> drawn;
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(plane->addMainElementAtPos(0.0f));
        // A new element is appended, so the last child is the one just drawn. They all share x =
        // 0, which is harmless as the plane is never updated.
        const auto* sprite = dynamic_cast<const engine::Sprite*>(plane->getChildren().back());
        ASSERT_NE(sprite, nullptr);
        ++drawn[sprite->getSpriteFrame()->getName()];
    }
    EXPECT_EQ(drawn.size(), 3u);
    for (const auto& [name, count] : drawn) EXPECT_GE(count, 10) << name;
    scene->unloadSprites("backgrounds/items.plist");
    scene->unloadSprites("backgrounds/mountains.plist");
}

TEST_F(GameBgPlaneTest, MissingFramesAddNothing) {
    GameBgPlane* plane = makePlane(1.0f, {"missing-a.png", "missing-b.png"});
    // The row stays empty, so every update tries to fill it again and must report 0 when no frame
    // is found.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(plane->update(0.1f, engine::Vec2(100, 0)), 0);
    EXPECT_EQ(plane->getChildrenCount(), 0u);
}

TEST(GameBgPlaneParameters, FileRecordsTakeTheirOwnDefaults) {
    // Parameters have two sets of defaults: a default-constructed object gets 0.7 and 0.25, while
    // one read from a record gets 700 and 0.01 for missing keys.
    const GameBgPlane::Parameters unset;
    EXPECT_EQ(unset.horizonPos, 0.7f);
    EXPECT_EQ(unset.speedFaktor, 0.25f);
    const GameBgPlane::Parameters empty{engine::ValueMap{}};
    EXPECT_EQ(empty.horizonPos, 700.0f);
    EXPECT_EQ(empty.speedFaktor, 0.01f);
    EXPECT_EQ(empty.color, engine::Color3B::WHITE);
    EXPECT_TRUE(empty.mainElements.empty());

    engine::ValueMap record;
    // Values are converted rather than matched by type: the text 0.3 is read as a number, and the
    // integer 7 in the name list becomes the string 7.
    record["speedFaktor"] = engine::Value(std::string("0.3"));
    record["horizonPos"] = engine::Value(std::numeric_limits<double>::quiet_NaN());
    record["color"] = engine::Value(engine::ValueVector{engine::Value(1), engine::Value(2), engine::Value(3)});
    record["mainElements"] = engine::Value(engine::ValueVector{engine::Value(std::string("a.png")), engine::Value(7)});
    const GameBgPlane::Parameters read(record);
    EXPECT_FLOAT_EQ(read.speedFaktor, 0.3f);
    EXPECT_EQ(read.horizonPos, 700.0f);  // not a number: the default
    EXPECT_EQ(read.color, engine::Color3B(1, 2, 3));
    EXPECT_EQ(read.mainElements, (std::vector<std::string>{"a.png", "7"}));

    // Finite numbers out of range are clamped: a horizon from the bottom to the sky's top,
    // a speed up to 100 times the track's either way.
    struct Clamp {
        double horizon, speed;
        float expectedHorizon, expectedSpeed;
    };
    // The cases cover both ends: far beyond them, just below the bottom, where -5 becomes 0, and
    // exactly on a limit, where 1800 and -100 pass unchanged. The sky layer is also 1800 high.
    for (const Clamp& c : {Clamp{1e30, 1e30, 1800.0f, 100.0f}, Clamp{-1e30, -1e30, 0.0f, -100.0f},
                           Clamp{-5, 0.5, 0.0f, 0.5f}, Clamp{1800, -100, 1800.0f, -100.0f}}) {
        SCOPED_TRACE(c.horizon);
        engine::ValueMap extreme;
        extreme["horizonPos"] = engine::Value(c.horizon);
        extreme["speedFaktor"] = engine::Value(c.speed);
        const GameBgPlane::Parameters clamped(extreme);
        EXPECT_EQ(clamped.horizonPos, c.expectedHorizon);
        EXPECT_EQ(clamped.speedFaktor, c.expectedSpeed);
    }
}

TEST_F(GameBgTest, DecorationIsPlacedByWindowFractionsAndOffsets) {
    setDesignWindow(960, 640);
    scene->loadSprites("backgrounds/items.plist");
    engine::ValueMap record;
    record["frameName"] = engine::Value(std::string("sun.png"));
    record["anchorX"] = engine::Value(0.5);
    record["offsetX"] = engine::Value(-20);
    GameBgDecoration* sun = GameBgDecoration::createGameBgDecoration(record);
    ASSERT_NE(sun, nullptr);
    // Half of the 960 width is 480, less the offset of 20, giving 460. The missing vertical keys
    // count as 0.
    EXPECT_EQ(sun->getPosition(), engine::Vec2(460, 0));
    // The record's anchor values are fractions of the window. The sprite's own anchor point stays
    // at its centre whatever they are.
    EXPECT_EQ(sun->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    record["anchorY"] = engine::Value(0.25);
    record["offsetY"] = engine::Value(4);
    sun = GameBgDecoration::createGameBgDecoration(record);
    // A quarter of the 640 height is 160, plus the offset of 4.
    EXPECT_EQ(sun->getPosition(), engine::Vec2(460, 164));
    // Without a frame name there is nothing to show, so the factory returns null, and the caller
    // has to skip such a record.
    EXPECT_EQ(GameBgDecoration::createGameBgDecoration({}), nullptr);
}

}  // namespace

// A ground that nearer opaque grounds hide is drawn only above them; while they are not
// opaque (the scenery fading with the game layer) it is drawn whole.
namespace {

TEST_F(GameBgTest, AGroundIsDrawnOnlyAboveTheNearerGroundsThatHideIt) {
    GameBg* background = build("<key>bgPlanes</key><array>" + plane(0.1f, 500) + plane(0.2f, 300) +
                               plane(0.4f, 400) + "</array>");
    ASSERT_EQ(background->getPlanes().size(), 3u);
    const GameBgPlane* back = background->getPlanes()[0].get();
    const GameBgPlane* middle = background->getPlanes()[1].get();
    const GameBgPlane* front = background->getPlanes()[2].get();
    // The front ground (up to 405) hides more of the others than the middle one (305).
    EXPECT_EQ(back->getHiddenGroundHeight(), 405.0f);
    // Grounds rise 5 points above their horizons, so these reach 505, 305 and 405. A plane takes
    // the highest ground among those in front of it, not the nearest one, and the frontmost has
    // none to hide it.
    EXPECT_EQ(middle->getHiddenGroundHeight(), 405.0f);
    EXPECT_EQ(front->getHiddenGroundHeight(), 0.0f);

    background->setOpacity(200);
    EXPECT_EQ(back->getHiddenGroundHeight(), 0.0f);
    // Full opacity is restored first, so the next value comes from the invisible front plane
    // alone: only the middle ground, up to 305, still hides the back one.
    background->setOpacity(255);
    background->getPlanes()[2]->setVisible(false);
    EXPECT_EQ(back->getHiddenGroundHeight(), 305.0f);
}

// What the track hides, it hides of every ground, in the plane's own points.
TEST_F(GameBgTest, AGroundIsDrawnOnlyAboveWhatTheCoverHides) {
    GameBg* background = build("<key>bgPlanes</key><array>" + plane(0.1f, 500) + plane(0.4f, 300) + "</array>");
    ASSERT_EQ(background->getPlanes().size(), 2u);
    const GameBgPlane* back = background->getPlanes()[0].get();
    GameBgPlane* front = background->getPlanes()[1].get();
    float cover = 350.0f;
    // The callback reads the local through a reference and is asked again on later queries, so
    // changing cover takes effect without an update.
    background->setCoverHeight([&cover] { return cover; });
    // The hidden height is the larger of the cover and the nearer grounds. The front ground
    // reaches 305, so the cover at 350 decides for both planes.
    EXPECT_EQ(back->getHiddenGroundHeight(), 350.0f);
    EXPECT_EQ(front->getHiddenGroundHeight(), 350.0f);
    cover = 100.0f;  // lower than the front ground: that one hides more of the back one
    EXPECT_EQ(back->getHiddenGroundHeight(), 305.0f);
    EXPECT_EQ(front->getHiddenGroundHeight(), 100.0f);
    front->setPositionY(20.0f);
    // The cover is measured in the background's points. Raising the plane by 20 leaves 100 - 20 =
    // 80 in its own.
    EXPECT_EQ(front->getHiddenGroundHeight(), 80.0f);
    // A scaled plane cannot take the cover's points as its own.
    front->setScale(0.5f);
    EXPECT_EQ(front->getHiddenGroundHeight(), 0.0f);
    background->setCoverHeight(nullptr);
    EXPECT_EQ(front->getHiddenGroundHeight(), 0.0f);
}

}  // namespace
