// The OpenAL backend on a loopback device, heard through the samples it mixes: effects
// with their ids and voice pool, the music's crossfade, volumes and mute, pause and
// resume, and sound files that are missing, broken or too large.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AudioEngine.h"
#include "engine/audio/OggVorbisDecoder.h"
#include "engine/audio/OpenAlAudio.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "support/ReadFile.h"
#include "support/TempDir.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrame = 800;  // samples of a 1/60 s frame
constexpr const char* kCoin = "sounds/coin.ogg";
constexpr const char* kCrash = "sounds/crash-step.ogg";
constexpr const char* kStartLoop = "sounds/start-loop.ogg";
constexpr const char* kRunLoop = "sounds/run-loop.ogg";

class OpenAlAudioTest : public testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        files.setSearchPaths({});
        files.setResourceRoot(PEBBLE_RESOURCE_DIR);
        std::string reason;
        audio = engine::OpenAlAudio::openLoopback(kRate, &reason);
#ifdef __EMSCRIPTEN__
        if (!audio) GTEST_SKIP() << reason;
#endif
        ASSERT_TRUE(audio) << reason;
    }
    void TearDown() override {
        audio.reset();
        engine::FileUtils::getInstance().setResourceRoot(".");
    }

    // The peak of the next `frames` video frames' samples (0..32768).
    int peakOfFrames(int frames) {
        std::vector<int16_t> samples(static_cast<std::size_t>(kFrame) * 2);
        int peak = 0;
        for (int i = 0; i < frames; ++i) {
            EXPECT_TRUE(audio->renderFrames(samples.data(), kFrame));
            for (const int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        return peak;
    }

    std::unique_ptr<engine::OpenAlAudio> audio;
};

TEST_F(OpenAlAudioTest, AnEffectSoundsAtOnceAndItsIdStopsItButAStaleIdStopsNothing) {
    EXPECT_EQ(peakOfFrames(2), 0);
    const unsigned first = audio->playEffect(kCrash, 1.0f);
    ASSERT_NE(first, 0u);
    EXPECT_GT(peakOfFrames(1), 3000);
    audio->stopEffect(first);
    EXPECT_EQ(audio->playingEffects(), 0);
    peakOfFrames(1);  // OpenAL fades a stopped sound out within the next mix
    EXPECT_EQ(peakOfFrames(1), 0);
    // Every id is new, and an old one no longer reaches the voice it played on.
    const unsigned second = audio->playEffect(kCrash, 1.0f);
    EXPECT_NE(second, first);
    audio->stopEffect(first);
    audio->stopEffect(0);
    audio->stopEffect(0xffffffffu);
    EXPECT_EQ(audio->playingEffects(), 1);
}

TEST_F(OpenAlAudioTest, MoreEffectsThanVoicesTakeTheOldestVoice) {
    std::vector<unsigned> ids;
    for (int i = 0; i < engine::OpenAlAudio::kEffectVoices + 5; ++i) ids.push_back(audio->playEffect(kCoin, 0.1f));
    EXPECT_EQ(audio->playingEffects(), engine::OpenAlAudio::kEffectVoices);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    // The first play's voice went to a later one: its id stops nothing now.
    audio->stopEffect(ids.front());
    EXPECT_EQ(audio->playingEffects(), engine::OpenAlAudio::kEffectVoices);
    audio->stopEffect(ids.back());
    EXPECT_EQ(audio->playingEffects(), engine::OpenAlAudio::kEffectVoices - 1);
}

TEST_F(OpenAlAudioTest, VolumesScaleWhatPlaysAndMuteSilencesIt) {
    audio->playMusic(kStartLoop);
    const int full = peakOfFrames(30);
    ASSERT_GT(full, 2000);
    audio->setMusicVolume(0.25f);
    const int quarter = peakOfFrames(30);
    EXPECT_GT(quarter, full / 8);
    EXPECT_LT(quarter, full / 2);
    audio->setMuted(true);
    peakOfFrames(1);
    EXPECT_EQ(peakOfFrames(3), 0);
    audio->setMuted(false);
    audio->setMusicVolume(0.0f);
    audio->setEffectsVolume(0.0f);
    audio->playEffect(kCrash, 1.0f);
    peakOfFrames(1);
    EXPECT_EQ(peakOfFrames(3), 0);
}

TEST_F(OpenAlAudioTest, ChangingTheMusicCrossfadesAndTheSameMusicGoesOn) {
    audio->playMusic(kStartLoop);
    audio->update(1.0f);
    peakOfFrames(1);
    audio->playMusic(kRunLoop);
    audio->playMusic(kRunLoop);  // asked again: no new start
    audio->update(engine::OpenAlAudio::kCrossfadeSeconds / 2);
    EXPECT_GT(peakOfFrames(10), 0);
    audio->update(engine::OpenAlAudio::kCrossfadeSeconds);
    EXPECT_GT(peakOfFrames(10), 1000);
    audio->stopMusic();
    audio->update(engine::OpenAlAudio::kCrossfadeSeconds);
    peakOfFrames(1);
    EXPECT_EQ(peakOfFrames(2), 0);
}

TEST_F(OpenAlAudioTest, PauseAllSilencesEverythingUntilResumeAll) {
    audio->playMusic(kRunLoop);
    audio->playEffect(kCrash, 1.0f);
    EXPECT_GT(peakOfFrames(1), 0);
    audio->pauseAll();
    peakOfFrames(1);
    EXPECT_EQ(peakOfFrames(5), 0);
    EXPECT_EQ(audio->playEffect(kCoin, 1.0f), 0u);  // nothing new starts meanwhile
    audio->resumeAll();
    EXPECT_GT(peakOfFrames(1), 0);
    EXPECT_EQ(audio->playingEffects(), 1);
}

// A sound that cannot be used logs one line naming its file, once, and plays nothing;
// the others play on.
TEST(OpenAlAudioFiles, BrokenSoundFilesLogOnceAndStaySilent) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the web page's OpenAL has no loopback device";
#endif
    engine::test::TempDir root;
    const std::string good = engine::test::readFile(std::filesystem::path(PEBBLE_RESOURCE_DIR) / kCoin);
    ASSERT_GT(good.size(), 1000u);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((root.path() / name).parent_path());
        std::ofstream(root.path() / name, std::ios::binary) << bytes;
    };
    write("sounds/good.ogg", good);
    write("sounds/text.ogg", "this is no Ogg file\n");
    write("sounds/empty.ogg", "");
    write("sounds/headers-only.ogg", good.substr(0, 120));
    const std::string loop = engine::test::readFile(std::filesystem::path(PEBBLE_RESOURCE_DIR) / kStartLoop);
    write("sounds/half.ogg", loop.substr(0, loop.size() / 2));
    write("sounds/last-page-lost.ogg", good.substr(0, good.rfind("OggS")));
    write("sounds/huge.ogg", std::string(engine::OpenAlAudio::kMaxSoundFileBytes + 1, 'O'));
    ASSERT_EQ(mkfifo((root.path() / "sounds/fifo.ogg").c_str(), 0600), 0);
    engine::FileUtils::getInstance().setSearchPaths({});
    engine::FileUtils::getInstance().setResourceRoot(root.path().string());

    std::string reason;
    auto audio = engine::OpenAlAudio::openLoopback(kRate, &reason);
    ASSERT_TRUE(audio) << reason;
    engine::LogCapture log;
    const struct {
        const char* name;
        const char* says;
    } broken[] = {
        {"sounds/missing.ogg", "is missing"},
        {"sounds/text.ogg", "is not an Ogg Vorbis file"},
        {"sounds/empty.ogg", "is empty"},
        {"sounds/headers-only.ogg", ""},
        {"sounds/half.ogg", "is cut short"},
        {"sounds/last-page-lost.ogg", "is cut short"},
        {"sounds/huge.ogg", "is larger than 8 MiB"},
        {"sounds/fifo.ogg", ""},  // not a regular file: the file lookup passes it by
    };
    for (const auto& sound : broken) {
        EXPECT_EQ(audio->playEffect(sound.name, 1.0f), 0u) << sound.name;
        EXPECT_EQ(audio->playEffect(sound.name, 1.0f), 0u) << sound.name;
        EXPECT_EQ(log.count(sound.name), 1) << sound.name;
        EXPECT_EQ(log.count(std::string(sound.name) + ": " + sound.says), 1)
            << sound.name << " said: " << (log.lines().empty() ? "" : log.lines().back().message);
    }
    EXPECT_NE(audio->playEffect("sounds/good.ogg", 1.0f), 0u);
    EXPECT_EQ(log.count("sounds/good.ogg"), 0);
    audio.reset();
    engine::FileUtils::getInstance().setResourceRoot(".");
}

// The shipped sounds decode within the levels the game expects, and the loops join up.
TEST(OggVorbisDecoder, EveryShippedSoundDecodesAndLoopsHaveNoSeam) {
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PEBBLE_RESOURCE_DIR) / "sounds")) {
        const std::string bytes = engine::test::readFile(entry.path());
        const engine::DecodedSound sound =
            engine::decodeOggVorbis(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(sound.ok()) << entry.path() << " " << sound.problem;
        EXPECT_EQ(sound.channels, 1) << entry.path();
        EXPECT_EQ(sound.sampleRate, 44100) << entry.path();
        int peak = 0;
        for (const int16_t s : sound.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LT(peak, 32000) << entry.path() << " clips";
        EXPECT_GT(peak, 8000) << entry.path() << " is too quiet";
        if (entry.path().filename().string().ends_with("-loop.ogg")) {
            // From the last sample to the first no larger step than within the loop.
            int largestStep = 0;
            for (std::size_t i = 1; i < sound.samples.size(); ++i) {
                largestStep = std::max(largestStep, std::abs(sound.samples[i] - sound.samples[i - 1]));
            }
            EXPECT_LE(std::abs(sound.samples.front() - sound.samples.back()), largestStep / 2) << entry.path();
        }
        ++decoded;
    }
    EXPECT_GE(decoded, 9);
}

// Files the fuzzer made from the tap sound that once broke the decoder (a write past its
// memory, a null list freed, an overflow): now each is refused or decodes to samples.
TEST(OggVorbisDecoder, HostileFilesAreRefusedOrDecodeSafely) {
    const struct {
        const char* file;
        const char* problem;  // nullptr: decodes
    } cases[] = {
        {"comment-count-too-large.ogg", "has a broken comment header"},
        {"vendor-length-past-the-packet.ogg", "has a broken comment header"},
        {"vendor-length-negative.ogg", "has a broken comment header"},
        {"wild-samples.ogg", nullptr},
    };
    for (const auto& c : cases) {
        const std::string bytes = engine::test::readFile(std::filesystem::path(PEBBLE_TEST_DATA_DIR) / "sounds" / c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        const engine::DecodedSound sound =
            engine::decodeOggVorbis(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (c.problem) {
            EXPECT_EQ(sound.problem, c.problem) << c.file;
            EXPECT_TRUE(sound.samples.empty()) << c.file;
        } else {
            EXPECT_TRUE(sound.ok()) << c.file << ": " << sound.problem;
        }
    }
}

}  // namespace
