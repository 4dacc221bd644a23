// The application object's instance pointer and the audio facade the lifecycle callbacks
// use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/AudioEngine.h"

namespace {

// Checks the process-wide application pointer and the static audio facade that the lifecycle
// callbacks call into. Entering the background pauses all audio and returning resumes it, and the
// facade passes such calls on to whichever backend is installed. Two records are compared: the
// facade's own call log, kept while recording is on, and the list a fake backend writes. Since the
// facade's state is static, the audio fixture clears the backend and switches recording around
// each test.
class TestApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { engine::AudioEngine::pauseAll(); }
    void applicationWillEnterForeground() override { engine::AudioEngine::resumeAll(); }
};

TEST(Application, TheNewestObjectIsTheInstanceUntilItIsDestroyed) {
    // Holds only while no other application object is alive in the process, so tests must destroy
    // theirs.
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    auto first = std::make_unique<TestApplication>();
    EXPECT_EQ(engine::Application::getInstance(), first.get());
    // Replacing: the new object exists before the old one is destroyed.
    auto second = std::make_unique<TestApplication>();
    // The older object's destructor may clear the pointer only if it still points to that object;
    // otherwise it would wipe out the newer instance.
    first.reset();
    EXPECT_EQ(engine::Application::getInstance(), second.get());
    second.reset();
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

// Writes the calls it receives into a shared list that outlives it.
class RecordingAudio : public engine::AudioBackend {
public:
    explicit RecordingAudio(std::shared_ptr<std::vector<std::string>> calls) : received(std::move(calls)) {}
    // Leaves a trace of the moment the facade lets go of the backend; the shared list is still
    // there to be read afterwards.
    ~RecordingAudio() override { received->push_back("destroyed"); }
    void pauseAll() override { received->push_back("pause"); }
    void resumeAll() override { received->push_back("resume"); }
    void end() override { received->push_back("end"); }

private:
    std::shared_ptr<std::vector<std::string>> received;
};

class AudioEngineTest : public testing::Test {
protected:
    // The tests compare the whole call log, so each relies on starting with an empty one.
    void SetUp() override {
        engine::AudioEngine::setBackend(nullptr);
        engine::AudioEngine::recordCalls(true);
    }
    void TearDown() override {
        engine::AudioEngine::setBackend(nullptr);
        engine::AudioEngine::recordCalls(false);
    }
};

TEST_F(AudioEngineTest, BackgroundAndForegroundPauseAndResumeTheDevice) {
    auto received = std::make_shared<std::vector<std::string>>();
    engine::AudioEngine::setBackend(std::make_unique<RecordingAudio>(received));
    TestApplication app;
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    // The two lists use different words for the same call, "pauseAll" in the facade and "pause" in
    // the backend, so a mix-up of the records would show.
    EXPECT_EQ(engine::AudioEngine::getCallLog(), (std::vector<std::string>{"pauseAll", "resumeAll"}));
    EXPECT_EQ(*received, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(AudioEngineTest, EndReleasesTheBackendAndLaterCallsReachNothing) {
    auto received = std::make_shared<std::vector<std::string>>();
    engine::AudioEngine::setBackend(std::make_unique<RecordingAudio>(received));
    engine::AudioEngine::end();
    EXPECT_FALSE(engine::AudioEngine::hasBackend());
    engine::AudioEngine::pauseAll();
    engine::AudioEngine::end();
    // The backend hears "end" before it is destroyed, and the later pauseAll() and second end() no
    // longer reach it, though the facade still logs them.
    EXPECT_EQ(*received, (std::vector<std::string>{"end", "destroyed"}));
    EXPECT_EQ(engine::AudioEngine::getCallLog(), (std::vector<std::string>{"end", "pauseAll", "end"}));
}

TEST_F(AudioEngineTest, WithoutABackendCallsAreOnlyRecorded) {
    engine::AudioEngine::pauseAll();
    engine::AudioEngine::resumeAll();
    EXPECT_EQ(engine::AudioEngine::getCallLog(), (std::vector<std::string>{"pauseAll", "resumeAll"}));
    engine::AudioEngine::clearCallLog();
    EXPECT_TRUE(engine::AudioEngine::getCallLog().empty());
}

TEST_F(AudioEngineTest, CallsAreRecordedOnlyWhileATestAsksForThem) {
    // Undoes the fixture's setting. With recording left on, the loop would add 2000 entries.
    engine::AudioEngine::recordCalls(false);
    for (int i = 0; i < 1000; ++i) {
        engine::AudioEngine::pauseAll();
        engine::AudioEngine::resumeAll();
    }
    EXPECT_TRUE(engine::AudioEngine::getCallLog().empty());
}

}  // namespace
