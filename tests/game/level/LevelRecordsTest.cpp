// The records a level file is read into: block, object on a block, environment, level
// settings, and the object type names.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"
#include "game/level/Game.h"
#include "game/level/GameBlock.h"

namespace {

using engine::Color3B;
using engine::ValueMap;
using engine::ValueVector;
using BlockData = GameBlock::BlockData;
using BlockObjectData = GameBlock::BlockObjectData;
using GameEnviroment = GameBlock::GameEnviroment;

// The value marks a setting that was not given. Being finite, it equals itself, so a plain
// comparison finds it, which would not work with NaN.
TEST(NoValue, IsTheLargestFiniteFloat) { EXPECT_EQ(noValue, 3.4028235e38f); }

// Targets and durations have different defaults: speed, scale and angle start as noValue, the two
// times as 1. A block that names only an angle therefore turns over one second and leaves speed
// and scale alone.
TEST(GameEnviroment, DefaultsMeanNoChange) {
    GameEnviroment env;
    EXPECT_EQ(env.speed, noValue);
    EXPECT_EQ(env.scale, noValue);
    EXPECT_EQ(env.scaleTime, 1.0f);
    EXPECT_EQ(env.angle, noValue);
    EXPECT_EQ(env.angleTime, 1.0f);

    // Whole numbers and fractions are mixed on purpose, since both kinds of value have to arrive
    // as floats.
    env = GameEnviroment(ValueMap{{"speed", 2}, {"scale", 0.5}, {"scaleTime", 3},
                                  {"angle", -6}, {"angleTime", 0.25}});
    EXPECT_EQ(env.speed, 2.0f);
    EXPECT_EQ(env.scale, 0.5f);
    EXPECT_EQ(env.scaleTime, 3.0f);
    EXPECT_EQ(env.angle, -6.0f);
    EXPECT_EQ(env.angleTime, 0.25f);
    env.reset();
    EXPECT_EQ(env, GameEnviroment());

    const GameEnviroment angleOnly(ValueMap{{"angle", 10}});
    EXPECT_EQ(angleOnly.angle, 10.0f);
    EXPECT_EQ(angleOnly.angleTime, 1.0f);
    EXPECT_EQ(angleOnly.speed, noValue);
    EXPECT_EQ(angleOnly.scale, noValue);
}

TEST(BlockObjectData, ReadsPositionIdAndType) {
    const BlockObjectData none;
    EXPECT_EQ(none.type, GameObjectType::Secret);
    EXPECT_EQ(none.id, "");
    EXPECT_EQ(none.x, 0.5f);
    EXPECT_EQ(none.y, 0.5f);
    // Reading an empty map must give the same record as the default constructor, so the fallbacks
    // for missing keys and the member defaults have to be changed together.
    EXPECT_EQ(BlockObjectData(ValueMap{}), none);

    const BlockObjectData rock(ValueMap{{"x", 0.25}, {"y", 12}, {"id", "rock"}, {"type", "obstacle"}});
    EXPECT_EQ(rock.type, GameObjectType::Obstacle);
    EXPECT_EQ(rock.id, "rock");
    EXPECT_EQ(rock.x, 0.25f);
    EXPECT_EQ(rock.y, 12.0f);
}

// Text that matches none of the three names exactly falls back to Secret without an error. That
// covers the empty string, a capital letter, a trailing space and an unknown word, so a misspelt
// type in a level file still yields an object.
TEST(GetGameObjectType, NamesAreExactAndCaseSensitive) {
    struct Case {
        const char* text;
        GameObjectType type;
    };
    const Case cases[] = {
        {"obstacle", GameObjectType::Obstacle}, {"decoration", GameObjectType::Decoration},
        {"pickup", GameObjectType::Pickup},     {"", GameObjectType::Secret},
        {"secret", GameObjectType::Secret},     {"Obstacle", GameObjectType::Secret},
        {"pickup ", GameObjectType::Secret},    {"coin", GameObjectType::Secret},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getGameObjectType(c.text), c.type) << '"' << c.text << '"';
    }
    // This pins the number behind the enumerator, so inserting or reordering entries before Pickup
    // shows up here.
    EXPECT_EQ(static_cast<int>(GameObjectType::Pickup), 3);
}

// A level of -1 means that the block does not start a level. The constructor with three arguments
// makes the level-start record instead, with its fixed width of 5 tiles and no slope.
TEST(BlockData, DefaultAndLevelStartRecords) {
    const BlockData plain;
    EXPECT_EQ(plain.level, -1);
    EXPECT_EQ(plain.x, 0);
    EXPECT_EQ(plain.y, 0);
    EXPECT_EQ(plain.width, 0);
    EXPECT_EQ(plain.slope, 0);
    EXPECT_EQ(plain.scale, noValue);
    EXPECT_EQ(plain.speedFaktor, noValue);
    EXPECT_EQ(plain.gameAngle, noValue);
    EXPECT_TRUE(plain.message.empty());
    EXPECT_TRUE(plain.objects.empty());
    EXPECT_TRUE(plain.decoration.empty());
    EXPECT_EQ(plain.gameEnviroment, GameEnviroment());
    EXPECT_EQ(BlockData(ValueMap{}), plain);

    const BlockData start(3, 18, -2);
    EXPECT_EQ(start.level, 3);
    EXPECT_EQ(start.x, 18);
    EXPECT_EQ(start.y, -2);
    EXPECT_EQ(start.width, 5);
    EXPECT_EQ(start.slope, 0);
    EXPECT_EQ(start.scale, noValue);
}

TEST(BlockData, ReadsEveryKey) {
    // The list holds a map and a bare string because decoration is kept as read: the comparison at
    // the end expects the same list back, unconverted.
    const ValueVector decoration{ValueMap{{"tree", 1}}, "bush"};
    const BlockData b(ValueMap{
        {"y", -2}, {"width", 7}, {"slope", 1}, {"scale", 1.5}, {"speedFaktor", 2},
        {"gameAngle", 30}, {"message", "SWIPE UP"},
        {"objects", ValueVector{ValueMap{{"id", "a"}, {"type", "pickup"}}, ValueMap{{"id", "b"}}}},
        {"gameEnviroment", ValueMap{{"speed", 1.2}}}, {"decoration", decoration}});
    // The map has no level key, so the record keeps the -1 of an ordinary block.
    EXPECT_EQ(b.level, -1);
    EXPECT_EQ(b.y, -2);
    EXPECT_EQ(b.width, 7);
    EXPECT_EQ(b.slope, 1);
    EXPECT_EQ(b.scale, 1.5f);
    EXPECT_EQ(b.speedFaktor, 2.0f);
    EXPECT_EQ(b.gameAngle, 30.0f);
    EXPECT_EQ(b.message, "SWIPE UP");
    ASSERT_EQ(b.objects.size(), 2u);
    EXPECT_EQ(b.objects[0].id, "a");  // file order
    EXPECT_EQ(b.objects[0].type, GameObjectType::Pickup);
    EXPECT_EQ(b.objects[1].type, GameObjectType::Secret);
    EXPECT_EQ(b.gameEnviroment.speed, 1.2f);
    EXPECT_EQ(b.gameEnviroment.scale, noValue);
    EXPECT_EQ(b.decoration, decoration);
}

// Each key here differs from an accepted one in case or spelling; the accepted name is
// gameEnviroment, without the second n. Comparing with a default record proves in one step that
// none of them was read, so correcting the spelling in the code would stop existing level files
// from being understood.
TEST(BlockData, KeyNamesAreCaseSensitive) {
    const BlockData b(ValueMap{{"Width", 7}, {"speedfaktor", 2}, {"SpeedFaktor", 2},
                               {"gameEnvironment", ValueMap{{"speed", 3}}}, {"Y", 4}});
    EXPECT_EQ(b, BlockData());
}

// The clamp is symmetric, so a hugely negative width becomes -kTrackLimit and not 0. The slope of
// 1e12 does not fit a 32-bit int, which is why the limit has to be applied before the number is
// narrowed.
TEST(BlockData, TrackIntegersAreClampedToTheTrackLimit) {
    const BlockData b(ValueMap{{"y", 2e9}, {"width", -2147483647}, {"slope", 1e12}});
    EXPECT_EQ(b.y, GameBlock::kTrackLimit);
    EXPECT_EQ(b.width, -GameBlock::kTrackLimit);
    EXPECT_EQ(b.slope, GameBlock::kTrackLimit);
}

// Before any settings are read the speed is zero; setData is what brings in the default of 1000,
// even from an empty map.
TEST(LevelData, SettingsKeysAndTheirFallbacks) {
    Game::LevelData initial;
    EXPECT_EQ(initial.speed, engine::Vec2(0, 0));
    EXPECT_EQ(initial.selectedBlockColor, Color3B::WHITE);
    EXPECT_EQ(initial.defaultBlockColor, Color3B::BLACK);

    struct Case {
        const char* what;
        ValueMap settings;
        float speed;
        Color3B selected;
        Color3B normal;
    };
    // A colour needs a list of exactly three entries, otherwise its default stays. Channels are
    // cut to a byte and not clamped: 300 becomes 300 - 256 = 44.
    const Case cases[] = {
        {"no settings at all", {}, 1000.0f, Color3B::WHITE, Color3B::BLACK},
        {"everything given",
         {{"speed", 650}, {"selectedBlockColor", ValueVector{300, 20, 5}},
          {"defaultBlockColor", ValueVector{10, 20, 30}}},
         650.0f, Color3B(44, 20, 5), Color3B(10, 20, 30)},
        {"colour lists of the wrong length",
         {{"selectedBlockColor", ValueVector{1, 2}}, {"defaultBlockColor", ValueVector{}}},
         1000.0f, Color3B::WHITE, Color3B::BLACK},
        {"a colour that is not a list", {{"defaultBlockColor", "red"}}, 1000.0f,
         Color3B::WHITE, Color3B::BLACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game::LevelData data;
        // A y other than zero is set first, so that a setData which overwrote it would be noticed.
        data.speed.y = 5.0f;
        data.setData(c.settings);
        EXPECT_EQ(data.speed.x, c.speed);
        EXPECT_EQ(data.speed.y, 5.0f);  // only x is read
        EXPECT_EQ(data.selectedBlockColor, c.selected);
        EXPECT_EQ(data.defaultBlockColor, c.normal);
    }
}

// A speed of 0 (or one that reads as 0, like a word) froze the run without a log line.
TEST(LevelData, ASpeedThatWouldNotMoveTheTrackKeepsTheDefaultAndIsLogged) {
    struct Case {
        engine::Value speed;
        float expected;
        const char* logged;  // "" when nothing is logged
    };
    // Text that reads as a number is accepted, so "800" works, while "fast" reads as 0 and is
    // refused like a real 0. Infinity is above 0 but is refused too, so a usable speed must also
    // be finite.
    const Case cases[] = {
        {engine::Value(650.5), 650.5f, ""},
        {engine::Value("800"), 800.0f, ""},
        {engine::Value(0), 1000.0f, "settings.speed \"0\" is not a speed above 0"},
        {engine::Value(-300), 1000.0f, "settings.speed \"-300\" is not a speed above 0"},
        {engine::Value("fast"), 1000.0f, "settings.speed \"fast\" is not a speed above 0"},
        {engine::Value(ValueMap{}), 1000.0f, "settings.speed (a map) is not a speed above 0"},
        {engine::Value(std::numeric_limits<double>::infinity()), 1000.0f, "is not a speed above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed.asString());
        engine::LogCapture log;
        Game::LevelData data;
        // The second argument is the file's path, which the warning must begin with.
        data.setData(ValueMap{{"speed", c.speed}}, "world/worlds/001/001.xml");
        EXPECT_EQ(data.speed.x, c.expected);
        if (*c.logged == '\0') {
            EXPECT_TRUE(log.lines().empty());
        } else {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].priority, engine::LogPriority::Warn);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(log.lines()[0].message.rfind("world/worlds/001/001.xml: ", 0), 0u) << log.lines()[0].message;
            EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0].message;
            EXPECT_TRUE(log.contains("the track runs at 1000 pixels per second"));
        }
    }
}

}  // namespace
