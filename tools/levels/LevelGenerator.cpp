/*
 * Draws random levels from a seed until one is proven playable with enough slack, and returns it
 * as plist text. For each attempt generateLevel has drawLevel fill a list of blocks and a summary,
 * has writeLevel turn both into XML, then parses that text again and hands the resulting track to
 * proveTrack. The attempts share one random generator, so a retry continues its sequence. The
 * draws come in a fixed order of calls, so adding, dropping or reordering one changes the levels
 * that a given seed produces.
 */
#include "LevelGenerator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Plist.h"
#include "engine/core/Random.h"

namespace levels {

namespace {

constexpr int kAttempts = 400;

// A number in hundredths or tenths, written as a plist real ("1.85").
std::string fixed(int value, int decimals) {
    const int scale = decimals == 1 ? 10 : 100;
    // The sign is written apart from the digits because a whole part of 0 would lose it: -5 with
    // two decimals gives 0 and 05, so "-0.05".
    const int whole = std::abs(value) / scale, part = std::abs(value) % scale;
    return engine::formatString(decimals == 1 ? "%s%d.%01d" : "%s%d.%02d", value < 0 ? "-" : "", whole, part);
}

struct Object {
    bool obstacle = false;
    std::string id;
    int xHundredths = 50;  // obstacle: share of the width; pickup: tiles
    int yValue = 0;        // obstacle: pixels; pickup: tenths of a tile
};

// -1 marks a speed or scale that the block leaves alone. An angle can be 0, which ends a turn, or
// negative, so INT_MIN marks an unset one. The times matter only beside a set scale or angle.
struct Change {
    int speedCents = -1;
    int scaleCents = -1;
    int scaleTenths = 10;
    int angle = INT_MIN;
    int angleTenths = 10;
    bool any() const { return speedCents >= 0 || scaleCents >= 0 || angle != INT_MIN; }
};

struct Block {
    int y = 0;
    int width = 0;
    int slope = 0;
    std::vector<Object> objects;
    Change change;
};

struct Summary {
    int speedCents = 0;
    int obstacles = 0;
    int coins = 0;
    bool zoom = false;
    bool turn = false;
    bool burst = false;
};

// `part` of 1000 more likely as the difficulty rises from 0 to 1000.
bool chance(engine::Random& rng, int fromMille, int toMille, int difficulty) {
    // From 150 to 400 at difficulty 500, the draw must be below 150 + 250 × 500 / 1000 = 275.
    return rng.randomInt(0, 999) < fromMille + (toMille - fromMille) * difficulty / 1000;
}

// Integer division drops the fraction, so lerp(1, 3, d) gives 1 up to 499, 2 from 500 and 3 only
// at 1000. `to` may be smaller than `from`, as for the widths.
int lerp(int from, int to, int difficulty) { return from + (to - from) * difficulty / 1000; }

std::vector<Block> drawLevel(engine::Random& rng, int difficulty, const GeneratorSettings& settings,
                             Summary& summary) {
    summary = Summary{};
    summary.speedCents = lerp(150, 230, difficulty) + rng.randomInt(-5, 5);
    const int count = lerp(10, 18, difficulty) + rng.randomInt(0, 3);
    const int minWidth = lerp(6, 3, difficulty), maxWidth = lerp(9, 7, difficulty);
    const int maxMove = lerp(1, 3, difficulty);
    const float tilesPerSecond = settings.baseSpeed * static_cast<float>(summary.speedCents) / 100.0f / 160.0f;
    // Steps are drawn for a person a little slower than the proof's, so that most drawn
    // levels pass and leave room to breathe; the proof has the last word.
    const float comfort = 1.6f - 0.5f * static_cast<float>(difficulty) / 1000.0f;

    std::vector<Block> blocks(static_cast<size_t>(count));
    int row = 0;
    int move = difficulty >= 300 && rng.randomInt(0, 2) == 0 ? (row > 0 ? -1 : 1) : 0;  // on the start block
    for (int k = 0; k < count; ++k) {
        Block& block = blocks[static_cast<size_t>(k)];
        const bool inner = k > 0 && k + 1 < count;
        const int previousSlope = k > 0 ? blocks[static_cast<size_t>(k) - 1].slope : 0;
        // `move` was left by the previous round and is the step between the two blocks; adding the
        // previous slope makes y count from that block's start. After a slope of 1, a move of 0
        // gives y = 1, flush with the slope's end.
        block.y = previousSlope + move;
        row += block.y;
        block.width = rng.randomInt(minWidth, maxWidth);
        if (inner && block.width >= 3 && chance(rng, 150, 400, difficulty)) {
            const int size = difficulty > 600 && block.width >= 5 && rng.randomInt(0, 2) == 0 ? 2 : 1;
            // Beyond one row from the start the slope leads back towards row 0, which keeps the
            // level from drifting away; from -1 to 1 it is a toss.
            const int sign = row > 1 ? -1 : row < -1 ? 1 : (rng.randomInt(0, 1) ? 1 : -1);
            block.slope = sign * size;
        }
        const int endRow = row + block.slope;

        // The move this block needs to meet the next one.
        move = 0;
        int forced = 0;  // +1: an obstacle to bury; -1: one to pass under
        // An obstacle stands far enough in for the block to be moved before it, with room
        // behind it to move back.
        const int lead = static_cast<int>(
            std::ceil(comfort * settings.model.secondsFor(1) * tilesPerSecond + 1.5f));
        if (inner && block.slope == 0 && chance(rng, 150, 500, difficulty)) {
            static const char* const kGround[] = {"rock", "log", "spikes"};
            // The block may grow past maxWidth here: a lead of 5 needs 5 + 2 + 2 = 9 tiles.
            block.width = std::max(block.width, lead + lead / 2 + 2);
            Object obstacle;
            obstacle.obstacle = true;
            // Lies between `lead` and about one tile further, as a share of the width: a lead of 5
            // on 9 tiles gives 55 to 66, which is 4.95 to 5.94 tiles.
            obstacle.xHundredths = (100 * lead + rng.randomInt(0, 100)) / block.width;
            if (rng.randomInt(0, 3) == 0) {
                obstacle.id = "branch";
                obstacle.yValue = 130;
                forced = -1;
            } else {
                obstacle.id = kGround[rng.randomInt(0, 2)];
                forced = 1;
            }
            block.objects.push_back(obstacle);
            ++summary.obstacles;
            // Half the time the next block lies where the move past the obstacle leads, so one
            // move serves both; otherwise the block has to return to its row.
            move = rng.randomInt(0, 1) ? forced : 0;
        } else if (k + 1 < count && !chance(rng, 450, 250, difficulty)) {
            // The time the runner needs to cross the block limits how many rows it can be moved,
            // up to maxMove. When even one row takes too long, `move` stays 0.
            const float seconds = static_cast<float>(block.width) / tilesPerSecond;
            int rows = 0;
            while (rows < maxMove && comfort * settings.model.secondsFor(rows + 1) <= seconds) ++rows;
            if (rows > 0) {
                const int size = rng.randomInt(1, rows);
                const int sign = endRow > 2 ? -1 : endRow < -2 ? 1 : (rng.randomInt(0, 1) ? 1 : -1);
                move = sign * size;
            }
        }
        if (block.objects.empty() && rng.randomInt(0, 9) < 3) {
            // Coins where the runner passes when the block is moved in time: a row of them
            // on a block that stays, high on the end of a block to raise.
            const bool raise = move == 1 && block.slope == 0;
            if (move == 0 || raise) {
                const int from = raise ? std::max(1, block.width - 2) : 1;
                for (int x = from; x < block.width; ++x) {
                    block.objects.push_back(Object{false, "coin", x * 100, raise ? 15 : 5});
                    ++summary.coins;
                }
            }
        }
    }

    blocks.front().change.speedCents = summary.speedCents;
    if (count >= 8 && difficulty >= 200 && rng.randomInt(0, 1) == 0) {
        // The count of at least 8 keeps this range from being empty and `at` + 3 inside the list:
        // 8 blocks leave just 3, and the speed returns at block 6. Starting at 3 also leaves the
        // first block's speed untouched.
        const int at = rng.randomInt(3, count - 5);
        blocks[static_cast<size_t>(at)].change.speedCents = summary.speedCents + rng.randomInt(15, 30);
        blocks[static_cast<size_t>(at + 3)].change.speedCents = summary.speedCents;
        summary.burst = true;
    }
    if (count >= 8 && difficulty >= 250 && chance(rng, 400, 600, difficulty)) {
        const int at = rng.randomInt(2, count - 6);
        Change& out = blocks[static_cast<size_t>(at)].change;
        out.scaleCents = rng.randomInt(80, 90);
        out.scaleTenths = 15;
        // `at` is at most count - 6 and the return at most 4 blocks later, so it comes by the
        // second-last block. Speed, scale and angle are separate fields, so one block can carry
        // changes of all three.
        Change& back = blocks[static_cast<size_t>(at + rng.randomInt(3, 4))].change;
        back.scaleCents = 100;
        back.scaleTenths = 15;
        summary.zoom = true;
    }
    if (count >= 8 && difficulty >= 450 && chance(rng, 350, 600, difficulty)) {
        const int at = rng.randomInt(2, count - 6);
        Change& out = blocks[static_cast<size_t>(at)].change;
        out.angle = (rng.randomInt(0, 1) ? 1 : -1) * rng.randomInt(5, 12);
        out.angleTenths = 20;
        Change& back = blocks[static_cast<size_t>(at + rng.randomInt(3, 4))].change;
        back.angle = 0;
        back.angleTenths = 20;
        summary.turn = true;
    }
    return blocks;
}

void key(std::string& out, int depth, const char* name) {
    out.append(static_cast<size_t>(depth) * 4, ' ');
    out += engine::formatString("<key>%s</key>\n", name);
}

// The text goes in without XML escaping. That holds while the values are numbers and the fixed
// words of this code; a text with < or & would break the file.
void value(std::string& out, int depth, const char* kind, const std::string& text) {
    out.append(static_cast<size_t>(depth) * 4, ' ');
    out += engine::formatString("<%s>%s</%s>\n", kind, text, kind);
}

void line(std::string& out, int depth, const char* text) {
    out.append(static_cast<size_t>(depth) * 4, ' ');
    out += text;
    out += '\n';
}

std::string describe(const Summary& summary, size_t blocks) {
    std::string text = engine::formatString("speed x%s, %d blocks", fixed(summary.speedCents, 2),
                                            static_cast<int>(blocks));
    if (summary.burst) text += ", a burst of speed";
    text += engine::formatString(", %d obstacle%s, %d coin%s", summary.obstacles, summary.obstacles == 1 ? "" : "s",
                                 summary.coins, summary.coins == 1 ? "" : "s");
    if (summary.zoom) text += ", a zoom out and back";
    if (summary.turn) text += ", a turn and back";
    return text;
}

std::string writeLevel(const std::vector<Block>& blocks, const Summary& summary, uint64_t seed, int level,
                       int difficulty) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<!--\n";
    out += engine::formatString("  Level %d, %s: seed %llu, difficulty %s of 0..1.\n", level, kGeneratedMark,
                                static_cast<unsigned long long>(seed), fixed(difficulty / 10, 2));
    out += engine::formatString("  %s.\n", describe(summary, blocks.size()));
    out += engine::formatString(
        "  The same file again: pebble-levels generate --seed %llu --first-level %d --count 1\n"
        "  --difficulty %s..%s. Edit it freely; check and prove say whether it still plays.\n-->\n",
        static_cast<unsigned long long>(seed), level, fixed(difficulty / 10, 2), fixed(difficulty / 10, 2));
    // The file gets no settings map, so the level's speed comes from the first block's
    // gameEnviroment, which drawLevel fills in for every level.
    out += "<plist version=\"1.0\">\n<dict>\n    <key>world</key>\n    <array>\n";
    for (const Block& block : blocks) {
        line(out, 2, "<dict>");
        if (block.y != 0) {
            key(out, 3, "y");
            value(out, 3, "integer", std::to_string(block.y));
        }
        // Written for every block, since one without a width takes no length of track, whereas a y
        // or slope of 0 is left out.
        key(out, 3, "width");
        value(out, 3, "integer", std::to_string(block.width));
        if (block.slope != 0) {
            key(out, 3, "slope");
            value(out, 3, "integer", std::to_string(block.slope));
        }
        if (!block.objects.empty()) {
            key(out, 3, "objects");
            line(out, 3, "<array>");
            for (const Object& object : block.objects) {
                line(out, 4, "<dict>");
                key(out, 5, "type");
                value(out, 5, "string", object.obstacle ? "obstacle" : "pickup");
                key(out, 5, "id");
                value(out, 5, "string", object.id);
                key(out, 5, "x");
                value(out, 5, "real", fixed(object.xHundredths, 2));
                key(out, 5, "y");
                value(out, 5, "real", object.obstacle ? std::to_string(object.yValue) + ".0" : fixed(object.yValue, 1));
                line(out, 4, "</dict>");
            }
            line(out, 3, "</array>");
        }
        if (block.change.any()) {
            key(out, 3, "gameEnviroment");
            line(out, 3, "<dict>");
            if (block.change.speedCents >= 0) {
                key(out, 4, "speed");
                value(out, 4, "real", fixed(block.change.speedCents, 2));
            }
            if (block.change.scaleCents >= 0) {
                key(out, 4, "scale");
                value(out, 4, "real", fixed(block.change.scaleCents, 2));
                key(out, 4, "scaleTime");
                value(out, 4, "real", fixed(block.change.scaleTenths, 1));
            }
            if (block.change.angle != INT_MIN) {
                key(out, 4, "angle");
                value(out, 4, "real", std::to_string(block.change.angle) + ".0");
                key(out, 4, "angleTime");
                value(out, 4, "real", fixed(block.change.angleTenths, 1));
            }
            line(out, 3, "</dict>");
        }
        line(out, 2, "</dict>");
    }
    out += "    </array>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace

GeneratedLevel generateLevel(uint64_t seed, int level, int difficultyMille, const GeneratorSettings& settings) {
    GeneratedLevel result;
    // Clamped before it is used for anything, so lerp and chance stay within their two ends and
    // 1200 gives the same level as 1000.
    const int difficulty = std::clamp(difficultyMille, 0, 1000);
    // One generator per level, so that a level can be made again on its own.
    engine::Random rng(seed * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(level) << 20) ^
                       static_cast<uint64_t>(difficulty));
    // The slack asked for: generous early in the world, less towards its end.
    const float margin = 0.25f - 0.15f * static_cast<float>(difficulty) / 1000.0f;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        Summary summary;
        const std::vector<Block> blocks = drawLevel(rng, difficulty, settings, summary);
        std::string xml = writeLevel(blocks, summary, seed, level, difficulty);
        // What is proven is what the file says, read back as the game reads it.
        const engine::Value root = engine::plist::parse(xml);
        const std::vector<GameBlock::BlockData> records =
            levelAlone(root.asValueMap().at("world").asValueVector(), level);
        const auto goal = static_cast<int64_t>(records.size()) - 1;
        ProofResult proof =
            proveTrack(records, goal, settings.baseSpeed, settings.runner, settings.obstacles, settings.model);
        if (!proof.playable) continue;
        // One tight block is enough to reject the draw. The margin falls from 0.25 s at difficulty
        // 0 to 0.10 s at 1000.
        const bool roomy = std::all_of(proof.slack.begin(), proof.slack.end(),
                                       [margin](const BlockSlack& s) { return s.seconds >= margin; });
        if (!roomy) continue;
        result.xml = std::move(xml);
        result.proof = std::move(proof);
        result.attempts = attempt;
        result.ok = true;
        return result;
    }
    // No draw passed, so xml, proof and ok keep their initial values. A success on the last try
    // also reports 400 attempts, so a caller must go by ok.
    result.attempts = kAttempts;
    return result;
}

}  // namespace levels
