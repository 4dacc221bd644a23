// The fixture the event tests share: a dispatcher of their own, an entered root node to
// hang listening nodes on, a journal of what the listeners heard, and a check that
// nothing the test made outlives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Node.h"

namespace engine {

class DispatcherFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance().reset();
        liveAtStart = RefCounted::liveCount();
        root = Ref<Node>(Node::create());
        root->onEnter();
    }
    void TearDown() override {
        dispatcher.removeAllListeners();
        dispatcher.clearQueue();
        if (root) root->onExit();
        root = nullptr;
        AutoreleasePool::getInstance().drain();
        Director::getInstance().reset();
        EXPECT_EQ(RefCounted::liveCount(), liveAtStart) << "objects outlived the test";
    }

    EventDispatcher dispatcher;
    Ref<Node> root;
    std::vector<std::string> heard;

private:
    int64_t liveAtStart = 0;
};

}  // namespace engine
