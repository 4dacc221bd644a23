// The game's sounds as a player hears them, through the OpenAL mixer on a loopback device
// with the shipped sounds: each frame's 1/60 s of the mix is taken right after the frame,
// as the headless host writes it to --audio-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/AudioEngine.h"
#include "engine/app/Device.h"
#include "engine/app/LaunchOptions.h"
#include "engine/audio/OpenAlAudio.h"
#include "engine/core/FileUtils.h"
#include "engine/core/UserDefault.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/GameApplication.h"
#include "game/level/Game.h"
#include "game/objects/AppData.h"
#include "game/sound/SoundSettings.h"
#include "support/EngineFixture.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrameSamples = kRate / 60;

struct FrameSound {
    int peak = 0;
    double rmsDb = -200.0;  // dB below full scale
};

class GameSoundRunTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::FileUtils::getInstance().setResourceRoot(PEBBLE_RESOURCE_DIR);
        engine::Device::setDPI(480);
        engine::UserDefault::getInstance().reload();
        std::string reason;
        auto loopback = engine::OpenAlAudio::openLoopback(kRate, &reason);
        ASSERT_TRUE(loopback) << reason;
        engine::AudioEngine::setBackend(std::move(loopback));
    }
    void TearDown() override {
        application.reset();
        engine::AudioEngine::setBackend(nullptr);
        engine::AudioEngine::setMuted(false);
        engine::AudioEngine::setEffectsVolume(1.0f);
        engine::AudioEngine::setMusicVolume(1.0f);
        engine::LaunchOptions::current() = engine::LaunchOptions{};
        EngineFixture::TearDown();
        engine::UserDefault::getInstance().reload();
    }
    void launch(engine::LaunchOptions::Start start) {
        engine::LaunchOptions::current().start = start;
        application = std::make_unique<GameApplication>();
        ASSERT_TRUE(application->applicationDidFinishLaunching());
    }
    // Runs one frame and hears its share of the mix.
    FrameSound frame() {
        stepFrames(1);
        return hear();
    }
    // The next frame's share of the mix, without a frame (while in the background).
    FrameSound hear() {
        std::vector<int16_t> samples(static_cast<std::size_t>(kFrameSamples) * 2);
        EXPECT_TRUE(engine::AudioEngine::renderFrames(samples.data(), kFrameSamples));
        FrameSound sound;
        double sum = 0.0;
        for (const int16_t s : samples) {
            sound.peak = std::max(sound.peak, std::abs(static_cast<int>(s)));
            sum += static_cast<double>(s) * s;
        }
        if (sum > 0.0) sound.rmsDb = 10.0 * std::log10(sum / static_cast<double>(samples.size()) / (32768.0 * 32768.0));
        return sound;
    }
    int loudestOf(int frames) {
        int peak = 0;
        for (int i = 0; i < frames; ++i) peak = std::max(peak, frame().peak);
        return peak;
    }

    std::unique_ptr<GameApplication> application;
};

// With the music off, what sounds in a run without input is the level's start and then
// the crash into the first step the runner is not lifted to.
TEST_F(GameSoundRunTest, TheCrashSoundsWithinThreeFramesOfGameOver) {
    engine::LaunchOptions::current().musicVolume = 0.0f;
    launch(engine::LaunchOptions::Start::Game);
    std::vector<int> peaks;
    int gameOverFrame = -1;
    for (int i = 0; i < 2400 && gameOverFrame < 0; ++i) {
        peaks.push_back(frame().peak);
        const Game* game = AppData::getInstance()->game;
        if (game != nullptr && game->getGameState() == Game::kStateOver) gameOverFrame = i;
    }
    ASSERT_GE(gameOverFrame, 30) << "the run without input never ended";
    EXPECT_GT(*std::max_element(peaks.begin(), peaks.begin() + 10), 1000) << "the level's start";
    for (int i = 0; i < 3; ++i) peaks.push_back(frame().peak);
    const int before = *std::max_element(peaks.begin() + gameOverFrame - 5, peaks.begin() + gameOverFrame);
    const int crash = *std::max_element(peaks.begin() + gameOverFrame, peaks.begin() + gameOverFrame + 3);
    EXPECT_EQ(before, 0);
    EXPECT_GT(crash, 5000);
    EXPECT_GT(peaks[static_cast<std::size_t>(gameOverFrame)], 0) << "the crash sounds in the frame of the game over";
}

TEST_F(GameSoundRunTest, ASwipeSoundsInTheFrameThatSwipes) {
    engine::LaunchOptions::current().musicVolume = 0.0f;
    launch(engine::LaunchOptions::Start::Game);
    int quiet = 0;
    for (int i = 0; i < 240 && quiet < 3; ++i) quiet = frame().peak == 0 ? quiet + 1 : 0;
    ASSERT_EQ(quiet, 3) << "the level's start sound went on";
    ASSERT_EQ(AppData::getInstance()->game->getGameState(), Game::kStateRunning);
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    dispatcher.queueTouch(engine::EventTouch::EventCode::Began, 1, engine::Vec2(900.0f, 400.0f));
    EXPECT_EQ(frame().peak, 0);
    dispatcher.queueTouch(engine::EventTouch::EventCode::Moved, 1, engine::Vec2(900.0f, 650.0f));
    dispatcher.queueTouch(engine::EventTouch::EventCode::Ended, 1, engine::Vec2(900.0f, 650.0f));
    EXPECT_GT(frame().peak, 1000);
}

// The start page's music plays at a normal level, stops in the background and comes
// back in the foreground.
TEST_F(GameSoundRunTest, TheBackgroundIsSilentAndTheMusicComesBack) {
    launch(engine::LaunchOptions::Start::StartPage);
    double loudestRms = -200.0;
    for (int i = 0; i < 60; ++i) loudestRms = std::max(loudestRms, frame().rmsDb);
    EXPECT_GT(loudestRms, -30.0);
    EXPECT_LT(loudestRms, -8.0);
    application->applicationDidEnterBackground();
    hear();  // the mixer fades the paused voices out within its next mix
    for (int i = 0; i < 30; ++i) {
        stepFrames(1);  // the stopped loop runs no frame
        EXPECT_EQ(hear().peak, 0) << i;
    }
    application->applicationWillEnterForeground();
    EXPECT_GT(frame().peak, 1000);
}

// M flips the mute on any screen and keeps it for the next start.
TEST_F(GameSoundRunTest, TheKeyMMutesAndTheMuteIsKept) {
    launch(engine::LaunchOptions::Start::StartPage);
    EXPECT_GT(loudestOf(10), 1000);
    engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
    dispatcher.queueKey(engine::KeyCode::M, true);
    dispatcher.queueKey(engine::KeyCode::M, false);
    frame();
    frame();
    EXPECT_EQ(loudestOf(10), 0);
    EXPECT_TRUE(engine::AudioEngine::isMuted());
    engine::UserDefault::getInstance().reload();
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey(SoundSettings::kMutedKey, false));
    // A new start reads it back.
    engine::AudioEngine::setMuted(false);
    SoundSettings::apply();
    EXPECT_TRUE(engine::AudioEngine::isMuted());
    dispatcher.queueKey(engine::KeyCode::M, true);
    dispatcher.queueKey(engine::KeyCode::M, false);
    frame();
    EXPECT_FALSE(engine::AudioEngine::isMuted());
    EXPECT_GT(loudestOf(10), 1000);
}

// Volumes for one run win over the kept ones and are not kept; kept ones out of range
// fall back.
TEST_F(GameSoundRunTest, OneRunsVolumesWinAndAreNotKept) {
    engine::UserDefault& store = engine::UserDefault::getInstance();
    store.setFloatForKey(SoundSettings::kMusicVolumeKey, 0.4f);
    store.setFloatForKey(SoundSettings::kEffectsVolumeKey, 7.0f);
    engine::LaunchOptions::current().soundVolume = 0.25f;
    SoundSettings::apply();
    EXPECT_FLOAT_EQ(engine::AudioEngine::getMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getEffectsVolume(), 0.25f);
    engine::LaunchOptions::current() = engine::LaunchOptions{};
    SoundSettings::apply();
    EXPECT_FLOAT_EQ(engine::AudioEngine::getEffectsVolume(), SoundSettings::kDefaultEffectsVolume);
    EXPECT_FLOAT_EQ(store.getFloatForKey(SoundSettings::kEffectsVolumeKey), 7.0f);
}

}  // namespace
