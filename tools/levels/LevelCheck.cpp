/*
 * Turns the value tree of one level file into a list of findings, gathered in the order of the
 * walk. checkLevel makes a Checker for one run, which goes from the root to the settings and then
 * through the blocks of world and their objects. At each map it compares the keys and value types
 * with a fixed table, then applies the rules for single values. An obstacle with a known
 * definition goes on to runnerMeetsObstacle, which slides the runner's shapes past it in several
 * rows.
 */
#include "LevelCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Format.h"
#include "game/level/GameBlock.h"
#include "game/objects/Collision.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace levels {

namespace {

// Integer accepts the Int type alone, so a real is reported there even when it is whole, while
// Number takes whatever Value::isNumber accepts. Colour stands for a list that has its own test in
// checkColour.
enum class Expect { Integer, Number, Text, List, Map, Colour };

struct Key {
    std::string_view name;
    Expect expect;
};

// A key that is not in the table of its map is reported as unknown, so a key that the game starts
// to read must be added there. The tables do not make a key required: its absence is reported only
// where a method below looks for it.
constexpr std::array kRootKeys{Key{"settings", Expect::Map}, Key{"world", Expect::List}};
constexpr std::array kSettingsKeys{Key{"speed", Expect::Number},
                                   Key{"selectedBlockColor", Expect::Colour},
                                   Key{"defaultBlockColor", Expect::Colour}};
// The spelling gameEnviroment is also what checkBlock looks up and LevelGenerator writes, so it
// must stay the same in all three.
constexpr std::array kBlockKeys{
    Key{"y", Expect::Integer},        Key{"width", Expect::Integer},
    Key{"slope", Expect::Integer},    Key{"scale", Expect::Number},
    Key{"speedFaktor", Expect::Number}, Key{"gameAngle", Expect::Number},
    Key{"message", Expect::Text},     Key{"objects", Expect::List},
    Key{"gameEnviroment", Expect::Map}, Key{"decoration", Expect::List}};
constexpr std::array kObjectKeys{Key{"type", Expect::Text}, Key{"id", Expect::Text},
                                 Key{"x", Expect::Number}, Key{"y", Expect::Number}};
constexpr std::array kEnviromentKeys{Key{"speed", Expect::Number}, Key{"scale", Expect::Number},
                                     Key{"scaleTime", Expect::Number},
                                     Key{"angle", Expect::Number},
                                     Key{"angleTime", Expect::Number}};
// The hints that the game draws; any other text shows nothing.
constexpr std::array<std::string_view, 3> kMessages{"SWIPE UP", "SWIPE DOWN", "NOW RUN"};

bool isNumber(const Value& v) { return v.isNumber(); }

// Letters to change, add or drop to turn `a` into `b`, a change of letter case costing
// nothing (so "speedfaktor" is next to "speedFaktor").
size_t editDistance(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // One row of the distance table is enough: after round i, row[j] is the cost of turning the
    // first i letters of `a` into the first j of `b`. It starts as round 0, where j letters are
    // added to nothing.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's value one column to the left, which the inner loop overwrites
        // before it is needed.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The three costs are dropping a letter of `a`, adding one of `b`, and changing or
            // keeping one. Two swapped letters count as two changes, so "widht" is 2 from "width".
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known key that `name` is most likely a misspelling of: within two letters (one
// for short keys), the closest; empty when none is that close.
template <size_t N>
std::string_view nearestKey(std::string_view name, const std::array<Key, N>& keys) {
    std::string_view best;
    size_t bestDistance = 0;
    for (const Key& key : keys) {
        const size_t distance = editDistance(name, key.name);
        const size_t allowed = key.name.size() <= 4 ? 1 : 2;
        // The distance is 0 when only the case differs, so an empty `best`, not bestDistance,
        // marks that nothing was found yet. The strict comparison keeps the earlier key on a tie:
        // in kObjectKeys "z" is 1 from both "x" and "y" and gives "x".
        if (distance <= allowed && (best.empty() || distance < bestDistance)) {
            best = key.name;
            bestDistance = distance;
        }
    }
    return best;
}

constexpr float kTile = 160.0f;
constexpr float kSweepStep = 8.0f;  // px between the runner's tested places

std::vector<Collision> placedShapes(const std::vector<Collision::Parameters>& parameters) {
    std::vector<Collision> shapes;
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it) shapes.emplace_back(*it);
    return shapes;
}

// Works out each place from the local coordinates and not from the current ones, so calls do not
// add up and the sweep can move the same shapes again and again.
void moveShapes(std::vector<Collision>& shapes, engine::Vec2 position) {
    for (Collision& shape : shapes) {
        shape.start = shape.localStart + position;
        shape.end = shape.localEnd + position;
        shape.center = shape.localCenter + position;
    }
}

// Smallest and largest x the shapes cover, placed.
std::pair<float, float> extent(const std::vector<Collision>& shapes) {
    // The bounds start reversed so that the first shape replaces both. An empty list would return
    // them that way, with low above high, so the caller has to rule it out first.
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    for (const Collision& shape : shapes) {
        if (shape.shape == Collision::Shape::Circle) {
            low = std::min(low, shape.center.x - shape.radius);
            high = std::max(high, shape.center.x + shape.radius);
        } else {
            low = std::min({low, shape.start.x, shape.end.x});
            high = std::max({high, shape.start.x, shape.end.x});
        }
    }
    return {low, high};
}

std::string_view describe(Expect expect) {
    switch (expect) {
        case Expect::Integer: return "an integer";
        case Expect::Number: return "a number";
        case Expect::Text: return "a string";
        case Expect::List: return "a list";
        case Expect::Map: return "a dictionary";
        case Expect::Colour: return "a colour";
    }
    return "";
}

class Checker {
public:
    explicit Checker(const KnownIds& ids_) : ids(ids_) {}

    std::vector<Finding> run(const ValueMap& root) {
        checkKeys(root, "", kRootKeys);
        // checkKeys has already reported settings of the wrong type, so this test keeps the walk
        // out of them without a second finding. The same pattern guards world, message,
        // gameEnviroment and objects.
        if (const auto settings = root.find("settings");
            settings != root.end() && settings->second.getType() == Value::Type::Map) {
            const ValueMap& map = settings->second.asValueMap();
            checkKeys(map, "settings", kSettingsKeys);
            if (const Value* speed = nonPositiveNumber(map, "speed")) {
                add("settings.speed", engine::formatString("%s is not a speed above 0; the game "
                                                           "runs at 1000 instead",
                                                           speed->asString()));
            }
        }
        const auto world = root.find("world");
        if (world == root.end()) {
            add("world", "missing: the file has no blocks, so its level is the level-start block only");
        } else if (world->second.getType() == Value::Type::Vector) {
            const ValueVector& blocks = world->second.asValueVector();
            for (size_t i = 0; i < blocks.size(); ++i) {
                checkBlock(blocks[i], indexed("world", i));
            }
        }
        // A member is not moved on return by itself, so std::move saves a copy. It leaves the list
        // empty, so one Checker serves one run.
        return std::move(findings);
    }

private:
    static std::string join(const std::string& parent, std::string_view key) {
        return parent.empty() ? std::string(key) : parent + "." + std::string(key);
    }
    static std::string indexed(const std::string& path, size_t i) {
        return engine::formatString("%s[%d]", path, static_cast<int>(i));
    }

    void add(std::string path, std::string message) {
        findings.push_back({std::move(path), std::move(message)});
    }

    // True when the value has the expected type; otherwise records why not.
    bool checkType(const Value& value, Expect expect, const std::string& path) {
        bool ok = false;
        switch (expect) {
            case Expect::Integer: ok = value.getType() == Value::Type::Int; break;
            case Expect::Number: ok = isNumber(value); break;
            case Expect::Text: ok = value.getType() == Value::Type::String; break;
            case Expect::List: ok = value.getType() == Value::Type::Vector; break;
            case Expect::Map: ok = value.getType() == Value::Type::Map; break;
            // Returns at once because checkColour records its own message; the general one below
            // would be a second finding for the same value.
            case Expect::Colour: return checkColour(value, path);
        }
        if (!ok) {
            add(path, engine::formatString("expected %s, found %s", describe(expect),
                                           describeValue(value)));
        } else if (expect == Expect::Number && !std::isfinite(value.asDouble())) {
            add(path, engine::formatString("%s is not a finite number", value.asString()));
            return false;
        }
        return ok;
    }

    // A value the builder keeps within the track's reach; one beyond it is cut short.
    void checkTrackLimit(const ValueMap& map, const std::string& path, std::string_view key) {
        const auto it = map.find(key);
        if (it == map.end() || it->second.getType() != Value::Type::Int) return;
        const int value = it->second.asInt();
        // Widened first because the absolute value of the smallest int does not fit in an int. The
        // limit itself is allowed; the first value reported is one tile beyond it.
        if (std::abs(static_cast<long long>(value)) > GameBlock::kTrackLimit) {
            add(join(path, key), engine::formatString("%d is beyond the track's %d tiles; the game "
                                                      "uses %d",
                                                      value, GameBlock::kTrackLimit,
                                                      GameBlock::clampToTrack(value)));
        }
    }

    // A number that must be above 0 for the track to move forward.
    const Value* nonPositiveNumber(const ValueMap& map, std::string_view key) {
        const auto it = map.find(key);
        // Null means that there is nothing to report: the key is absent, or its value is not a
        // finite number and checkType has said so. Otherwise the result points into `map` and must
        // not outlive it. 0 counts as non-positive.
        if (it == map.end() || !it->second.isNumber() || !std::isfinite(it->second.asDouble())) {
            return nullptr;
        }
        return it->second.asDouble() <= 0.0 ? &it->second : nullptr;
    }

    static std::string describeValue(const Value& value) {
        switch (value.getType()) {
            case Value::Type::Int: return "an integer";
            case Value::Type::Float:
            case Value::Type::Double: return "a real";
            case Value::Type::String: return "a string";
            case Value::Type::Vector: return "a list";
            case Value::Type::Map: return "a dictionary";
            case Value::Type::Bool: return "a boolean";
            case Value::Type::Null: return "an element the reader does not know";
        }
        return "";
    }

    bool checkColour(const Value& value, const std::string& path) {
        const ValueVector& list = value.asValueVector();
        bool ok = value.getType() == Value::Type::Vector && list.size() == 3;
        for (const Value& channel : list) {
            ok = ok && isNumber(channel);
        }
        if (!ok) {
            add(path, "a colour is a list of three numbers (red, green, blue); the default "
                      "colour is used instead");
        }
        return ok;
    }

    template <size_t N>
    void checkKeys(const ValueMap& map, const std::string& path, const std::array<Key, N>& keys) {
        for (const auto& [name, value] : map) {
            const Key* known = nullptr;
            for (const Key& key : keys) {
                if (key.name == name) {
                    known = &key;
                }
            }
            if (!known) {
                std::string message = "unknown key: the game does not read it";
                // Only a near miss gets a suggestion: "speedfactor" is one changed letter from
                // "speedFaktor", while a word unlike all the keys is just called unknown.
                if (const std::string_view near = nearestKey(name, keys); !near.empty()) {
                    message += engine::formatString("; did you mean \"%s\"?", near);
                }
                add(join(path, name), std::move(message));
                continue;
            }
            // The result is not needed, as a mismatch is recorded by then. For a map or a list
            // only the outer type is tested here; the calling methods go into the contents.
            checkType(value, known->expect, join(path, name));
        }
    }

    void checkBlock(const Value& block, const std::string& path) {
        if (!checkType(block, Expect::Map, path)) {
            return;
        }
        const ValueMap& map = block.asValueMap();
        checkKeys(map, path, kBlockKeys);
        for (std::string_view key : {"y", "width", "slope"}) {
            checkTrackLimit(map, path, key);
        }
        // A width of another type falls through both branches, because checkKeys has reported it.
        if (const auto width = map.find("width"); width == map.end()) {
            add(join(path, "width"), "missing: the block has width 0 and takes no length of "
                                     "track");
        } else if (width->second.getType() == Value::Type::Int && width->second.asInt() <= 0) {
            add(join(path, "width"), engine::formatString("%d: a block needs a width above 0 to "
                                                          "take any length of track",
                                                          width->second.asInt()));
        }
        if (const auto it = map.find("message");
            it != map.end() && it->second.getType() == Value::Type::String) {
            const std::string& text = it->second.asString();
            bool shown = false;
            for (std::string_view message : kMessages) {
                shown = shown || message == text;
            }
            if (!shown) {
                add(join(path, "message"),
                    engine::formatString("\"%s\" is not a hint the game shows (\"SWIPE UP\", "
                                         "\"SWIPE DOWN\", \"NOW RUN\")",
                                         text));
            }
        }
        if (const auto it = map.find("gameEnviroment");
            it != map.end() && it->second.getType() == Value::Type::Map) {
            const ValueMap& environment = it->second.asValueMap();
            checkKeys(environment, join(path, "gameEnviroment"), kEnviromentKeys);
            if (const Value* speed = nonPositiveNumber(environment, "speed")) {
                add(join(path, "gameEnviroment.speed"),
                    engine::formatString("%s: a speed factor of 0 or below stops the track",
                                         speed->asString()));
            }
        }
        const auto integer = [&](std::string_view key) {
            const auto it = map.find(key);
            return it != map.end() && it->second.isNumber() ? it->second.asInt() : 0;
        };
        if (const auto it = map.find("objects");
            it != map.end() && it->second.getType() == Value::Type::Vector) {
            const ValueVector& objects = it->second.asValueVector();
            for (size_t i = 0; i < objects.size(); ++i) {
                checkObject(objects[i], indexed(join(path, "objects"), i), integer("width"), integer("slope"));
            }
        }
    }

    void checkObject(const Value& object, const std::string& path, int width, int slope) {
        if (!checkType(object, Expect::Map, path)) {
            return;
        }
        const ValueMap& map = object.asValueMap();
        checkKeys(map, path, kObjectKeys);
        const auto type = map.find("type");
        // The empty name of a missing type matches neither kind, so the chain reaches the branch
        // for a missing key. A type that is present but empty gets the last message instead.
        const std::string typeName = type == map.end() ? std::string() : type->second.asString();
        const std::set<std::string, std::less<>>* catalogue = nullptr;
        std::string_view file;
        if (typeName == "obstacle") {
            catalogue = &ids.obstacles;
            file = "settings/obstacles.xml";
        } else if (typeName == "pickup") {
            catalogue = &ids.pickups;
            file = "settings/pickups.xml";
        } else if (type == map.end()) {
            add(join(path, "type"), "missing: the game does not place this object");
        } else {
            add(join(path, "type"),
                engine::formatString("\"%s\" is not placed by the game (only \"obstacle\" and "
                                     "\"pickup\" are)",
                                     typeName));
        }
        if (!catalogue) {
            return;
        }
        const auto id = map.find("id");
        if (id == map.end()) {
            add(join(path, "id"), engine::formatString("missing: the %s has no definition, so "
                                                       "it is invisible and never collides",
                                                       typeName));
        } else if (!catalogue->count(id->second.asString())) {
            add(join(path, "id"), engine::formatString("\"%s\" is not defined in %s",
                                                       id->second.asString(), file));
        } else if (typeName == "obstacle") {
            checkPassable(map, path, id->second.asString(), width, slope);
        }
    }

    // An obstacle that the runner meets in every row its block can be moved to.
    void checkPassable(const ValueMap& map, const std::string& path, const std::string& id, int width, int slope) {
        const auto definition = ids.obstacleDefinitions.find(id);
        // The ids and the definitions are separate collections, so an id can be known without its
        // shapes. Whether the runner passes cannot be judged then, and nothing is reported.
        if (!ids.runner || definition == ids.obstacleDefinitions.end()) return;
        // A missing or non-numeric coordinate counts as 0.5. For x that is the middle of the
        // block, since x is a share of its width; for y it is half a pixel.
        const auto number = [&](std::string_view key) {
            const auto it = map.find(key);
            return it != map.end() && it->second.isNumber() ? it->second.asFloat() : 0.5f;
        };
        const float x = number("x"), y = number("y");
        // Tries rows -3 to 3, seven in all with 0 as the block's own row, and stops at the first
        // that lets the runner through. The finding is added only when all seven meet the
        // obstacle, and it names the object, not one of its keys.
        for (int rows = -kRowsTried; rows <= kRowsTried; ++rows) {
            if (!runnerMeetsObstacle(*ids.runner, definition->second, width, slope, x, y, rows)) return;
        }
        add(path, engine::formatString("no row of its block lets the runner past this %s (tried %d rows above "
                                       "and below)",
                                       id, kRowsTried));
    }

    const KnownIds& ids;
    std::vector<Finding> findings;
};

}  // namespace

bool runnerMeetsObstacle(const GameRunner::Parameters& runner, const GameObstacle::Parameters& obstacle,
                         int widthTiles, int slopeTiles, float x, float y, int rows) {
    // The block's top-left corner is the origin; its top rises by slope / width per pixel.
    const float slopeRatio = widthTiles != 0 ? static_cast<float>(slopeTiles) / static_cast<float>(widthTiles) : 0.0f;
    std::vector<Collision> obstacleShapes = placedShapes(obstacle.collisions);
    // x is a share of the width, so 0.5 on a block 4 tiles wide is 0.5 × 4 × 160 = 320 px. y is
    // taken from the corner and is not raised by the slope.
    moveShapes(obstacleShapes, engine::Vec2(x * static_cast<float>(widthTiles) * kTile, y));
    std::vector<Collision> runnerShapes = placedShapes(runner.collisions);
    // Without shapes on one side nothing can collide, and extent would have no bounds to give.
    if (obstacleShapes.empty() || runnerShapes.empty()) return false;
    // At the origin the runner's extent is its reach to either side of its own position, which the
    // limits of the sweep need.
    moveShapes(runnerShapes, engine::Vec2());
    const auto [reachLow, reachHigh] = extent(runnerShapes);
    const auto [low, high] = extent(obstacleShapes);
    engine::Vec2 contact;
    // Runs from where the runner's right edge meets the obstacle's left one to where its left edge
    // leaves the right one. With an obstacle from 300 to 340 and a runner reaching from -30 to 20,
    // that is 300 - 20 = 280 to 340 + 30 = 370.
    for (float at = low - reachHigh; at <= high - reachLow; at += kSweepStep) {
        // The runner follows the slope: at 320 px, with a slope of 1 over 4 tiles, it is moved by
        // 320 × 0.25 = 80 px, plus 160 px for each row. The line is not cut at the block's ends,
        // so places before 0 or past the width are tested on its extension.
        moveShapes(runnerShapes, engine::Vec2(at, at * slopeRatio + static_cast<float>(rows) * kTile));
        for (const Collision& a : runnerShapes) {
            for (const Collision& b : obstacleShapes) {
                if (a.collide(b, contact)) return true;
            }
        }
    }
    return false;
}

std::vector<Finding> checkLevel(const ValueMap& root, const KnownIds& ids) {
    return Checker(ids).run(root);
}

}  // namespace levels
