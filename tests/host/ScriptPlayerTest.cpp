// Playing a script: when taps and swipes begin, move and end, which ids they use, and
// what is due after a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/InputScript.h"
#include "engine/host/ScriptPlayer.h"

namespace {

using engine::Vec2;
using engine::host::AfterFrame;
using engine::host::parseInputScript;
using engine::host::ScriptPlayer;
using engine::host::TouchPhase;

// The frame time given to each beforeFrame call. It turns a gesture's milliseconds into frames:
// 100 ms is six of them, 50 ms is three.
constexpr float kDt = 1.0f / 60.0f;

struct Event {
    uint64_t frame;
    std::string what;  // "began 0", "moved 0", "ended 0", "background", ...
    Vec2 point;
};

// Writes down each call the player makes, in order, as text that a test can compare. The calls
// carry no frame number, so play() sets `frame` before each step and the recorder stamps it on the
// event.
class RecordingTarget : public engine::host::ScriptTarget {
public:
    void touch(TouchPhase phase, int id, Vec2 point) override {
        // Indexed by the enum's value, so the names must stand in the same order as the TouchPhase
        // values.
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        events.push_back({frame, std::string(names[static_cast<int>(phase)]) + " " + std::to_string(id), point});
    }
    void key(engine::KeyCode key, bool pressed) override {
        events.push_back({frame, std::string(pressed ? "key down " : "key up ") + std::string(engine::keyCodeName(key)), {}});
    }
    void enterBackground() override { events.push_back({frame, "background", {}}); }
    void enterForeground() override { events.push_back({frame, "foreground", {}}); }
    // A fixed start gives swipes known coordinates: up ends at (960, 740), left at (760, 540).
    Vec2 swipeOrigin() override { return {960, 540}; }

    uint64_t frame = 0;
    std::vector<Event> events;
};

// Plays frames 1..last and returns every touch and lifecycle call.
std::vector<Event> play(const char* text, uint64_t last, std::vector<AfterFrame>* after = nullptr) {
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. A script that fails to
    // parse is reported, and play goes on with the commands it has.
    const auto parsed = parseInputScript(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    ScriptPlayer player(parsed.commands);
    RecordingTarget target;
    for (uint64_t f = 1; f <= last; ++f) {
        // Has to be set before beforeFrame, which calls the target while it runs; otherwise events
        // would carry the previous frame's number.
        target.frame = f;
        AfterFrame a = player.beforeFrame(f, kDt, target);
        // Frames count from 1 and the vector from 0, so after[2] belongs to frame 3.
        if (after) after->push_back(a);
    }
    // `last` must leave room for the last gesture to end. A swipe begun at frame 2 ends at frame
    // 8, so a smaller `last` would fail here.
    EXPECT_TRUE(player.finished());
    return target.events;
}

TEST(ScriptPlayer, ATapBeginsAtItsFrameAndEndsAtTheNext) {
    const auto events = play("3 tap 100 200\n", 6);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 3u);
    EXPECT_EQ(events[0].what, "began 0");
    EXPECT_EQ(events[0].point, Vec2(100, 200));
    EXPECT_EQ(events[1].frame, 4u);
    EXPECT_EQ(events[1].what, "ended 0");
    EXPECT_EQ(events[1].point, Vec2(100, 200));
}

TEST(ScriptPlayer, ASwipeMovesOverItsTimeAndEndsWhenItHasRun) {
    // 100 ms at 1/60 s: six frames after it began.
    const auto events = play("2 swipe up\n", 12);
    // One begin, six moves and one end. The sixth move and the end fall in the same frame, 8.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events.front().what, "began 0");
    EXPECT_EQ(events.front().frame, 2u);
    EXPECT_EQ(events.front().point, Vec2(960, 540));
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(events[k].what, "moved 0");
        EXPECT_EQ(events[k].frame, 2u + k);
        // Step k has covered k sixths of 200 units: k = 3 gives y = 640. The steps in between are
        // allowed rounding error, while the end point below must be exact.
        EXPECT_NEAR(events[k].point.y, 540 + 200.0f * k / 6.0f, 0.01f);
        EXPECT_EQ(events[k].point.x, 960);
    }
    EXPECT_EQ(events[6].what, "moved 0");
    EXPECT_EQ(events[6].point, Vec2(960, 740));
    EXPECT_EQ(events[7].what, "ended 0");
    EXPECT_EQ(events[7].frame, 8u);
    EXPECT_EQ(events[7].point, Vec2(960, 740));
}

TEST(ScriptPlayer, SwipeDirectionsAndLengths) {
    struct Case {
        const char* line;
        Vec2 end;
        uint64_t endFrame;
    };
    // With no length given a swipe lasts 100 ms, so one begun at frame 1 ends at 1 + 6 = 7; with
    // 50 ms it ends at 1 + 3 = 4. The distance stays 200 units whatever the time.
    const Case cases[] = {
        {"1 swipe down", {960, 340}, 7},
        {"1 swipe left 50", {760, 540}, 4},   // 50 ms: three frames
        {"1 swipe right 10", {1160, 540}, 2}, // shorter than a frame: ends at the next one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto events = play(c.line, 10);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // played.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.back().what, "ended 0");
        EXPECT_EQ(events.back().point, c.end);
        EXPECT_EQ(events.back().frame, c.endFrame);
    }
}

TEST(ScriptPlayer, OverlappingGesturesTakeDifferentIds) {
    // The first tap ends at frame 3, but raw touch 1 lasts until frame 4 and keeps id 1 taken. A
    // raw touch uses the id written in the script even when a tap already holds it, hence two
    // "began 1".
    const auto events = play("1 swipe up\n2 tap 5 5\n2 touch begin 1 0 0\n3 tap 6 6\n4 touch end 1 0 0\n", 10);
    std::vector<std::string> atFrame2;
    for (const Event& e : events) {
        // Despite the vector's name this takes the begins of frames 1 to 3, so the swipe's and the
        // second tap's are included.
        if (e.frame <= 3 && e.what.starts_with("began")) atFrame2.push_back(e.what);
    }
    // The swipe holds 0, the first tap 1, raw touch 1 is the script's own; the second
    // tap finds 0 and 1 taken.
    EXPECT_EQ(atFrame2, (std::vector<std::string>{"began 0", "began 1", "began 1", "began 2"}));
}

TEST(ScriptPlayer, LifecycleCallsAndKeysKeepFileOrderAndOutputsComeAfterTheFrame) {
    std::vector<AfterFrame> after;
    const auto events = play("2 background\n2 key down back\n2 foreground\n3 key up back\n3 screenshot a.png\n"
                             "3 dump-tree t.json\n3 screenshot b.png\n4 quit\n",
                             4, &after);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].what, "background");
    EXPECT_EQ(events[1].what, "key down back");
    EXPECT_EQ(events[2].what, "foreground");
    EXPECT_EQ(events[3].what, "key up back");
    EXPECT_EQ(events[3].frame, 3u);
    // Screenshots and tree dumps are gathered in lists of their own. Each list keeps file order,
    // but the order between a screenshot and a dump is not kept.
    EXPECT_EQ(after[2].screenshots, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(after[2].dumpTrees, (std::vector<std::string>{"t.json"}));
    EXPECT_FALSE(after[2].quit);
    EXPECT_TRUE(after[3].quit);
}

}  // namespace

namespace {

TEST(ScriptPlayer, FrameTimesHoldFromTheirFrameUntilTheNextOne) {
    // The tap for frame 1 stands last in the text, so lines need not be in frame order. It sets no
    // frame time, which leaves frame 1 without a value.
    const auto parsed = parseInputScript("5 dt 0.02\n9 dt 0.5\n9 dt 0.03\n1 tap 1 1\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // The player is const and no frame is played: frameTime answers for a given frame from the
    // commands alone.
    const ScriptPlayer player(parsed.commands);
    EXPECT_FALSE(player.frameTime(1).has_value());
    EXPECT_FALSE(player.frameTime(4).has_value());
    EXPECT_EQ(player.frameTime(5), 0.02f);
    EXPECT_EQ(player.frameTime(8), 0.02f);
    // Two in one frame: the later line wins.
    EXPECT_EQ(player.frameTime(9), 0.03f);
    EXPECT_EQ(player.frameTime(1000000), 0.03f);
}

}  // namespace
