// Particle systems: loading particle-editor files (every key, numbers written three ways,
// embedded textures, broken files), emission rate and counts, life and its variance,
// where particles live under a moving parent, stopping, removal when finished, seeded
// repeatability, and drawing as one batch.
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SceneTestSupport.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Writes particle plists into a temporary resource folder, loads systems from them, advances time
// by hand or through the scheduler, and checks either the system's own counters or the quads that
// a recording renderer receives. particlePlist supplies a valid base file, so a test states just
// the keys it changes. The fixture points the resource root at its folder, collects log lines from
// warnings upwards and lends the systems a random generator with a fixed seed. Those settings
// belong to the whole process, so they are put back after each test.
constexpr float kDt = 1.0f / 60.0f;

// Plist text of a gravity system whose keys are `base` with `changes` applied: a value
// replaces the element written for the key (e.g. "<string>5</string>"), std::nullopt
// leaves the key out. Plain numbers in `base` are written as <real>.
std::string particlePlist(const std::map<std::string, std::optional<std::string>>& changes = {}) {
    // The base emits 100 / 1 = 100 particles per second without end. Speed, gravity and all
    // variances written here are 0, so a particle stays where it was born and lives exactly 1 s,
    // unless a test changes that.
    std::map<std::string, std::string> keys = {
        {"emitterType", "0"}, {"maxParticles", "100"}, {"duration", "-1"},
        {"particleLifespan", "1"}, {"particleLifespanVariance", "0"},
        {"angle", "0"}, {"angleVariance", "0"}, {"speed", "0"}, {"speedVariance", "0"},
        {"gravityx", "0"}, {"gravityy", "0"},
        {"startParticleSize", "4"}, {"finishParticleSize", "-1"},
        {"startColorRed", "1"}, {"startColorGreen", "1"}, {"startColorBlue", "1"}, {"startColorAlpha", "1"},
        {"finishColorRed", "1"}, {"finishColorGreen", "1"}, {"finishColorBlue", "1"}, {"finishColorAlpha", "1"},
        {"blendFuncSource", "1"}, {"blendFuncDestination", "771"},
    };
    std::map<std::string, std::string> elements;
    for (const auto& [key, number] : keys) elements[key] = "<real>" + number + "</real>";
    elements["textureFileName"] = "<string>dot.png</string>";
    // Applied after the base, so a change wins over it and may also add a key the base lacks, such
    // as a variance. The element goes into the file as it is, without escaping, which lets tests
    // write a wrong type or broken number on purpose.
    for (const auto& [key, element] : changes) {
        if (element) {
            elements[key] = *element;
        } else {
            // Erasing a key that is not there does nothing.
            elements.erase(key);
        }
    }
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, element] : elements) text += "  <key>" + key + "</key>" + element + "\n";
    return text + "</dict>\n</plist>\n";
}

// std::to_string writes six decimals, so real(0.24) becomes <real>0.240000</real>.
std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }

// Centres of the quads of every draw, in drawing order.
std::vector<Vec2> quadCentres(const enginetest::RecordingBackend& backend) {
    std::vector<Vec2> centres;
    for (const enginetest::RecordedDraw& d : backend.draws) {
        // Takes four vertices per quad. Comparing i + 3 with the size, instead of subtracting from
        // it, keeps an empty draw from wrapping round the unsigned size.
        for (std::size_t i = 0; i + 3 < d.vertices.size(); i += 4) {
            float x = 0.0f, y = 0.0f;
            // The mean of the four corners is the centre whatever the quad's rotation or the order
            // of its corners.
            for (std::size_t k = 0; k < 4; ++k) {
                x += d.vertices[i + k].x;
                y += d.vertices[i + k].y;
            }
            centres.emplace_back(x / 4.0f, y / 4.0f);
        }
    }
    return centres;
}

class ParticleSystemTest : public enginetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Must be read before the root is changed below, since TearDown puts this value back.
        previousRoot = FileUtils::getInstance().getResourceRoot();
        // Tests write and overwrite files under particles/, so they work on a copy. Without the
        // recursive option the copy takes the files directly in the folder, not subfolders.
        std::filesystem::copy(std::filesystem::path(PEBBLE_TEST_DATA_DIR) / "particles", dir.path() / "particles");
        FileUtils::getInstance().setResourceRoot(dir.str());
        // The sink captures this fixture, so it must be removed before the fixture goes. The
        // message arrives as a view and is stored as a string of its own.
        logSink = addLogSink([this](LogPriority priority, std::string_view, std::string_view message) {
            if (priority >= LogPriority::Warn) logLines.emplace_back(message);
        });
    }
    void TearDown() override {
        // First of all, so that nothing logged during the rest of the teardown reaches logLines.
        removeLogSink(logSink);
        // The cache is shared by the whole process; a texture left in it would outlast this test's
        // folder and could be met by the next test.
        TextureCache::getInstance().removeAllTextures();
        FileUtils::getInstance().setResourceRoot(previousRoot);
        SceneTest::TearDown();
    }

    // A system from `plistText` written as particles/<name>.
    ParticleSystem* load(const std::string& plistText, const std::string& name = "test.plist") {
        // The default name is written again by each call that leaves it out, so a test that needs
        // two files at once passes a name.
        dir.write("particles/" + name, plistText);
        ParticleSystem* system = ParticleSystem::create("particles/" + name);
        // A broken file yields a null system, which the failure tests expect to get back. The
        // generator is set after loading and governs what the system draws from then on.
        if (system) system->setRandom(&generator);
        return system;
    }

    // Calls update directly, so the system needs neither a parent nor the scheduler. 60 frames of
    // kDt are one second.
    static void step(ParticleSystem* system, int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) system->update(dt);
    }

    test::TempDir dir;
    std::string previousRoot;
    int logSink = 0;
    // Only warnings and worse, in the order they came; tests that loop over cases clear it for
    // each one.
    std::vector<std::string> logLines;
    // The fixed seed makes the variances repeat from run to run. Systems get the address of this
    // one generator, so two systems in a test draw from the same sequence.
    Random generator{42};
};

TEST_F(ParticleSystemTest, ReadsEveryKeyOfAnEditorFile) {
    Ref<ParticleSystem> system(ParticleSystem::create("particles/editor-all-keys.plist"));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::EmitterMode::Gravity);
    EXPECT_EQ(system->getTotalParticles(), 50);  // written as <string>
    EXPECT_FLOAT_EQ(system->getLife(), 0.5f);
    EXPECT_FLOAT_EQ(system->getLifeVar(), 0.1f);  // written as <string>
    // 50 / 0.5 s = 100 per second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 100.0f);  // maxParticles / particleLifespan
    EXPECT_FLOAT_EQ(system->getDuration(), 2.0f);
    EXPECT_EQ(system->getPositionVariance(), Vec2(3.0f, 2.0f));  // y written as <integer>
    // Source alpha with premultiplied colours is "one"; 1 is GL_ONE: additive.
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::additive());
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);
    EXPECT_TRUE(system->isActive());
    EXPECT_TRUE(system->isUpdateScheduled());
    // Also shows that no key of the file drew a warning.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ParticleSystemTest, TextureNameIsTakenFromThePlistsFolderThroughTheSearchPaths) {
    // A density folder holds its own copy of the texture, 16 px wide beside the plist's 8.
    const std::vector<uint8_t> rgba(16 * 16 * 4, 255);
    const std::vector<uint8_t> png = Image::encodePng(16, 16, rgba.data());
    dir.write("graphics/3.0/particles/dot.png", std::string(png.begin(), png.end()));
    FileUtils& files = FileUtils::getInstance();
    const std::vector<std::string> previousPaths = files.getSearchPaths();
    // Only the texture exists in this folder; the plist itself is still found under the resource
    // root.
    files.setSearchPaths({(dir.path() / "graphics/3.0").string()});
    Ref<ParticleSystem> dense(ParticleSystem::create("particles/editor-all-keys.plist"));
    // Restored before the assertion, because a failing ASSERT leaves the test at once and the
    // search paths would stay changed for later tests.
    files.setSearchPaths(previousPaths);
    ASSERT_TRUE(dense);
    EXPECT_EQ(dense->getTexture()->getPixelsWide(), 16);
}

TEST_F(ParticleSystemTest, EmbeddedTextureAndRadiusModeCirclesTheEmitter) {
    Ref<ParticleSystem> system(ParticleSystem::create("particles/embedded-radius.plist"));
    ASSERT_TRUE(system);
    system->setRandom(&generator);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::EmitterMode::Radius);
    EXPECT_FLOAT_EQ(system->getDuration(), ParticleSystem::kDurationInfinity);
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);

    // 20 per second: one particle after 0.06 s, which then ages another 0.25 s.
    system->update(0.06f);
    ASSERT_EQ(system->getParticleCount(), 1);
    // Stopped here, or the next 0.25 s would add about five more particles at 20 per second.
    system->stopSystem();
    for (int i = 0; i < 5; ++i) system->update(0.05f);
    // 0.06 + 5 · 0.05: the particle ages by the whole of the step it is born in.
    const float age = 0.31f;
    const float radius = 40.0f * (1.0f - age);          // from maxRadius 40 to minRadius 0
    const float turn = degreesToRadians(90.0f * age);       // rotatePerSecond 90
    enginetest::RecordingRenderer rr;
    enginetest::drawTree(rr, system.get());
    const std::vector<Vec2> centres = quadCentres(*rr.backend);
    ASSERT_EQ(centres.size(), 1u);
    // At angle 0 the particle sits to the left of the emitter, hence the minus signs. With radius
    // 27.6 and a turn of 27.9° the centre is about (-24.4, -12.9).
    EXPECT_NEAR(centres[0].x, -std::cos(turn) * radius, 1e-3);
    EXPECT_NEAR(centres[0].y, -std::sin(turn) * radius, 1e-3);
    // Red texture, red colour from start to end.
    EXPECT_EQ(rr.backend->draws[0].vertices[0].r, 255);
    EXPECT_EQ(rr.backend->draws[0].vertices[0].g, 0);
}

// A coin makes a new system from its file at every burst: the embedded image is decoded
// for the first one only, and a file's problem is logged once, not once a burst.
TEST_F(ParticleSystemTest, EachBurstSharesTheFilesDecodedTextureAndItsOneLogLine) {
    Ref<ParticleSystem> first(ParticleSystem::create("particles/embedded-radius.plist"));
    Ref<ParticleSystem> second(ParticleSystem::create("particles/embedded-radius.plist"));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->getTexture(), nullptr);
    // Compares the pointers: both systems must hold the very same texture object, not equal
    // copies.
    EXPECT_EQ(first->getTexture(), second->getTexture());
    // A file whose embedded image changes gets the new image (here dot.png, 8 × 8, as a
    // plain PNG in base64).
    const char* dot =
        "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAYAAADED76LAAAARUlEQVR42mP4//8/AxTzALEcFPPAxGGSIEFXII6BYleoGANMJ0igAohnQX"
        "EFVIwHpjsGKnEJimdBxeSIUkDQCoKOxOtNAJHh0Akyrib5AAAAAElFTkSuQmCC";
    // Overwrites the file loaded above under the same name, so a texture remembered by name alone
    // would come back 2 px wide instead of 8.
    Ref<ParticleSystem> edited(load(particlePlist({{"textureFileName", std::nullopt},
                                                   {"textureImageData", std::string("<string>") + dot + "</string>"}}),
                                    "embedded-radius.plist"));
    ASSERT_TRUE(edited);
    ASSERT_NE(edited->getTexture(), nullptr);
    EXPECT_EQ(edited->getTexture()->getPixelsWide(), 8);

    // 58 failed loads in all, with a null result each time, yet just the first failure of each
    // file may log.
    for (int burst = 0; burst < 29; ++burst) {
        EXPECT_EQ(ParticleSystem::create("particles/missing.plist"), nullptr);
        EXPECT_EQ(load("hello, particles", "broken.plist"), nullptr);
    }
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[0].find("missing.plist"), std::string::npos);
    EXPECT_NE(logLines[1].find("broken.plist"), std::string::npos);
}

TEST_F(ParticleSystemTest, BrokenFilesGiveNoSystemAndOneLineNamingTheFile) {
    const std::string full = particlePlist();
    struct Case {
        const char* what;
        std::string text;  // empty: the file is not written
    };
    // Each row but the first few departs from the valid base in one respect, so a refusal can be
    // traced to that key. Where an embedded image is tested the file name is removed, to leave the
    // embedded data as the only source of a texture.
    const std::vector<Case> cases = {
        {"missing", ""},
        {"truncated", full.substr(0, full.size() / 2)},
        {"not xml", "hello, particles"},
        {"array root", "<plist><array><real>1</real></array></plist>"},
        {"no maxParticles", particlePlist({{"maxParticles", std::nullopt}})},
        {"zero particles", particlePlist({{"maxParticles", real(0)}})},
        {"absurd count", particlePlist({{"maxParticles", "<integer>2000000000</integer>"}})},
        {"count as words", particlePlist({{"maxParticles", "<string>many</string>"}})},
        {"number as dict", particlePlist({{"speed", "<dict><key>a</key><real>1</real></dict>"}})},
        {"number as array", particlePlist({{"gravityy", "<array/>"}})},
        {"not a number", particlePlist({{"angle", "<string>nan</string>"}})},
        {"trailing text", particlePlist({{"angle", "<string>12px</string>"}})},
        {"no life", particlePlist({{"particleLifespan", real(0)}})},
        {"unknown emitter", particlePlist({{"emitterType", real(7)}})},
        {"huge emitter", particlePlist({{"emitterType", "<real>1e20</real>"}})},
        {"no texture", particlePlist({{"textureFileName", std::nullopt}})},
        {"missing texture", particlePlist({{"textureFileName", "<string>nothing.png</string>"}})},
        {"texture escapes", particlePlist({{"textureFileName", "<string>../../etc/passwd</string>"}})},
        {"embedded not base64", particlePlist({{"textureFileName", std::nullopt},
                                               {"textureImageData", "<string>*** not base64 ***</string>"}})},
        {"embedded not gzip", particlePlist({{"textureFileName", std::nullopt},
                                             {"textureImageData", "<string>aGVsbG8gd29ybGQ=</string>"}})},
        {"embedded truncated gzip", particlePlist({{"textureFileName", std::nullopt},
                                                   {"textureImageData", "<string>H4sIAAAAAAACA+sM8HPn5ZLi</string>"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the count of one below hold for this case alone.
        logLines.clear();
        // The loop variable is a reference into the vector, so the subtraction gives the row's
        // index: broken-0.plist, broken-1.plist and so on. With a name of its own per row, the
        // check on the log line cannot match another row's message.
        const std::string name = std::string("broken-") + std::to_string(&c - cases.data()) + ".plist";
        ParticleSystem* system = nullptr;
        if (c.text.empty()) {
            system = ParticleSystem::create("particles/" + name);
        } else {
            system = load(c.text, name);
        }
        EXPECT_EQ(system, nullptr);
        // Neither silence nor a second message from a deeper step is accepted. The test for empty
        // keeps back() from being called on an empty vector.
        ASSERT_EQ(logLines.size(), 1u) << (logLines.empty() ? "" : logLines.back());
        EXPECT_NE(logLines[0].find(name), std::string::npos) << logLines[0];
    }
}

TEST_F(ParticleSystemTest, AnUnknownBlendFunctionFallsBackToNormalBlendingWithOneLine) {
    // An integer that is no blend factor, a value beyond the range of int, and a fraction. Unlike
    // the broken numbers above, these must still give a system.
    for (const char* value : {"<integer>12345</integer>", "<real>1e20</real>", "<real>1.5</real>"}) {
        SCOPED_TRACE(value);
        logLines.clear();
        Ref<ParticleSystem> system(load(particlePlist({{"blendFuncSource", value}})));
        ASSERT_TRUE(system);
        EXPECT_EQ(system->getBlendFunc(), BlendFunc::premultiplied());
        // The three rounds rewrite the same file with different text, and each one must log again.
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("test.plist"), std::string::npos) << logLines[0];
    }
}

TEST_F(ParticleSystemTest, NumbersMayBeIntegersRealsOrStrings) {
    Ref<ParticleSystem> system(load(particlePlist({{"maxParticles", "<integer>30</integer>"},
                                                   {"particleLifespan", "<string> 1.5 </string>"},
                                                   {"duration", "<integer>3</integer>"}})));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->getTotalParticles(), 30);
    EXPECT_FLOAT_EQ(system->getLife(), 1.5f);
    // 30 / 1.5 s = 20; the spaces around 1.5 in the string are accepted, while trailing letters
    // are refused.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.0f);
    EXPECT_FLOAT_EQ(system->getDuration(), 3.0f);
}

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToThePool) {
    // 50 per second, living 2 s, for ever.
    Ref<ParticleSystem> system(load(particlePlist({{"particleLifespan", real(2)}})));
    ASSERT_TRUE(system);
    ASSERT_FLOAT_EQ(system->getEmissionRate(), 50.0f);
    step(system.get(), 60);
    // One particle of slack, since 60 steps of a rounded 1/60 need not add up to exactly one
    // second.
    EXPECT_NEAR(system->getParticleCount(), 50, 1);
    step(system.get(), 60);
    // After 2 s the first births are only just due to die, so the count reaches the pool size of
    // 100.
    EXPECT_NEAR(system->getParticleCount(), 100, 1);
    // From now on as many die as are born, and the pool is never exceeded.
    for (int i = 0; i < 240; ++i) {
        system->update(kDt);
        ASSERT_LE(system->getParticleCount(), 100);
    }
    // The lower bound catches emission that stalls once the pool has been full.
    EXPECT_GE(system->getParticleCount(), 98);

    // A rate set by the caller takes over.
    Ref<ParticleSystem> slow(load(particlePlist(), "slow.plist"));
    // Replaces the 100 per second that the file's count and life give.
    slow->setEmissionRate(10.0f);
    step(slow.get(), 60);
    EXPECT_NEAR(slow->getParticleCount(), 10, 1);
}

TEST_F(ParticleSystemTest, FiniteDurationStopsEmissionAndParticlesLiveOutTheirLife) {
    // A quarter of a second of emission at 100 per second; each lives 1 ± 0.5 s.
    Ref<ParticleSystem> system(load(particlePlist({{"duration", real(0.24)}, {"particleLifespanVariance", real(0.5)}})));
    ASSERT_TRUE(system);
    step(system.get(), 15);  // 0.25 s
    // 15 frames are 0.25 s, just past the 0.24 s of emission.
    EXPECT_FALSE(system->isActive());
    const int emitted = system->getParticleCount();
    EXPECT_NEAR(emitted, 25, 1);
    // The shortest life is 0.5 s: none has died yet 0.2 s later.
    step(system.get(), 12);
    // 27 frames are 0.45 s, so even the oldest particle is younger than the shortest life.
    EXPECT_EQ(system->getParticleCount(), emitted);
    // Some live longer than 1 s, none longer than 1.5 s.
    step(system.get(), 60);
    // At 87 frames the particles are about 1.2 to 1.45 s old, inside the range of lives from 0.5
    // to 1.5 s, so some are dead and some alive.
    EXPECT_GT(system->getParticleCount(), 0);
    EXPECT_LT(system->getParticleCount(), emitted);
    step(system.get(), 30);
    // 117 frames are 1.95 s; the last birth at 0.25 s plus the longest life ends at 1.75 s.
    EXPECT_EQ(system->getParticleCount(), 0);

    // A system that emits nothing still runs out of time.
    Ref<ParticleSystem> silent(load(particlePlist({{"duration", real(0.5)}}), "silent.plist"));
    // The clock must run on its own and not with the births; 31 frames pass the 0.5 s mark.
    silent->setEmissionRate(0.0f);
    step(silent.get(), 31);
    EXPECT_FALSE(silent->isActive());
    EXPECT_EQ(silent->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, StopSystemEndsEmissionButNotTheLivingParticles) {
    Ref<ParticleSystem> system(load(particlePlist()));
    ASSERT_TRUE(system);
    step(system.get(), 30);
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    const int alive = system->getParticleCount();
    ASSERT_GT(alive, 0);
    step(system.get(), 1);
    // No births after the stop, so the count can stay or fall but not rise.
    EXPECT_LE(system->getParticleCount(), alive);
    EXPECT_GT(system->getParticleCount(), 0);
    step(system.get(), 61);
    // 62 frames since the stop, slightly more than the 1 s life of the youngest particle.
    EXPECT_EQ(system->getParticleCount(), 0);

    // A stopped system that has run empty can be started again from the same object.
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    step(system.get(), 30);
    EXPECT_GT(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, AutoRemoveTakesAFinishedSystemOutOfItsParent) {
    Ref<Node> parent(Node::create());
    ParticleSystem* removed = load(particlePlist({{"duration", real(0.1)}}));
    ParticleSystem* kept = load(particlePlist({{"duration", real(0.1)}}), "kept.plist");
    ASSERT_TRUE(removed && kept);
    removed->setAutoRemoveOnFinish(true);
    parent->addChild(removed);
    parent->addChild(kept);
    // Releases what the pool still holds, so the parent alone keeps the two systems and a removed
    // one is really destroyed; the node count at the end depends on it.
    AutoreleasePool::getInstance().drain();

    // Driven by the scheduler, as in a running game: emission 0.1 s, life 1 s.
    for (int i = 0; i < 60; ++i) Scheduler::getInstance().update(kDt);
    // After 1 s emission is long over but the later particles are still alive, so neither system
    // has finished.
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    for (int i = 0; i < 12; ++i) Scheduler::getInstance().update(kDt);
    // 72 frames are 1.2 s, past the last death at about 1.1 s.
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    // This one has finished too, but without the flag it stays, empty, in its parent.
    EXPECT_EQ(parent->getChildren()[0], kept);
    EXPECT_EQ(kept->getParticleCount(), 0);
    // The parent and the kept system; the other was freed and not just detached.
    EXPECT_EQ(Node::liveNodeCount(), baselineNodes + 2);
}

TEST_F(ParticleSystemTest, FreeParticlesStayInTheWorldRelativeOnesFollowTheParent) {
    struct Case {
        ParticleSystem::PositionType type;
        bool moveParent;  // else the system itself moves
        float expectedX;  // of the particle born at x = 0, after the move by 100
    };
    // Free particles follow neither move, relative ones only the parent's, grouped ones both.
    const std::vector<Case> cases = {
        {ParticleSystem::PositionType::Free, true, 0.0f},
        {ParticleSystem::PositionType::Free, false, 0.0f},
        {ParticleSystem::PositionType::Relative, true, 100.0f},
        {ParticleSystem::PositionType::Relative, false, 0.0f},
        {ParticleSystem::PositionType::Grouped, true, 100.0f},
        {ParticleSystem::PositionType::Grouped, false, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << (c.moveParent ? " parent" : " system"));
        Ref<Node> root(Node::create());
        Node* parent = Node::create();
        root->addChild(parent);
        ParticleSystem* system = load(particlePlist());
        ASSERT_TRUE(system);
        system->setPositionType(c.type);
        parent->addChild(system);
        // Placed before the birth and away from the origin, so a particle stored in the wrong
        // space shows up as an offset of (10, 20).
        parent->setPosition(10.0f, 20.0f);
        // At 100 per second one is due every 0.01 s, so 0.015 s gives exactly one.
        system->update(0.015f);  // one particle, at rest where it was born
        system->stopSystem();
        ASSERT_EQ(system->getParticleCount(), 1);
        (c.moveParent ? static_cast<Node*>(parent) : system)->setPositionX(100.0f + (c.moveParent ? 10.0f : 0.0f));
        enginetest::RecordingRenderer rr;
        enginetest::drawTree(rr, root.get());
        const std::vector<Vec2> centres = quadCentres(*rr.backend);
        ASSERT_EQ(centres.size(), 1u);
        // The parent goes from 10 to 110, or the system from 0 to 100 inside it: a move by 100
        // either way. The 10 is where the particle was born in the world.
        EXPECT_NEAR(centres[0].x, 10.0f + c.expectedX, 1e-3);
        EXPECT_NEAR(centres[0].y, 20.0f, 1e-3);
    }
}

TEST_F(ParticleSystemTest, MotionColourAndSizeFollowTheSettings) {
    // Straight up at 100 units/s under gravity -50, from size 10 to 20, from opaque red
    // to transparent blue over a life of 1 s.
    Ref<ParticleSystem> system(load(particlePlist({{"angle", real(90)}, {"speed", real(100)}, {"gravityy", real(-50)},
                                                   {"startParticleSize", real(10)}, {"finishParticleSize", real(20)},
                                                   {"startColorGreen", real(0)}, {"startColorBlue", real(0)},
                                                   {"finishColorRed", real(0)}, {"finishColorGreen", real(0)},
                                                   {"finishColorAlpha", real(0)}})));
    ASSERT_TRUE(system);
    system->update(0.015f);
    // Leaves a single particle, so the draw below holds one quad whose age is known: 0.015 + 49 ·
    // 0.01 s.
    system->stopSystem();
    for (int i = 0; i < 49; ++i) system->update(0.01f);  // age 0.505 s
    const float t = 0.505f;
    enginetest::RecordingRenderer rr;
    enginetest::drawTree(rr, system.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    // The checks below rely on the corner order: 0 and 1 are the two ends of the left side, so
    // their mean y is the centre, and 2 lies on the right side.
    const std::vector<Vertex>& v = rr.backend->draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // Semi-implicit steps of the velocity give slightly less than the exact parabola.
    EXPECT_NEAR((v[0].y + v[1].y) / 2.0f, 100.0f * t - 25.0f * t * t, 0.5f);
    // 10 + 10 · 0.505 = 15.05 wide.
    EXPECT_NEAR(v[2].x - v[0].x, 10.0f + 10.0f * t, 0.05f);
    // Premultiplied: half-transparent red-to-blue is about (64, 0, 63, 126).
    EXPECT_NEAR(v[0].a, 126, 2);
    // Red has faded to 0.495 and is multiplied by the alpha of 0.495: 0.245 · 255 is about 62.5.
    // Blue is 0.505 · 0.495 · 255, about 63.7.
    EXPECT_NEAR(v[0].r, 63, 2);
    EXPECT_NEAR(v[0].b, 63, 2);
}

TEST_F(ParticleSystemTest, TheSameSeedDrawsTheSameParticles) {
    const std::string text = particlePlist({{"angleVariance", real(180)}, {"speed", real(50)}, {"speedVariance", real(40)},
                                            {"startParticleSizeVariance", real(3)}, {"particleLifespanVariance", real(0.5)},
                                            {"sourcePositionVariancex", real(20)}, {"startColorVarianceRed", real(0.5)}});
    auto run = [&](uint64_t seed) {
        // Each run starts a generator of its own, because the fixture's would carry on from where
        // the previous run left it. Declared before the system, it is destroyed after it.
        Random seeded(seed);
        Ref<ParticleSystem> system(load(text));
        system->setRandom(&seeded);
        // 1.5 s with lives from 0.5 to 1.5 s, so the comparison also covers particles born after
        // others have died.
        step(system.get(), 90);
        enginetest::RecordingRenderer rr;
        enginetest::drawTree(rr, system.get());
        std::vector<float> numbers;
        // at() throws if nothing was drawn, where an index would read past the end.
        for (const Vertex& v : rr.backend->draws.at(0).vertices) {
            numbers.insert(numbers.end(), {v.x, v.y, float(v.r), float(v.a)});
        }
        return numbers;
    };
    const std::vector<float> first = run(7);
    // Compared exactly: the same seed and the same steps run the same arithmetic, so no tolerance
    // is needed.
    EXPECT_EQ(run(7), first);
    // Guards against a system that ignores its generator, which would pass the line above.
    EXPECT_NE(run(8), first);
}

TEST_F(ParticleSystemTest, DrawsAllParticlesAsOneBatchWithItsTextureAndBlend) {
    // 770 and 1 are GL_SRC_ALPHA and GL_ONE; the colours already carry their alpha, so the source
    // factor becomes one and the result is additive.
    Ref<ParticleSystem> system(load(particlePlist({{"blendFuncSource", "<integer>770</integer>"},
                                                   {"blendFuncDestination", "<integer>1</integer>"}})));
    ASSERT_TRUE(system);
    step(system.get(), 30);
    const int count = system->getParticleCount();
    // About 50 are alive after 0.5 s; the bound makes sure that the single draw below really joins
    // many quads.
    ASSERT_GT(count, 40);
    enginetest::RecordingRenderer rr;
    enginetest::drawTree(rr, system.get());
    ASSERT_EQ(rr.backend->draws.size(), 1u);
    EXPECT_EQ(rr.backend->draws[0].vertices.size(), std::size_t(count) * 4);
    EXPECT_EQ(rr.backend->draws[0].texture, system->getTexture());
    EXPECT_EQ(rr.backend->draws[0].blend, BlendFunc::additive());

    // describe adds name and value pairs to the list, with the living count as text.
    std::vector<std::pair<std::string, std::string>> fields;
    system->describe(fields);
    EXPECT_NE(std::find(fields.begin(), fields.end(), std::make_pair(std::string("particles"), std::to_string(count))),
              fields.end());
}

}  // namespace
