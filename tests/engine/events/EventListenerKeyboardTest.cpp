// Keys: who hears a key and in which order, keys and touches in the order they were
// queued, the observer that sees every queued input, and the names of the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/events/DispatcherFixture.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/KeyCode.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Supplies listeners that write key presses and releases into the fixture's journal, where the
// touch callbacks below write as well, so one list shows the order of both kinds of input.
class KeyboardTest : public DispatcherFixture {
protected:
    // Records "<name> down|up <key>".
    EventListenerKeyboard* keys(const std::string& name) {
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this, name](KeyCode key, EventKeyboard* event) {
            // The callback that runs and the state the event reports have to agree.
            EXPECT_TRUE(event->isPressed());
            heard.push_back(name + " down " + std::string(keyCodeName(key)));
        };
        listener->onKeyReleased = [this, name](KeyCode key, EventKeyboard*) {
            heard.push_back(name + " up " + std::string(keyCodeName(key)));
        };
        return listener;
    }
};

TEST_F(KeyboardTest, EveryListenerHearsAKeyTopMostFirstAndFixedPrioritiesAroundThem) {
    Node* below = Node::create();
    root->addChild(below);
    Node* above = Node::create();
    root->addChild(above, 1);
    dispatcher.addEventListenerWithSceneGraphPriority(keys("below"), below);
    dispatcher.addEventListenerWithSceneGraphPriority(keys("above"), above);
    dispatcher.addEventListenerWithFixedPriority(keys("after"), 1);
    dispatcher.addEventListenerWithFixedPriority(keys("before"), -1);
    // Switched off before it is registered, and it has callbacks, so its absence from the journal
    // comes from the switch alone.
    EventListenerKeyboard* off = keys("disabled");
    off->setEnabled(false);
    dispatcher.addEventListenerWithFixedPriority(off, 2);

    dispatcher.queueKey(KeyCode::Back, true);
    dispatcher.queueKey(KeyCode::Back, false);
    // A press and its release count as two separate inputs.
    EXPECT_EQ(dispatcher.getQueuedCount(), 2u);
    dispatcher.dispatchQueued(root.get());
    // The order is priority -1, then the node with z 1, then the one with z 0, then priority 1. No
    // listener keeps the key from the others, and the press reaches the last of them before the
    // release reaches the first.
    EXPECT_EQ(heard, (std::vector<std::string>{"before down back", "above down back", "below down back",
                                               "after down back", "before up back", "above up back",
                                               "below up back", "after up back"}));
}

TEST_F(KeyboardTest, AListenerNeedsACallbackAndItsNodeInTheScene) {
    // Without a callback the listener is refused, so the count stays at 0.
    dispatcher.addEventListenerWithFixedPriority(EventListenerKeyboard::create(), 1);
    EXPECT_EQ(dispatcher.getListenerCount(), 0u);

    Ref<Node> detached(Node::create());
    dispatcher.addEventListenerWithSceneGraphPriority(keys("detached"), detached.get());
    // One of the two callbacks is enough to be accepted. The press finds nothing to call here, and
    // only the release leaves a line.
    auto* onlyUp = EventListenerKeyboard::create();
    onlyUp->onKeyReleased = [this](KeyCode key, EventKeyboard*) { heard.push_back("up " + std::string(keyCodeName(key))); };
    dispatcher.addEventListenerWithSceneGraphPriority(onlyUp, root.get());
    dispatcher.queueKey(KeyCode::Enter, true);
    dispatcher.queueKey(KeyCode::Enter, false);
    dispatcher.dispatchQueued(root.get());
    EXPECT_EQ(heard, (std::vector<std::string>{"up enter"}));
}

TEST_F(KeyboardTest, KeysAndTouchesArriveInTheOrderTheyWereQueuedAndTheObserverSeesEachOne) {
    dispatcher.addEventListenerWithFixedPriority(keys("keys"), 1);
    auto* touches = EventListenerTouchAllAtOnce::create();
    // Builds a callback for one phase. It keeps the bare pointer to the word, which is fine for
    // string literals, as they last as long as the program.
    const auto touched = [this](const char* what) {
        return [this, what](const std::vector<Touch*>& list, EventTouch*) {
            heard.push_back(std::string("touch ") + what + " " + std::to_string(list.front()->getId()));
        };
    };
    touches->onTouchesBegan = touched("began");
    touches->onTouchesMoved = touched("moved");
    touches->onTouchesEnded = touched("ended");
    dispatcher.addEventListenerWithFixedPriority(touches, 2);

    std::vector<std::string> observed;
    // The observer writes into a local vector by reference, so it must not be called once this
    // test body has ended; it is unset further down.
    dispatcher.setDispatchObserver([&observed](const EventDispatcher::QueuedInput& input) {
        if (input.kind == EventDispatcher::QueuedInput::Kind::Key) {
            observed.push_back(std::string(input.pressed ? "key down " : "key up ") +
                               std::string(keyCodeName(input.key)));
        } else {
            // Writes the phase as a number, then the finger and the whole part of x: "touch 1 4 1"
            // is a move (1) of finger 4 at x 1, and "touch 2 3 5" is the end (2) of finger 3 at x
            // 5.
            observed.push_back("touch " + std::to_string(static_cast<int>(input.phase)) + " " +
                               std::to_string(input.id) + " " + std::to_string(static_cast<int>(input.point.x)));
        }
    });
    dispatcher.queueTouch(EventTouch::EventCode::Moved, 4, Vec2(1.0f, 0.0f));  // finger 4 is not down
    dispatcher.queueTouch(EventTouch::EventCode::Began, 3, Vec2(2.0f, 0.0f));
    // The key falls between the began and the ended of finger 3; if keys and touches had separate
    // queues, this order would be lost.
    dispatcher.queueKey(KeyCode::ArrowUp, true);
    dispatcher.queueTouch(EventTouch::EventCode::Ended, 3, Vec2(5.0f, 0.0f));
    dispatcher.queueKey(KeyCode::ArrowUp, false);
    dispatcher.dispatchQueued(root.get());

    // The listeners get four of the five inputs, as the move of finger 4 is dropped for want of a
    // began.
    EXPECT_EQ(heard, (std::vector<std::string>{"touch began 3", "keys down arrow-up", "touch ended 3",
                                               "keys up arrow-up"}));
    // The dropped move is seen too: replaying what the observer saw gives the same run.
    EXPECT_EQ(observed, (std::vector<std::string>{"touch 1 4 1", "touch 0 3 2", "key down arrow-up", "touch 2 3 5",
                                                  "key up arrow-up"}));

    // Cleared input is never dispatched, so never seen.
    observed.clear();
    dispatcher.queueKey(KeyCode::A, true);
    dispatcher.clearQueue();
    dispatcher.dispatchQueued(root.get());
    // After this the B key is dispatched with no observer set, so the empty list below covers both
    // the cleared input and the unset observer.
    dispatcher.setDispatchObserver(nullptr);
    dispatcher.queueKey(KeyCode::B, true);
    dispatcher.dispatchQueued(root.get());
    EXPECT_TRUE(observed.empty());
}

TEST_F(KeyboardTest, AListenerRemovedByAnEarlierOneHearsNothingMore) {
    EventListenerKeyboard* second = keys("second");
    auto* first = EventListenerKeyboard::create();
    // Priority 1 runs before 2, so the second listener is still waiting for this same key press
    // when it is removed.
    first->onKeyPressed = [this, second](KeyCode, EventKeyboard*) {
        heard.push_back("first");
        dispatcher.removeEventListener(second);
    };
    dispatcher.addEventListenerWithFixedPriority(first, 1);
    dispatcher.addEventListenerWithFixedPriority(second, 2);
    dispatcher.queueKey(KeyCode::Space, true);
    dispatcher.dispatchQueued(root.get());
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
}

TEST(KeyCodeNames, EveryKeyHasANameThatReadsBack) {
    // The loop relies on the key codes running from 0 to Digit9 without gaps. A key added after
    // Digit9 would not be checked until this bound is moved.
    for (int i = 0; i <= static_cast<int>(KeyCode::Digit9); ++i) {
        const auto key = static_cast<KeyCode>(i);
        SCOPED_TRACE(keyCodeName(key));
        // Reading back also proves the names distinct: if two keys shared a name, one of them
        // would come back as the other.
        EXPECT_EQ(keyCodeFromName(keyCodeName(key)), key);
    }
    EXPECT_EQ(keyCodeName(KeyCode::Back), "back");
    EXPECT_EQ(keyCodeName(KeyCode::ArrowDown), "arrow-down");
    EXPECT_EQ(keyCodeName(KeyCode::Digit7), "7");
    // "Back" shows that case matters, and "aa" that the whole text must match rather than just its
    // first letter.
    for (const char* unknown : {"", "Back", "escape", "f1", "aa"}) {
        EXPECT_FALSE(keyCodeFromName(unknown).has_value()) << unknown;
    }
}

}  // namespace
}  // namespace engine
